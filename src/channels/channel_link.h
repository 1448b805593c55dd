// Links of channels 2..5. Only their entry points exist so far: the table
// keeps them idle, so nothing routes frames to them yet.
#pragma once

#include <string_view>

namespace harbor {

struct Station;

void ChannelConnect(Station& st, int n);
void ChannelSendText(Station& st, int n, std::string_view text);
void ChannelDisconnect(Station& st, int n);

}  // namespace harbor
