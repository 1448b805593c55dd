// The console's /macro N and /macros.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "station/tools/macros.h"

namespace harbor {

struct Station;

// Handles the command if it is one of them; `tagged` writes a console line;
// `command` runs a console command line ("/pane 2") for a macro's "/" lines.
bool MacroConsoleCommand(Station& st, const std::string& name, const std::string& arg,
                         const std::function<void(std::string_view)>& tagged, const MacroActionRunner& command);

}  // namespace harbor
