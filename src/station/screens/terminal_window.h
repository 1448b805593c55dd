// Start-up and shut-down of the main window, and its display settings.
#pragma once

#include <string>

namespace harbor {

struct Station;

// Reads display settings and settings files, resets every link, selects
// channel 1. The caller starts the link timer and the clock afterwards.
void TerminalLoad(Station& st);
// Saves the typed callsign, closes the transports and drops the links
// without a DISC. The caller has stopped the link timer.
void TerminalUnload(Station& st);
void ApplyTerminalColors(Station& st);
void CmdClearConverseClick(Station& st);

struct LocalDateTime {
    int year, month, day, weekday;   // month 1..12, weekday 0 = Sunday
    int hour, minute, second;
};
std::string FormatClock(const LocalDateTime& t);

}  // namespace harbor
