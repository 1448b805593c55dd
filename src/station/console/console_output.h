// The only ways the terminal writes to the converse, monitor and status boxes.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "core/code_pages.h"
#include "core/send_text.h"
#include "station/console/shown_values.h"

namespace harbor {

struct Station;

void PrintConverse(Station& st, std::string_view text);
// Received text: bold, receive colour, always starting on a new line.
// `from`: the station that sent the text; empty for the terminal's own lines
// that are shown in the receive colour (a channel's "*** Connected to ...").
void PrintReceived(Station& st, std::string_view text, std::string_view from = {});
// What a TNC in its own command or converse mode writes, exactly as it came:
// not trimmed, nothing dropped, no line breaks added.
void PrintTncText(Station& st, std::string_view text);
void PrintMonitor(Station& st, std::string_view line);
// A line of a frame heard or sent on TNC port `port`: "[2] " in front while
// more than one port is open, so the operator knows which radio it was.
void PrintMonitorFrame(Station& st, int port, std::string_view line);
// A received frame whose handling failed part way: the monitor says so, with
// its size and the reason, and the frames behind it are handled as usual.
void ReportDroppedFrame(Station& st, std::size_t bytes, const std::exception& e);
// Any text that mentions a disconnect shows as "Ready".
void SetStatus(Station& st, std::string_view text);
// Keeps a value the window shows and tells the front ends.
void SetShown(Station& st, ShownValue which, std::string_view text);

// Each line of text that has characters gets the stamp in front; the first
// only when the text starts a line.
std::string StampLines(std::string_view text, std::string_view stamp, bool startsLine);
// A station's text as a converse pane shows it: with the time of day in
// front of each line when timestamps are on.
std::string ReceivedLines(Station& st, std::string_view text, std::string_view from, bool startsLine);
// Turns timestamps on or off and keeps the choice; false when the store refused it.
bool SetTimestamps(Station& st, bool on);
// How a station's bytes are read and typed text is sent, from now on and
// kept; false when the store refused it.
bool SetTextSettings(Station& st, CodePage fallback, SendCharset send);

}  // namespace harbor
