// The macros as operator actions: /macros lists them, /macro N runs one.
#pragma once

#include <string_view>

#include "station/tools/macros.h"

namespace harbor {

struct Station;
class ActionReply;

void MacrosAction(Station& st, std::string_view args, ActionReply& reply);
// Its "/" lines run as operator actions.
void MacroAction(Station& st, std::string_view args, ActionReply& reply);
// The same with the front end's own runner for the "/" lines (the console
// keeps its stream with the pane it shows).
void RunMacroByName(Station& st, std::string_view args, ActionReply& reply, const MacroActionRunner& runLine);

}  // namespace harbor
