#include "app/console_progress.h"

namespace harbor {

namespace {
constexpr std::string_view kRunning = "Transferring...";
}

void ConsoleProgressWindow::line(const std::string& text) {
    if (write) write("YAPP: " + text + "\n");
}

void ConsoleProgressWindow::show(const ProgressTexts& t) {
    const bool running = t.status == kRunning;
    const bool fresh = running && (!shown_ || last_.status != kRunning || last_.direction != t.direction ||
                                   last_.fileName != t.fileName);
    if (fresh) {
        line(t.direction + ": " + t.fileName + " (" + std::to_string(t.barMaximum) + " bytes)");
        lastProgress_ = now();
    } else if (running && t.progress != last_.progress && now() - lastProgress_ >= std::chrono::seconds(1)) {
        line(t.progress + ", " + t.rate + ", " + t.timeLeft);
        lastProgress_ = now();
    } else if (!running && (!shown_ || t.status != last_.status)) {
        line(t.status + " " + t.fileName);
    }
    last_ = t;
    shown_ = true;
}

void ConsoleProgressWindow::hide() {
    // Hidden while running: the operator's Cancel.
    if (shown_ && last_.status == kRunning) line("Transfer Cancelled " + last_.fileName);
    shown_ = false;
}

}  // namespace harbor
