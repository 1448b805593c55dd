// The console's text in the terminal's encoding, both ways.
#include <gtest/gtest.h>

#include "app/console_encoding.h"

namespace harbor {
namespace {

constexpr std::string_view kMixed = "caf\xC3\xA9 \xE2\x82\xAC \xE2\x98\xBA <0x1b>";

TEST(ConsoleEncoding, WritesWhatTheTerminalCanShowAndNamesTheRest) {
    struct Case {
        const char* codeset;
        std::string written;
    };
    const Case cases[] = {
        {"UTF-8", std::string(kMixed)},
        {"utf8", std::string(kMixed)},
        {"ANSI_X3.4-1968", "caf<U+00E9> <U+20AC> <U+263A> <0x1b>"},
        {"ISO-8859-1", "caf\xE9 <U+20AC> <U+263A> <0x1b>"},
        {"CP1252", "caf\xE9 \x80 <U+263A> <0x1b>"},
        {"NO-SUCH-CODESET", "caf<U+00E9> <U+20AC> <U+263A> <0x1b>"},
    };
    for (const auto& c : cases) {
        ConsoleEncoding e(c.codeset);
        EXPECT_EQ(e.toTerminal(kMixed), c.written) << c.codeset;
        // A byte that is no UTF-8 never goes out raw.
        EXPECT_EQ(e.toTerminal("a\xE9z"), "a<0xe9>z") << c.codeset;
    }
}

TEST(ConsoleEncoding, TypedBytesBecomeCharactersWhateverTheTerminalSends) {
    struct Case {
        const char* codeset;
        std::string typed;
        std::string text;
    };
    const Case cases[] = {
        {"UTF-8", "caf\xC3\xA9 \xE2\x98\xBA", "caf\xC3\xA9 \xE2\x98\xBA"},
        // An old terminal's Latin-1 é in a UTF-8 locale.
        {"UTF-8", "caf\xE9 \xE2\x98", "caf\xC3\xA9 \xC3\xA2\xC2\x98"},
        {"ISO-8859-1", "caf\xE9", "caf\xC3\xA9"},
        {"CP1252", "\x80 \x93x\x94", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
        {"ANSI_X3.4-1968", "caf\xE9 ok", "caf\xC3\xA9 ok"},
        // A UTF-8 terminal in a locale never set: its characters are whole.
        {"ANSI_X3.4-1968", "caf\xC3\xA9 \xE2\x98\xBA \xE9\xE2\x98", "caf\xC3\xA9 \xE2\x98\xBA \xC3\xA9\xC3\xA2\xC2\x98"},
        {"NO-SUCH-CODESET", "caf\xC3\xA9", "caf\xC3\xA9"},
        // Where the encoding has a character for each byte, the bytes are its.
        {"ISO-8859-1", "caf\xC3\xA9", "caf\xC3\x83\xC2\xA9"},
        {"NO-SUCH-CODESET", "caf\xE9 ok", "caf\xC3\xA9 ok"},
    };
    for (const auto& c : cases) {
        ConsoleEncoding e(c.codeset);
        EXPECT_EQ(e.fromTerminal(c.typed), c.text) << c.codeset << " " << c.typed;
    }
}

}  // namespace
}  // namespace harbor
