// UTF-8 as text shown to a person is held inside the terminal: checked,
// walked a character at a time and written. Bytes from the air or from files
// are never assumed to be UTF-8; they are decoded (station_text.h) first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace harbor {

struct CodePointAt {
    char32_t cp = 0;
    std::size_t length = 1;
    // False for a byte that starts no well-formed sequence (cp is the byte).
    bool valid = true;
};

// The character starting at byte i (i < s.size()). Overlong forms,
// surrogates and code points past U+10FFFF are not well formed.
CodePointAt NextCodePoint(std::string_view s, std::size_t i);
bool IsValidUtf8(std::string_view s);
// A byte inside a character, after its first.
inline bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
// Valid, with at least one character of more than one byte.
bool IsMultibyteUtf8(std::string_view s);
// The bytes at the end that begin a well-formed sequence cut short (0..3):
// what may be completed by the next piece.
std::size_t IncompleteTailLength(std::string_view s);
void AppendUtf8(std::string& out, char32_t cp);
std::size_t CodePointCount(std::string_view s);
// Where a cut at `at` (<= s.size()) may fall without splitting a character:
// `at`, or the start of the next character when `at` is inside one. Bytes
// that are no UTF-8 are cut where they fall.
std::size_t CharacterBoundary(std::string_view s, std::size_t at);
// The bytes of the first `count` characters.
std::size_t Utf8PrefixBytes(std::string_view s, std::size_t count);
// "U+263A".
std::string CodePointName(char32_t cp);

}  // namespace harbor
