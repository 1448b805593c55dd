#include "core/send_text.h"

#include "core/code_pages.h"
#include "core/station_text.h"
#include "core/utf8.h"

namespace harbor {

SendBytes EncodeForSend(std::string_view text, SendCharset charset) {
    SendBytes out;
    if (charset == SendCharset::Utf8) {
        // Text inside the terminal is valid UTF-8; anything else is a stray
        // byte, which goes as it is rather than being guessed at.
        out.bytes.assign(text);
        return out;
    }
    out.bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto at = NextCodePoint(text, i);
        if (at.valid && at.cp > 0xFF) {
            out.bytes.clear();
            out.refused = at.cp;
            return out;
        }
        out.bytes.push_back(static_cast<char>(at.cp));
        i += at.length;
    }
    return out;
}

std::optional<SendCharset> SendCharsetNamed(std::string_view name) {
    if (SameNameNoCase(name, "UTF-8") || SameNameNoCase(name, "UTF8")) return SendCharset::Utf8;
    if (CodePageNamed(name) == CodePage::Latin1) return SendCharset::Latin1;
    return std::nullopt;
}

std::string_view SendCharsetName(SendCharset charset) {
    return charset == SendCharset::Utf8 ? "UTF-8" : "Latin-1";
}

std::string RefusedCharacter(char32_t cp) {
    std::string shown = "\"";
    // A control or combining mark would not show by itself.
    if (cp >= 0xA0 && !(cp >= 0x300 && cp < 0x370)) AppendUtf8(shown, cp);
    shown.append("\" (").append(CodePointName(cp)).append(")");
    return shown;
}

std::string DecodeSentText(std::string_view bytes, SendCharset charset) {
    if (charset == SendCharset::Latin1) return DecodeCodePage(bytes, CodePage::Latin1);
    return DecodeStationText(bytes, CodePage::Latin1);
}

}  // namespace harbor
