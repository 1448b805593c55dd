// What the transfer progress window shows of one transfer (its row; the
// station keeps one per channel). Fed the transfer's events with `now`
// (seconds since midnight); the texts come out ready for the labels.
#pragma once

#include <optional>

#include <cstdint>
#include <string>

#include "platform/progress_window.h"

namespace harbor {

class YappProgress {
public:
    void start(float now, const std::string& direction, const std::string& name, std::uint64_t size);
    void update(float now, std::uint64_t bytes, std::uint64_t size);
    void complete(float now, const std::string& name);
    // Ended another way (cancelled, failed, interrupted): the status says so.
    void ended(float now, const std::string& status);
    // The operator closed the row or cancelled its transfer.
    void close() { visible_ = false; }
    // The window's timer: the row hides itself two seconds after an end.
    // True when that happened now.
    bool tick(float now);

    bool visible() const { return visible_; }
    // Seconds until tick() hides the ended row; none while nothing is to hide.
    std::optional<float> deadline(float now) const;
    bool running() const { return visible_ && texts_.button == "Cancel"; }
    const ProgressTexts& texts() const { return texts_; }

private:
    ProgressTexts texts_;
    float started_ = 0.0f;
    float endedAt_ = 0.0f;
    bool visible_ = false;
};

// "mm:ss" with the minutes not limited to two digits: 125 minutes is "125:00".
std::string MinutesSeconds(std::uint64_t seconds);

}  // namespace harbor
