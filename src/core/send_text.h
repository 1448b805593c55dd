// Typed text (UTF-8 inside the terminal) as the bytes that go on the air.
// Latin-1 is one byte a character and cannot hold the rest: such a character
// is refused, never turned into "?".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace harbor {

enum class SendCharset { Latin1, Utf8 };

struct SendBytes {
    std::string bytes;
    // The first character the charset cannot hold; bytes is empty then.
    std::optional<char32_t> refused;
};

SendBytes EncodeForSend(std::string_view text, SendCharset charset);
// "Latin-1" or "UTF-8"; any case, "Latin1", "ISO-8859-1" and "UTF8" read too.
std::optional<SendCharset> SendCharsetNamed(std::string_view name);
std::string_view SendCharsetName(SendCharset charset);
// A refused character as a notice names it: "☺" (U+263A).
std::string RefusedCharacter(char32_t cp);
// Bytes we sent, read back for the monitor: as the send charset wrote them.
std::string DecodeSentText(std::string_view bytes, SendCharset charset);

}  // namespace harbor
