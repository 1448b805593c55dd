/*
 * Keeps sent frames in the order they were noted, so old ones are dropped from the front until a
 * recent one is met. Both note and takeEcho do this before they add or match a frame.
 */
#include "agw/sent_frames.h"

#include <algorithm>

#include "core/elapsed.h"

namespace harbor {

void SentFrames::forgetOld(float now) {
    while (!frames_.empty() && ElapsedSeconds(frames_.front().at, now) > kEchoWindowSeconds) frames_.pop_front();
}

void SentFrames::note(ByteView ax25, float now) {
    forgetOld(now);
    if (frames_.size() >= kMaxSentFrames) frames_.pop_front();
    frames_.push_back({Bytes(ax25.begin(), ax25.end()), now});
}

bool SentFrames::takeEcho(ByteView ax25, float now) {
    forgetOld(now);
    auto same = std::find_if(frames_.begin(), frames_.end(), [&](const Sent& s) {
        return std::equal(s.bytes.begin(), s.bytes.end(), ax25.begin(), ax25.end());
    });
    if (same == frames_.end()) return false;
    // One note goes, the oldest match: a frame sent twice still has a note for its second echo.
    frames_.erase(same);
    return true;
}

}  // namespace harbor
