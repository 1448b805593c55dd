// The receive buffer of an AGW link: a byte stream in, whole messages out.
// Garbage (bytes that cannot start a header) is dropped a byte at a time
// until a header fits again, so one bad byte costs what surrounds it, not
// the link. What it holds is bounded.
#pragma once

#include <cstddef>
#include <optional>

#include "agw/agw_frame.h"
#include "core/text.h"

namespace harbor {

// More than a whole message can need; a read larger than this loses its
// oldest bytes (the caller hands reads over in smaller pieces).
inline constexpr std::size_t kAgwBufferCap = 1 << 20;

class AgwReceiver {
public:
    void append(ByteView bytes);
    // The next whole message, or nothing until more bytes come.
    std::optional<AgwFrame> next();
    void reset();
    // Bytes thrown away as garbage or over the cap since the last reset.
    std::size_t droppedBytes() const { return dropped_; }
    std::size_t buffered() const { return buffer_.size() - start_; }

private:
    Bytes buffer_;
    std::size_t start_ = 0;
    std::size_t dropped_ = 0;
};

}  // namespace harbor
