// The transfer progress window and the file-open dialog that starts a send.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace harbor {

// Everything the window shows, as text, ready to put in its labels.
struct ProgressTexts {
    std::string direction;  // "Receiving", "Sending - Channel 3", ...
    std::string fileName;
    std::string status;     // "Transferring...", "Transfer Complete!", ...
    std::string progress;   // "1000 of 5000 bytes"
    std::string rate;       // "Rate: 250 bytes/sec"
    std::string timeLeft;   // "Time remaining: 00:16"
    std::string button;     // "Cancel" while a transfer runs, "Close" after it
    std::uint64_t barMaximum = 0;  // 0: the bar shows nothing
    std::uint64_t barValue = 0;
};

// One modeless window, a row per channel with a transfer. A row's button
// comes back to the station with the row's channel.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // Adds the channel's row or updates it, and shows the window.
    virtual void show(int channel, const ProgressTexts& texts) = 0;
    // Takes the channel's row away; the window hides with its last row.
    virtual void hideRow(int channel) = 0;
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // An open dialog starting in startFolder. `chosen` runs later, never
    // within this call, with the file picked, or empty when the operator
    // cancels; not at all when the front end goes away first.
    virtual void chooseFile(const std::string& startFolder, std::function<void(std::string path)> chosen) = 0;
};

}  // namespace harbor
