// The only ways the terminal writes to the converse, monitor and status boxes.
#pragma once

#include <string_view>

namespace harbor {

struct Station;

void PrintConverse(Station& st, std::string_view text);
// Received text: bold, receive colour, always starting on a new line.
void PrintReceived(Station& st, std::string_view text);
void PrintMonitor(Station& st, std::string_view line);
// Any text that mentions a disconnect shows as "Ready".
void SetStatus(Station& st, std::string_view text);

}  // namespace harbor
