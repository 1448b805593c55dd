// /port: which TNC port the shown pane's connects use, and opening or
// closing a port by its number.
#pragma once

#include <string_view>

namespace harbor {

struct Station;
class ActionReply;

// "/port": the shown pane's port; "/port N": the pane's connects use port N;
// "/port N open|close".
void PanePortAction(Station& st, std::string_view args, ActionReply& reply);

}  // namespace harbor
