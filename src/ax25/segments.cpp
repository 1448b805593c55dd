/*
 * Rebuilds one information field from counted segments: a run opens on a first segment, grows
 * while the count falls by exactly one, and is handed out and cleared when it reaches zero.
 */
#include "ax25/segments.h"

namespace harbor {

namespace {
constexpr std::uint8_t kFirst = 0x80;
constexpr std::uint8_t kCount = 0x7F;
}  // namespace

std::optional<JoinedField> SegmentJoiner::take(ByteView segment) {
    if (segment.empty()) return std::nullopt;
    const int remaining = segment[0] & kCount;
    if (segment[0] & kFirst) {
        // A new first segment ends any run left unfinished.
        if (segment.size() < 2) {
            reset();
            return std::nullopt;
        }
        joined_.pid = segment[1];
        joined_.info.assign(segment.begin() + 2, segment.end());
    } else if (remaining_ < 1 || remaining != remaining_ - 1) {
        // After 0x82 only 0x01 and then 0x00 continue the run; a repeated, skipped or stray count
        // discards everything gathered.
        reset();
        return std::nullopt;
    } else {
        joined_.info.insert(joined_.info.end(), segment.begin() + 1, segment.end());
    }
    remaining_ = remaining;
    if (remaining_ > 0) return std::nullopt;
    JoinedField whole = std::move(joined_);
    reset();
    return whole;
}

}  // namespace harbor
