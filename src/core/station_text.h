// A station's bytes as the characters a person reads. Each line, or the part
// of it in one frame, is taken on its own: valid UTF-8 holding a multi-byte
// character is UTF-8; anything else is the fallback code page. So a far
// station that mixes UTF-8 lines and Latin-1 lines reads right, and pure
// ASCII is the same either way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/code_pages.h"

namespace harbor {

// UTF-8 text of the bytes; CR and LF stay where they are.
std::string DecodeStationText(std::string_view bytes, CodePage fallback);
// The same, added to the end of `out`.
void AppendStationText(std::string& out, std::string_view bytes, CodePage fallback);

// One frame's text read by itself, as the monitor shows each frame. A long
// line the station's PacLen cut may begin with the end of a UTF-8 character
// and end with the start of one: where the rest of that line piece holds
// UTF-8, such a broken half is shown as U+FFFD and the rest as its
// characters, not the whole piece read in the fallback code page.
std::string DecodeFrameText(std::string_view bytes, CodePage fallback);
// The same, added to the end of `out`.
void AppendFrameText(std::string& out, std::string_view bytes, CodePage fallback);

// The bytes at the end of `bytes` that begin a UTF-8 character cut short, in
// a last line that is UTF-8 up to them (0..3): what a cut at a size limit
// leaves of a character. In a line that is no UTF-8 a final "Ã" is just that.
std::size_t CutCharacterLength(std::string_view bytes);

// One station's text arriving frame by frame: a UTF-8 character cut between
// two frames is joined, not shown as two halves. The cut tail (at most three
// bytes) waits for the station's next frame, or until it has been quiet for
// kJoinQuietSeconds; then it is decoded by itself.
class StationTextJoiner {
public:
    static constexpr float kJoinQuietSeconds = 5.0f;

    // What can be shown now.
    std::string feed(std::string_view bytes, CodePage fallback, float now);
    // The held tail decoded by itself; empty when nothing is held.
    std::string flush(CodePage fallback);
    bool holding() const { return !held_.empty(); }
    // Seconds from `now` until the held tail is let go by time, as the
    // station's other deadlines are given (0 when due); nothing when nothing
    // is held.
    std::optional<float> deadline(float now) const;
    // The held tail has waited long enough (or the clock passed midnight).
    bool due(float now) const;

private:
    std::string held_;
    float heldAt_ = 0.0f;
};

}  // namespace harbor
