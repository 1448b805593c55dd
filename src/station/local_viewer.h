// The operator's own view of the mailbox messages.
#pragma once

#include <string_view>

namespace harbor {

struct Station;

void ProcessLocalMailboxCommand(Station& st, std::string_view cmd);

}  // namespace harbor
