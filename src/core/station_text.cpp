#include "core/station_text.h"

#include <utility>

#include "core/utf8.h"

namespace harbor {

namespace {

bool LineEnd(char c) { return c == '\r' || c == '\n'; }

bool Ascii(std::string_view piece) {
    unsigned char any = 0;
    for (char c : piece) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

void AppendPiece(std::string& out, std::string_view piece, CodePage fallback) {
    // Most of the air is ASCII, which every reading leaves as it is.
    if (Ascii(piece) || IsMultibyteUtf8(piece)) out.append(piece);
    else out.append(DecodeCodePage(piece, fallback));
}

// The piece shows broken halves of characters at the ends it may have been
// cut at; false when it does not read as UTF-8 between them.
bool AppendCutPiece(std::string& out, std::string_view piece, bool cutAtStart, bool cutAtEnd) {
    constexpr std::string_view kBroken = "\xEF\xBF\xBD";
    std::size_t lead = 0;
    while (cutAtStart && lead < 3 && lead < piece.size() && IsContinuationByte(piece[lead])) ++lead;
    const std::size_t tail = cutAtEnd ? IncompleteTailLength(piece.substr(lead)) : 0;
    if (lead == 0 && tail == 0) return false;
    const std::string_view middle = piece.substr(lead, piece.size() - lead - tail);
    if (!IsMultibyteUtf8(middle)) return false;
    if (lead > 0) out.append(kBroken);
    out.append(middle);
    if (tail > 0) out.append(kBroken);
    return true;
}

// Line piece by line piece; `frame`: the bytes are one frame read by itself,
// whose first and last pieces may hold halves of a cut character.
void AppendPieces(std::string& out, std::string_view bytes, CodePage fallback, bool frame) {
    if (Ascii(bytes)) {
        out.append(bytes);
        return;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && !LineEnd(bytes[i])) continue;
        const std::string_view piece = bytes.substr(start, i - start);
        if (!frame || !AppendCutPiece(out, piece, start == 0, i == bytes.size())) AppendPiece(out, piece, fallback);
        if (i < bytes.size()) out.push_back(bytes[i]);
        start = i + 1;
    }
}

}  // namespace

std::string DecodeFrameText(std::string_view bytes, CodePage fallback) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    AppendFrameText(out, bytes, fallback);
    return out;
}

void AppendFrameText(std::string& out, std::string_view bytes, CodePage fallback) {
    AppendPieces(out, bytes, fallback, true);
}

std::string DecodeStationText(std::string_view bytes, CodePage fallback) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    AppendStationText(out, bytes, fallback);
    return out;
}

void AppendStationText(std::string& out, std::string_view bytes, CodePage fallback) {
    AppendPieces(out, bytes, fallback, false);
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
