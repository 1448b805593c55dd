#include "ax25/ack_hold.h"

#include <algorithm>

#include "core/elapsed.h"

namespace harbor {

namespace {
// Smaller frames are prompts and short lines: they end a burst more often
// than not, and waiting for a next one would only slow the answer.
constexpr std::size_t kFullFrame = 128;
// Frames closer than this were handed over in a clump by the TNC and say
// nothing of the air.
constexpr float kFastestAir = 8.0f / 76800.0f;
// A gap longer than a frame's air time at 300 bd is a pause, never two
// frames back to back: chat lines seconds apart teach nothing of the air.
constexpr float kSlowestAir = 8.0f / 300.0f;
// A gap this much longer than the quickest still belongs to the same burst:
// bit stuffing and the TNC's delivery make back-to-back gaps vary a little.
constexpr float kSameBurst = 1.2f;
// A window holds at most seven frames modulo 8 (127 modulo 128); a longer
// run of back-to-back frames is a far station answering each of our RRs,
// not a window.
constexpr int kLeastBurst = 3;
// The air's pace before two frames have come back to back: 1200 bd, the
// slow case, so a frame still on the air is waited for.
constexpr float kPriorAir = 8.0f / 1200.0f;
// Guesses up to this are modulo 8's windows, never far off what the far
// station sends; only wider ones are probed.
constexpr int kNarrowWindow = 7;
// The first frame of a burst acknowledged early while probing.
constexpr int kFirstProbe = 4;

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }
}  // namespace

void AckHold::expect(int window) {
    // Settings applied again unchanged keep what this link has learned.
    if (window == configured_) return;
    configured_ = window;
    expected_ = window >= kLeastBurst && window <= mostInWindow_ ? window : 0;
    learned_ = false;
}

void AckHold::allowWindowsUpTo(int most) {
    mostInWindow_ = most;
    expected_ = configured_ >= kLeastBurst && configured_ <= mostInWindow_ ? configured_ : 0;
    learned_ = false;
}

void AckHold::frame(float now, std::size_t info, float wireBytes, bool inSequence) {
    gap_ = gap_ || !inSequence;
    if (!heard_) {
        heard_ = true;
        burst_ = 1;
    } else {
        const float perByte = ElapsedSeconds(newestAt_, now) / std::max(wireBytes, 1.0f);
        if (perByte < kFastestAir) {
            ++burst_;
        } else if (perByte > kSlowestAir) {
            burstEnded();
            burst_ = 1;
        } else {
            if (quickest_ > 0.0f && perByte * kSameBurst < quickest_) {
                // Clearly quicker than any gap before: the first two frames
                // seen back to back, whatever came before them.
                quickest_ = perByte;
                burst_ = 2;
            } else if (quickest_ <= 0.0f || perByte <= kSameBurst * quickest_) {
                quickest_ = quickest_ > 0.0f ? std::min(quickest_, perByte) : perByte;
                ++burst_;
            } else {
                burstEnded();
                burst_ = 1;
            }
        }
    }
    if (++pending_ == 1) firstAt_ = now;
    largest_ = std::max(largest_, info);
    newestAt_ = now;
    newestWire_ = wireBytes;
    newestFull_ = info >= kFullFrame && info >= largest_;
}

// Two bursts of the same size in a row, with longer gaps between them than
// within: the far station's window. Pairs of lines that happen to come
// close together in a chat are not taken for one: a burst has at least
// three frames at the same pace.
void AckHold::burstEnded() {
    // Only a burst that ended on a full frame stopped for the window: one
    // that ends short ran out of data, and short lines say nothing.
    if (probing() && burst_ >= kFirstProbe && newestFull_) {
        expected_ = std::min(expected_, burst_);
        learned_ = true;
    }
    if (burst_ > mostInWindow_) window_ = 0;
    else if (burst_ == lastBurst_) window_ = burst_ >= kLeastBurst ? burst_ : 0;
    lastBurst_ = burst_;
}

// A far station whose window we waited for in vain sends fewer frames than
// our MaxFrame: at most as many as came, once it is three or more.
void AckHold::ranOut() {
    if (window_ > 0 || !holding()) return;
    const int came = std::max(burst_, pending_);
    expected_ = came >= kLeastBurst ? came : 0;
    learned_ = true;
}

// Our own wide MaxFrame is still the only guess at the far station's window.
bool AckHold::probing() const { return window_ == 0 && !learned_ && expected_ > kNarrowWindow; }

bool AckHold::holding() const {
    const int window = window_ > 0 ? window_ : expected_;
    if (probing() && burst_ >= kFirstProbe && PowerOfTwo(burst_)) return false;
    // A burst counts from its first frame, though an RR went out within it.
    return !gap_ && window > 0 && burst_ <= mostInWindow_ && std::max(burst_, pending_) < window && newestFull_;
}

// T2 runs from the first frame not yet acknowledged; a far station that
// keeps sending would otherwise push the RR back frame after frame.
float AckHold::wait(float t2) const {
    if (!holding()) return t2;
    const float pace = quickest_ > 0.0f ? quickest_ : kPriorAir;
    return ElapsedSeconds(firstAt_, newestAt_) + t2 + kSameBurst * newestWire_ * pace;
}

}  // namespace harbor
