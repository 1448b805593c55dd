// AX.25 2.2's segmenter, receiving side: a far station splits an information
// field longer than the agreed N1 into I frames of PID 0x08. Each begins with
// a byte whose top bit marks the first segment and whose low seven bits count
// the segments still to come; the first one carries the field's own PID next.
#pragma once

#include <cstdint>
#include <optional>

#include "core/text.h"

namespace harbor {

inline constexpr std::uint8_t kPidSegment = 0x08;

struct JoinedField {
    std::uint8_t pid = 0;
    Bytes info;
};

class SegmentJoiner {
public:
    // One segment, in sequence: the whole field once its last segment is in.
    // A segment that does not follow the run under way drops that run.
    std::optional<JoinedField> take(ByteView segment);
    void reset() { *this = SegmentJoiner{}; }

private:
    JoinedField joined_;
    // Segments still to come of the run under way; -1: none under way.
    int remaining_ = -1;
};

}  // namespace harbor
