#include "core/station_text.h"

#include <utility>

#include "core/utf8.h"

namespace harbor {

namespace {

bool LineEnd(char c) { return c == '\r' || c == '\n'; }

void AppendPiece(std::string& out, std::string_view piece, CodePage fallback) {
    if (piece.empty()) return;
    if (IsMultibyteUtf8(piece)) out.append(piece);
    else out.append(DecodeCodePage(piece, fallback));
}

}  // namespace

std::string DecodeStationText(std::string_view bytes, CodePage fallback) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!LineEnd(bytes[i])) continue;
        AppendPiece(out, bytes.substr(start, i - start), fallback);
        out.push_back(bytes[i]);
        start = i + 1;
    }
    AppendPiece(out, bytes.substr(start), fallback);
    return out;
}

std::size_t CutCharacterLength(std::string_view bytes) {
    std::size_t lastLine = bytes.size();
    while (lastLine > 0 && !LineEnd(bytes[lastLine - 1])) --lastLine;
    const std::string_view last = bytes.substr(lastLine);
    const std::size_t tail = IncompleteTailLength(last);
    return tail > 0 && IsValidUtf8(last.substr(0, last.size() - tail)) ? tail : 0;
}

std::string StationTextJoiner::feed(std::string_view bytes, CodePage fallback, float now) {
    std::string all = std::exchange(held_, {});
    all.append(bytes);
    // Only the last line's end can be a cut character, and only where the
    // rest of that piece reads as UTF-8: in a Latin-1 line a final "Ã" is
    // just that.
    std::size_t lastLine = all.size();
    while (lastLine > 0 && !LineEnd(all[lastLine - 1])) --lastLine;
    const std::string_view last = std::string_view(all).substr(lastLine);
    const std::size_t tail = IncompleteTailLength(last);
    if (tail > 0 && IsValidUtf8(last.substr(0, last.size() - tail))) {
        held_ = all.substr(all.size() - tail);
        heldAt_ = now;
        all.resize(all.size() - tail);
    }
    return DecodeStationText(all, fallback);
}

std::string StationTextJoiner::flush(CodePage fallback) {
    return DecodeStationText(std::exchange(held_, {}), fallback);
}

std::optional<float> StationTextJoiner::deadline(float now) const {
    if (held_.empty()) return std::nullopt;
    if (due(now)) return 0.0f;
    return heldAt_ + kJoinQuietSeconds - now;
}

bool StationTextJoiner::due(float now) const {
    return !held_.empty() && (now >= heldAt_ + kJoinQuietSeconds || now < heldAt_);
}

}  // namespace harbor
