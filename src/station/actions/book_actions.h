// The address book as an operator action: /book lists it, /book NAME connects.
#pragma once

#include <string_view>

namespace harbor {

struct Station;
class ActionReply;

void BookAction(Station& st, std::string_view args, ActionReply& reply);

}  // namespace harbor
