// The progress window without a window: its changes as "YAPP: " lines, at
// most one progress line a second for each row. A line names its channel
// ("YAPP: CH 3: ...") unless the only row is channel 1's.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/progress_window.h"

namespace harbor {

class ConsoleProgressWindow : public ProgressWindow {
public:
    using Clock = std::chrono::steady_clock;
    void show(int channel, const ProgressTexts& texts) override;
    void hideRow(int channel) override;
    std::function<void(std::string_view)> write;
    // Tests set the time.
    std::function<Clock::time_point()> now = [] { return Clock::now(); };

private:
    struct Row {
        ProgressTexts last;
        Clock::time_point lastProgress{};
    };
    void line(int channel, const std::string& text);

    std::map<int, Row> rows_;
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
