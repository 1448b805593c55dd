// Text and byte helpers shared by every layer. Bytes from the air and from
// files are held as they came (std::string or Bytes) and never rewritten;
// text shown to a person is UTF-8, decoded where it is shown (station_text.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace harbor {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline constexpr std::string_view kCrLf = "\r\n";

inline std::string ToText(ByteView bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The bytes of a text, not copied.
inline ByteView AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string_view AsText(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline Bytes ToBytes(std::string_view text) {
    return Bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                 reinterpret_cast<const std::uint8_t*>(text.data()) + text.size());
}

std::string Trim(std::string_view text);
std::string Upper(std::string_view text);
// Trimmed and upper-cased: the form in which callsigns are compared.
std::string Canon(std::string_view text);
bool SameCall(std::string_view a, std::string_view b);
// Everything before the first "-", trimmed and upper-cased.
std::string BaseCall(std::string_view call);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// Position of needle in text ignoring ASCII case, or npos.
std::size_t FindNoCase(std::string_view text, std::string_view needle);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
// Received text as the converse pane shows it: every CR becomes CR LF, then
// each CR LF CR LF collapses to CR LF in one left-to-right pass.
std::string ReceivedTextForDisplay(ByteView info);
// A typed or stored value (UTF-8) inside a message: quoted, control
// characters (C0, DEL, C1) and bytes that are no UTF-8 as "?", and cut after
// 40 characters, so garbage cannot flood or break the line.
std::string QuotedValue(std::string_view value);
// Hexadecimal in upper case without leading zeros ("1", "A1").
std::string HexNoPad(unsigned value);

// Text (one character a byte) as the UTF-8 bytes a file name on this system
// holds, and back; back gives nothing for bytes that are not UTF-8 of
// characters up to U+00FF.
std::string Latin1ToUtf8(std::string_view text);
std::optional<std::string> Utf8ToLatin1(std::string_view bytes);

}  // namespace harbor
