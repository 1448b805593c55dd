// How long a link's frames take to be acknowledged, learned from its own
// round trips: a fixed part (keying, the far station's turn and its answer)
// and air time per byte handed to the TNC ahead of the frame, itself
// included. A TNC sends what it was given one frame after another, so the
// last frame of a window is acknowledged only after the whole window's air
// time: a timer blind to that runs out while the window is still going out.
#pragma once

#include <optional>

namespace harbor {

class RoundTripModel {
public:
    // One round trip: `bytes` on the air up to and including the frame.
    void add(float bytes, float seconds);
    bool measured() const { return n_ > 0.0f; }
    // Seconds from hand-off to acknowledgement; only once measured.
    float expected(float bytes) const;
    // The fixed part alone.
    float fixed() const;
    // Air time per byte, as fitted or assumed.
    float perByte() const;
    // How much later than expected the slowest recent answer came: a far
    // station that sometimes waits its turn (its own T2, a busy channel) is
    // given that room. Fades as answers come on time.
    float lateness() const { return late_; }
    void reset() { *this = RoundTripModel{}; }

private:
    float perByte(std::optional<float> fit) const;
    float fixed(float rate) const;
    std::optional<float> fittedRate() const;
    // Exponentially weighted sums, the newest samples counting most.
    float n_ = 0.0f, sx_ = 0.0f, sy_ = 0.0f, sxx_ = 0.0f, sxy_ = 0.0f;
    float late_ = 0.0f;
};

}  // namespace harbor
