// The operator's own view of the mailbox messages, on the converse line.
#pragma once

#include <string_view>

namespace harbor {

struct Station;

// The "Personal Mailbox" button.
void CmdLocalMailboxClick(Station& st);
// A line entered while the viewer owns the converse line.
void ProcessLocalMailboxCommand(Station& st, std::string_view cmd);

}  // namespace harbor
