/*
 * Compares the texts given for a channel with the previous ones and writes a line when a transfer
 * starts, its progress moves on or its status changes. rows_ keeps those previous texts for each
 * channel until hideRow drops them.
 */
#include "app/console_progress.h"

namespace harbor {

namespace {
// Compared with the status as a whole: any other text counts as a transfer that is not running.
constexpr std::string_view kRunning = "Transferring...";
}

void ConsoleProgressWindow::line(int channel, const std::string& text) {
    // A lone transfer on channel 1 keeps the lines it always had.
    const bool tag = channel != 1 || rows_.size() > 1;
    if (write) write("YAPP: " + (tag ? "CH " + std::to_string(channel) + ": " : std::string()) + text + "\n");
}

void ConsoleProgressWindow::show(int channel, const ProgressTexts& t) {
    const auto [it, added] = rows_.try_emplace(channel);
    Row& row = it->second;
    const bool running = t.status == kRunning;
    // Another direction or file name on a running row also counts as a start, so a second file
    // gets its own opening line.
    const bool fresh = running && (added || row.last.status != kRunning || row.last.direction != t.direction ||
                                   row.last.fileName != t.fileName);
    if (fresh) {
        line(channel, t.direction + ": " + t.fileName + " (" + std::to_string(t.barMaximum) + " bytes)");
        // The opening line starts the one-second wait too.
        row.lastProgress = now();
    } else if (running && t.progress != row.last.progress && now() - row.lastProgress >= std::chrono::seconds(1)) {
        line(channel, t.progress + ", " + t.rate + ", " + t.timeLeft);
        row.lastProgress = now();
    } else if (!running && (added || t.status != row.last.status)) {
        line(channel, t.status + " " + t.fileName);
    }
    // Kept even when nothing was written: the next call is compared with the last texts given, not
    // the last ones printed.
    row.last = t;
}

void ConsoleProgressWindow::hideRow(int channel) {
    const auto it = rows_.find(channel);
    if (it == rows_.end()) return;
    // Hidden while running: the operator's Cancel.
    if (it->second.last.status == kRunning) line(channel, "Transfer Cancelled " + it->second.last.fileName);
    rows_.erase(it);
}

}  // namespace harbor
