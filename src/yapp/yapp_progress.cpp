/*
 * Turns the events of one transfer into label texts and a bar position, and hides the row shortly
 * after the transfer ends. The button text doubles as the state: start() sets "Cancel", which
 * running() takes as a live transfer, while complete() and ended() set "Close", which lets
 * deadline() and tick() count down from endedAt_. Changing either label therefore changes the
 * logic too.
 */
#include "yapp/yapp_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/elapsed.h"

namespace harbor {

namespace {
constexpr float kHideAfter = 2.0f;
}

std::string MinutesSeconds(std::uint64_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%02llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

void YappProgress::start(float now, const std::string& direction, const std::string& name, std::uint64_t size) {
    started_ = now;
    visible_ = true;
    texts_ = {};
    texts_.direction = direction;
    texts_.fileName = name;
    texts_.status = "Transferring...";
    texts_.progress = "0 of " + std::to_string(size) + " bytes";
    texts_.rate = "Rate: calculating...";
    texts_.timeLeft = "Time remaining: --:--";
    texts_.button = "Cancel";
    texts_.barMaximum = size;
}

void YappProgress::update(float now, std::uint64_t bytes, std::uint64_t size) {
    // An update after the end is dropped, so it cannot overwrite the final texts; with size 0 the
    // texts from start() stay.
    if (!running() || size == 0) return;
    texts_.progress = std::to_string(bytes) + " of " + std::to_string(size) + " bytes";
    texts_.barMaximum = size;
    texts_.barValue = std::min(bytes, size);
    const float elapsed = ElapsedSeconds(started_, now);
    if (elapsed <= 0.0f) return;
    // 3000 of 9000 bytes after 10 s give 300 bytes/sec and 6000 / 300 = 20 s left, shown as
    // "00:20".
    const auto rate = static_cast<std::uint64_t>(std::llround(static_cast<double>(bytes) / elapsed));
    texts_.rate = "Rate: " + std::to_string(rate) + " bytes/sec";
    if (rate == 0) return;
    const std::uint64_t left = bytes < size ? (size - bytes) / rate : 0;
    texts_.timeLeft = "Time remaining: " + MinutesSeconds(left);
}

void YappProgress::complete(float now, const std::string& name) {
    visible_ = true;
    endedAt_ = now;
    texts_.status = "Transfer Complete!";
    texts_.timeLeft = "Done";
    texts_.progress = "Complete: " + name;
    texts_.barValue = texts_.barMaximum;
    texts_.button = "Close";
}

void YappProgress::ended(float now, const std::string& status) {
    // A row the operator has closed stays hidden here, whereas complete() shows it again.
    if (!visible_) return;
    endedAt_ = now;
    texts_.status = status;
    texts_.timeLeft = "Time remaining: --:--";
    texts_.button = "Close";
}

std::optional<float> YappProgress::deadline(float now) const {
    if (!visible_ || texts_.button != "Close") return std::nullopt;
    return std::max(0.0f, kHideAfter - ElapsedSeconds(endedAt_, now));
}

bool YappProgress::tick(float now) {
    if (!visible_ || texts_.button != "Close" || ElapsedSeconds(endedAt_, now) < kHideAfter) return false;
    visible_ = false;
    return true;
}

}  // namespace harbor
