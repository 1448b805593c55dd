// The progress window without a window: its changes as "YAPP: " lines, at
// most one progress line a second.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/progress_window.h"

namespace harbor {

class ConsoleProgressWindow : public ProgressWindow {
public:
    using Clock = std::chrono::steady_clock;
    void show(const ProgressTexts& texts) override;
    void hide() override;
    std::function<void(std::string_view)> write;
    // Tests set the time.
    std::function<Clock::time_point()> now = [] { return Clock::now(); };

private:
    void line(const std::string& text);

    ProgressTexts last_;
    bool shown_ = false;
    Clock::time_point lastProgress_{};
};

// The console has no dialog: /send names the file. Asked anyway, it
// cancels, through `deliver`, which must run the answer after this call.
class ConsoleFileChooser : public FileChooser {
public:
    void chooseFile(const std::string&, std::function<void(std::string path)> chosen) override {
        if (deliver && chosen) deliver([chosen = std::move(chosen)] { chosen({}); });
    }
    std::function<void(std::function<void()>)> deliver;
};

}  // namespace harbor
