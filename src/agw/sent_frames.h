// The frames this terminal handed to an AGW engine lately. An engine that
// shows its raw-monitoring clients what it transmits returns each of them;
// such an echo is ours, not the far station's, and must not reach the links.
#pragma once

#include <cstddef>
#include <deque>

#include "core/text.h"

namespace harbor {

// An echo comes back when the frame goes on the air, after the engine's
// queue and channel access; a frame older than this is forgotten.
inline constexpr float kEchoWindowSeconds = 60.0f;
inline constexpr std::size_t kMaxSentFrames = 64;

class SentFrames {
public:
    void note(ByteView ax25, float now);
    // True when the frame is byte for byte one noted within the window; that
    // note is used up, so each frame sent excuses one echo.
    bool takeEcho(ByteView ax25, float now);
    void clear() { frames_.clear(); }

private:
    struct Sent {
        Bytes bytes;
        float at;
    };
    void forgetOld(float now);
    std::deque<Sent> frames_;
};

}  // namespace harbor
