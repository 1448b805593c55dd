// The only ways the terminal writes to the converse, monitor and status boxes.
#pragma once

#include <string_view>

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
// Any text that mentions a disconnect shows as "Ready".
void SetStatus(Station& st, std::string_view text);
// Keeps a value the window shows and tells the front ends.
void SetShown(Station& st, ShownValue which, std::string_view text);

}  // namespace harbor
