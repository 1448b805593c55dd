// Which TNC port a pane's connects go out on, and how a port is named
// before a call ("C 2:CALL") and on a pane's button and status line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace harbor {

struct Station;

// "2:CALL VIA X": the port before the colon and the rest; no port when the
// text names none. A number out of range (0, 9) stays a port, refused later.
struct PortPrefix {
    std::optional<int> port;
    std::string rest;
};
PortPrefix SplitPortPrefix(std::string_view text);

// The port channel n's next connect uses: the one its pane picked, 1 by default.
int PanePort(const Station& st, int n);
// Why a connect on port `port` cannot go: no such port, or it is not open
// while another is. With port 1 alone nothing is refused here.
std::optional<std::string> ConnectPortRefusal(const Station& st, int port);
// "2:" while more than one port is open, else nothing: what goes before a
// call on a channel's button.
std::string PortTag(const Station& st, int port);
// " on port 2 (HF)" while more than one port is open, else nothing.
std::string OnPortText(const Station& st, int port);

}  // namespace harbor
