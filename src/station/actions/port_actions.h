// The TNC ports as an operator action: /ports lists them.
#pragma once

#include <string_view>

namespace harbor {

struct Station;
class ActionReply;

void PortsAction(Station& st, std::string_view args, ActionReply& reply);

}  // namespace harbor
