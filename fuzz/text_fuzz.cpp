// Arbitrary bytes as a station's text: decoded whole in each code page, fed
// to a joiner in cuts the input chooses, and encoded for sending.
// Aborts when shown text is not UTF-8, when a valid UTF-8 text cut anywhere
// does not read as the whole of it, or when bytes sent in UTF-8 differ from
// the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/send_text.h"
#include "core/station_text.h"
#include "core/utf8.h"

namespace {

using namespace harbor;

void Check(bool ok) {
    if (!ok) std::abort();
}

// The joiner fed `text` in pieces whose sizes come from `cuts`, with the
// clock held still; then flushed.
std::string Joined(std::string_view text, std::string_view cuts, CodePage page) {
    StationTextJoiner joiner;
    std::string out;
    std::size_t at = 0;
    for (std::size_t k = 0; at < text.size(); ++k) {
        const std::size_t size = cuts.empty() ? text.size() : 1 + static_cast<unsigned char>(cuts[k % cuts.size()]) % 8;
        const std::string shown = joiner.feed(text.substr(at, size), page, 100.0f);
        Check(IsValidUtf8(shown));
        out += shown;
        at += size;
        Check(joiner.holding() == joiner.deadline(100.0f).has_value());
    }
    const std::string rest = joiner.flush(page);
    Check(IsValidUtf8(rest));
    Check(!joiner.holding());
    return out + rest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // First byte: where the cut pattern ends; it follows the text.
    const std::string_view all(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = all.size() - std::min<std::size_t>(all.size(), data[0] % 16);
    const std::string_view text = all.substr(0, split);
    const std::string_view cuts = all.substr(split);

    for (CodePage page : {CodePage::Latin1, CodePage::Cp1252, CodePage::Cp437}) {
        const std::string whole = DecodeStationText(text, page);
        Check(IsValidUtf8(whole));
        // A frame read by itself is showable too, and UTF-8 stays as it is.
        const std::string frame = DecodeFrameText(text, page);
        Check(IsValidUtf8(frame));
        if (IsValidUtf8(text)) Check(frame == text);
        const std::string joined = Joined(text, cuts, page);
        // Any text that is UTF-8 reads the same however it was cut.
        if (IsValidUtf8(text)) Check(joined == whole && whole == text);
    }

    // Shown text cut at a character boundary anywhere leaves two UTF-8 halves.
    const std::string cp437 = DecodeStationText(text, CodePage::Cp437);
    for (std::size_t at = 0; at <= cp437.size(); at += 1 + at / 64) {
        const std::size_t cut = CharacterBoundary(cp437, at);
        Check(cut >= at && cut - at < 4);
        Check(IsValidUtf8(std::string_view(cp437).substr(0, cut)) && IsValidUtf8(std::string_view(cp437).substr(cut)));
    }

    // Shown text is UTF-8 before it is sent.
    const std::string shown = DecodeStationText(text, CodePage::Cp1252);
    const SendBytes utf8 = EncodeForSend(shown, SendCharset::Utf8);
    Check(!utf8.refused && utf8.bytes == shown);
    const SendBytes latin1 = EncodeForSend(shown, SendCharset::Latin1);
    if (latin1.refused) {
        Check(latin1.bytes.empty() && *latin1.refused > 0xFF);
    } else {
        Check(DecodeSentText(latin1.bytes, SendCharset::Latin1) == shown);
        Check(CodePointCount(shown) == latin1.bytes.size());
    }
    return 0;
}
