// The 8-bit code pages a station's text may come in when it is not UTF-8:
// Latin-1 (one byte one character), Windows' CP1252 (curly quotes, the euro
// sign) and the IBM PC's CP437 (box drawing of old BBS screens).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace harbor {

enum class CodePage { Latin1, Cp1252, Cp437 };

char32_t CodePageChar(CodePage page, unsigned char byte);
// The bytes as UTF-8 text.
std::string DecodeCodePage(std::string_view bytes, CodePage page);
// "Latin-1", "CP1252", "CP437", any case ("Latin1" and "ISO-8859-1" too).
std::optional<CodePage> CodePageNamed(std::string_view name);
std::string_view CodePageName(CodePage page);
// ASCII letters compared without case.
bool SameNameNoCase(std::string_view a, std::string_view b);

}  // namespace harbor
