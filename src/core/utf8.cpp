/*
 * Checks, walks, cuts and writes UTF-8. NextCodePoint is the one decoder, resting on LeadOf for
 * the length and second-byte range, and the validity checks, counts and cuts step through text by
 * the length it returns. A malformed byte has length 1, so a walk moves on past bad input and
 * picks up at the next good character.
 */
#include "core/utf8.h"

#include <cstdio>

namespace harbor {

namespace {

bool Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The sequence length a lead byte announces, 0 for no lead byte, and the
// range its second byte must fall in (which rules out overlong forms,
// surrogates and code points past U+10FFFF).
struct Lead {
    std::size_t length;
    unsigned char low;
    unsigned char high;
};

Lead LeadOf(unsigned char b) {
    if (b < 0x80) return {1, 0, 0};
    // Takes in the continuation bytes 80..BF as well as C0 and C1, which could only begin overlong
    // forms.
    if (b < 0xC2) return {0, 0, 0};
    if (b < 0xE0) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b < 0xF0) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b < 0xF4) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

}  // namespace

CodePointAt NextCodePoint(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const Lead lead = LeadOf(b);
    if (lead.length == 1) return {b, 1, true};
    const CodePointAt bad{b, 1, false};
    // Tested before any later byte is read, so a sequence cut off by the end of the text is
    // malformed, not read past it.
    if (lead.length == 0 || i + lead.length > s.size()) return bad;
    const auto second = static_cast<unsigned char>(s[i + 1]);
    if (second < lead.low || second > lead.high) return bad;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 98 BA
    // starts as 2, becomes 0x98, then 0x263A.
    char32_t cp = b & (0x7F >> lead.length);
    for (std::size_t k = 1; k < lead.length; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if (!Continuation(c)) return bad;
        cp = (cp << 6) | (c & 0x3F);
    }
    return {cp, lead.length, true};
}

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto at = NextCodePoint(s, i);
        if (!at.valid) return false;
        i += at.length;
    }
    return true;
}

// Reads to the end even after finding a long character, since a later bad byte still makes the
// answer false. Empty and pure ASCII text give false too.
bool IsMultibyteUtf8(std::string_view s) {
    bool multi = false;
    for (std::size_t i = 0; i < s.size();) {
        const auto at = NextCodePoint(s, i);
        if (!at.valid) return false;
        multi = multi || at.length > 1;
        i += at.length;
    }
    return multi;
}

std::size_t CharacterBoundary(std::string_view s, std::size_t at) {
    std::size_t start = at;
    // A character has at most three bytes after its first, so three steps back are enough to reach
    // its lead byte.
    while (start > 0 && at - start < 3 && start < s.size() && Continuation(static_cast<unsigned char>(s[start])))
        --start;
    if (start == at || start >= s.size()) return at;
    const CodePointAt c = NextCodePoint(s, start);
    // Moves the cut only if a whole character spans it: in 61 E2 98 BA a cut at 2 backs up to 1,
    // then lands on 4.
    return c.valid && start + c.length > at ? start + c.length : at;
}

std::size_t IncompleteTailLength(std::string_view s) {
    // A cut sequence is its lead byte and fewer continuation bytes than it
    // announces, each in range.
    for (std::size_t back = 1; back <= 3 && back <= s.size(); ++back) {
        const std::size_t start = s.size() - back;
        const auto b = static_cast<unsigned char>(s[start]);
        if (Continuation(b)) continue;
        const Lead lead = LeadOf(b);
        // Covers a finished character, plain ASCII and a byte that can lead nothing. E2 98 BA
        // gives 0, while E2 98 goes on to give 2.
        if (lead.length <= back) return 0;
        if (back >= 2) {
            const auto second = static_cast<unsigned char>(s[start + 1]);
            if (second < lead.low || second > lead.high) return 0;
        }
        return back;
    }
    return 0;
}

void AppendUtf8(std::string& out, char32_t cp) {
    // Surrogates and values past U+10FFFF have no UTF-8 form, so U+FFFD is written instead and the
    // output stays well formed.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::size_t CodePointCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) i += NextCodePoint(s, i).length;
    return n;
}

// A count beyond the end gives the full size; a malformed byte counts as one character.
std::size_t Utf8PrefixBytes(std::string_view s, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < s.size(); ++n) i += NextCodePoint(s, i).length;
    return i;
}

std::string CodePointName(char32_t cp) {
    char name[16];
    // Four digits is a minimum, so U+1F600 keeps all five.
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    return name;
}

}  // namespace harbor
