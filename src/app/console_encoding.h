// The operator's terminal speaks the locale's encoding (LC_CTYPE); inside,
// text is UTF-8. Output that the terminal cannot show is named, never lost
// or sent as bytes it would misread; typed bytes always become characters.
#pragma once

#include <iconv.h>
#include <string>
#include <string_view>

namespace harbor {

class ConsoleEncoding {
public:
    // `codeset` as nl_langinfo(CODESET) names it ("UTF-8", "ANSI_X3.4-1968",
    // "ISO-8859-1"). One iconv does not know is taken as ASCII.
    explicit ConsoleEncoding(std::string codeset);
    ~ConsoleEncoding();
    ConsoleEncoding(const ConsoleEncoding&) = delete;
    ConsoleEncoding& operator=(const ConsoleEncoding&) = delete;

    // The locale's, once setlocale(LC_CTYPE, "") has run.
    static std::string LocaleCodeset();

    bool utf8() const { return utf8_; }
    const std::string& codeset() const { return codeset_; }
    // UTF-8 text as the terminal's bytes; a character the encoding cannot
    // hold is written "<U+263A>", a byte that is no UTF-8 "<0xNN>".
    std::string toTerminal(std::string_view utf8);
    // Typed bytes as UTF-8; where the encoding has no character, a whole
    // UTF-8 character is taken as one, any other byte as Latin-1 (an old
    // terminal's é).
    std::string fromTerminal(std::string_view bytes);

private:
    std::string codeset_;
    bool utf8_ = false;
    iconv_t out_ = reinterpret_cast<iconv_t>(-1);
    iconv_t in_ = reinterpret_cast<iconv_t>(-1);
};

}  // namespace harbor
