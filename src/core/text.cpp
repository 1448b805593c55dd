/*
 * Cleans up, compares and reshapes text for callsigns, notices and the converse pane. Canon joins
 * Trim and Upper, and SameCall and BaseCall build on it, so a call matches whatever its case or
 * outer spaces. Case folding touches ASCII letters only, which leaves the bytes of UTF-8
 * characters alone. Each function works on its arguments alone and keeps no state between calls.
 */
#include "core/text.h"

#include <algorithm>

#include "core/utf8.h"

namespace harbor {

namespace {
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

// Strips spaces only: a tab, CR or LF at either end stays. Empty or all-space text gives an empty
// string.
std::string Trim(std::string_view text) {
    auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string QuotedValue(std::string_view value) {
    constexpr std::size_t kMost = 40;
    std::string out = "\"";
    std::size_t shown = 0;
    std::size_t i = 0;
    // Counted in characters and never cut inside one: the notice stays UTF-8.
    for (; i < value.size() && shown < kMost; ++shown) {
        const auto at = NextCodePoint(value, i);
        const bool control = at.cp < 0x20 || (at.cp >= 0x7F && at.cp < 0xA0);
        // A malformed byte has length 1, so each stray byte becomes its own "?" and counts as one
        // of the 40.
        if (!at.valid || control) out += '?';
        else out.append(value.substr(i, at.length));
        i += at.length;
    }
    // Bytes left over mean the limit ended the loop; a value of exactly 40 characters gets no
    // dots.
    return out + (i < value.size() ? "...\"" : "\"");
}

std::string Upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), UpperAscii);
    return out;
}

std::string Canon(std::string_view text) { return Upper(Trim(text)); }

bool SameCall(std::string_view a, std::string_view b) { return Canon(a) == Canon(b); }

std::string BaseCall(std::string_view call) {
    std::string c = Canon(call);
    auto dash = c.find('-');
    return dash == std::string::npos ? c : c.substr(0, dash);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (UpperAscii(text[i]) != UpperAscii(prefix[i])) return false;
    return true;
}

// An empty needle matches at 0. The bound adds to i instead of subtracting from the text's size,
// which would wrap round for a needle longer than the text.
std::size_t FindNoCase(std::string_view text, std::string_view needle) {
    if (needle.empty()) return 0;
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i)
        if (StartsWithNoCase(text.substr(i), needle)) return i;
    return std::string_view::npos;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        auto hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        // The search resumes after the match in the source, so inserted text is never searched
        // again.
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string ReceivedTextForDisplay(ByteView info) {
    std::string expanded;
    expanded.reserve(info.size() + 8);
    for (std::size_t i = 0; i < info.size(); ++i) {
        const auto b = info[i];
        // A peer's CR LF is one line end, not a line and an empty one.
        if (b == '\n' && i > 0 && info[i - 1] == '\r') continue;
        expanded.push_back(static_cast<char>(b));
        if (b == '\r') expanded.push_back('\n');
    }
    // Pairs collapse once: two CRs in a row leave one line end, but three leave two, since the
    // third has no partner.
    return ReplaceAll(expanded, "\r\n\r\n", "\r\n");
}

std::string HexNoPad(unsigned value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // The body runs before the test, so 0 gives "0". Digits come lowest first and go in at the
    // front: 0xA1 yields "1", then "A1".
    do {
        out.insert(out.begin(), kDigits[value & 15]);
        value >>= 4;
    } while (value != 0);
    return out;
}

std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else {
            // The top two bits go in the lead byte and the low six in the next: 0xE9 becomes C3
            // A9.
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

std::optional<std::string> Utf8ToLatin1(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out.push_back(bytes[i]);
            continue;
        }
        // Only the two-byte forms of U+0080..U+00FF.
        if ((b != 0xC2 && b != 0xC3) || i + 1 >= bytes.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(bytes[++i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // Rebuilds the byte from both halves: C3 A9 gives 0xC0 | 0x29, which is 0xE9.
        out.push_back(static_cast<char>(((b & 0x03) << 6) | (next & 0x3F)));
    }
    return out;
}

}  // namespace harbor
