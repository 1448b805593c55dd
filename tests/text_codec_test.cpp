// The codec under every shown text: UTF-8 checked strictly, the three code
// pages, per-line reading of a station's bytes, the join of a character cut
// between frames, and typed text encoded for the air.
#include <gtest/gtest.h>

#include "core/code_pages.h"
#include "core/send_text.h"
#include "core/station_text.h"
#include "core/text.h"
#include "core/utf8.h"

namespace harbor {
namespace {

TEST(Utf8, OnlyWellFormedSequencesAreValid) {
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
    };
    // Overlong forms spell a character in more bytes than it needs: C0 AF would be the slash, 2F.
    // ED A0 80 would be U+D800, the first surrogate, and F4 90 80 80 would be U+110000, one past
    // the highest code point. The cut entries are good sequences missing their last byte.
    const Case cases[] = {
        {"ascii", "abc\r\n", true},
        {"two bytes", "\xC3\xA9", true},
        {"three bytes", "\xE2\x98\xBA", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"highest", "\xF4\x8F\xBF\xBF", true},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong two", "\xC1\xBF", false},
        {"overlong three", "\xE0\x80\xAF", false},
        {"overlong four", "\xF0\x80\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"last surrogate", "\xED\xBF\xBF", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"F5 lead", "\xF5\x80\x80\x80", false},
        {"lone continuation", "\x80", false},
        {"cut two", "\xC3", false},
        {"cut three", "\xE2\x98", false},
        {"cut four", "\xF0\x9F\x98", false},
        {"bad continuation", "\xE2\x28\xA1", false},
        {"latin-1 text", "caf\xE9", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.what;
    // Plain ASCII is valid UTF-8 too, but says nothing about which encoding a station uses, so it
    // does not count as multibyte.
    EXPECT_FALSE(IsMultibyteUtf8("plain"));
    EXPECT_TRUE(IsMultibyteUtf8("caf\xC3\xA9"));
    EXPECT_EQ(NextCodePoint("\xF0\x9F\x98\x80", 0).cp, U'\U0001F600');
}

TEST(Utf8, ACutTailIsOnlyTheStartOfAWellFormedSequence) {
    struct Case {
        std::string bytes;
        std::size_t tail;
    };
    // A tail counts only if more bytes could still complete it. E2 98 waits for a third byte and
    // gives 2. E0 80 could only become an overlong form, ED A0 a surrogate and F4 90 a value past
    // U+10FFFF, so they give 0, as do C0 and F5, which start no sequence.
    const Case cases[] = {
        {"ab", 0},           {"a\xC3", 1},          {"a\xE2\x98", 2},     {"a\xF0\x9F\x98", 3},
        {"a\xE2\x98\xBA", 0}, {"a\xE0\x80", 0},     {"a\xED\xA0", 0},     {"a\xF4\x90", 0},
        {"a\xC0", 0},         {"a\x80", 0},          {"\xF0\x9F", 2},      {"a\xF5", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(IncompleteTailLength(c.bytes), c.tail) << c.bytes.size();
}

TEST(Utf8, CountsAndPrefixesAreInCharacters) {
    // Four characters of 1, 2, 3 and 4 bytes, ten in all; the first two take 1 + 2 = 3 bytes.
    const std::string s = "a\xC3\xA9\xE2\x98\xBA\xF0\x9F\x98\x80";
    EXPECT_EQ(CodePointCount(s), 4u);
    EXPECT_EQ(Utf8PrefixBytes(s, 2), 3u);
    // Asking for more characters than there are gives the whole length.
    EXPECT_EQ(Utf8PrefixBytes(s, 9), s.size());
    std::string out;
    for (char32_t cp : {U'a', U'\u00E9', U'\u263A', U'\U0001F600'}) AppendUtf8(out, cp);
    EXPECT_EQ(out, s);
    out.clear();
    // A surrogate and a value past the top each become U+FFFD, written EF BF BD.
    AppendUtf8(out, 0xD800);
    AppendUtf8(out, 0x110000);
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD") << "never written as UTF-8";
    EXPECT_EQ(CodePointName(0x263A), "U+263A");
    EXPECT_EQ(CodePointName(0x1F600), "U+1F600");
}

TEST(CodePages, TheirCharacters) {
    struct Case {
        CodePage page;
        std::string bytes;
        std::string text;
    };
    // In the last row the CP437 control bytes stay controls instead of becoming the symbols that
    // page can draw for them, so line ends survive decoding.
    const Case cases[] = {
        {CodePage::Latin1, "caf\xE9 \x80\xFF", "café \u0080ÿ"},
        {CodePage::Cp1252, "\x80\x82\x84\x85\x8A\x91\x92\x93\x94\x96\x97\x99\x9F", "€‚„…Š‘’“”–—™Ÿ"},
        // The five bytes Windows leaves undefined keep their C1 code points.
        {CodePage::Cp1252, "\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
        {CodePage::Cp437, "\xC9\xCD\xBB\r\n\xBA \xBA\r\n\xC8\xCD\xBC", "╔═╗\r\n║ ║\r\n╚═╝"},
        {CodePage::Cp437, "\xDA\xC4\xBF\xB3\xC0\xD9\xB0\xB1\xB2\xDB", "┌─┐│└┘░▒▓█"},
        {CodePage::Cp437, "\x81\x82\x84\x94\xE1\xF8\xFF", "üéäöß°\u00A0"},
        {CodePage::Cp437, "\x07\x0D\x0A", "\x07\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeCodePage(c.bytes, c.page), c.text) << c.text;
    // No byte may be refused or give broken UTF-8 on any page, since the fallback is the last
    // resort for a received line.
    for (int b = 0; b < 256; ++b)
        for (CodePage page : {CodePage::Latin1, CodePage::Cp1252, CodePage::Cp437})
            EXPECT_TRUE(IsValidUtf8(DecodeCodePage(std::string(1, static_cast<char>(b)), page))) << b;
    EXPECT_EQ(CodePageNamed("cp437"), CodePage::Cp437);
    EXPECT_EQ(CodePageNamed("iso-8859-1"), CodePage::Latin1);
    // UTF-8 is no code page here: it is tried first on each line, and the fallback is used only
    // when that fails.
    EXPECT_EQ(CodePageNamed("utf-8"), std::nullopt);
}

TEST(StationText, EachLineIsUtf8OrTheFallback) {
    struct Case {
        std::string bytes;
        CodePage fallback;
        std::string text;
    };
    // The same byte E9 reads as é or Θ depending on the fallback. A literal such as "\x9F" "e" is
    // split because a hex escape would otherwise swallow the following letter.
    const Case cases[] = {
        {"Gr\xC3\xBC\xC3\x9F" "e 73 \xE2\x98\xBA", CodePage::Latin1, "Grüße 73 ☺"},
        {"caf\xE9", CodePage::Latin1, "café"},
        {"caf\xE9", CodePage::Cp437, "cafΘ"},
        // Mixed lines each read as they were written.
        {"caf\xC3\xA9\rcaf\xE9\r\n\x93x\x94", CodePage::Cp1252, "café\rcafé\r\n“x”"},
        // One bad byte makes the line 8-bit: the UTF-8 in it shows as its bytes.
        {"caf\xC3\xA9 \xE9", CodePage::Latin1, "cafÃ© é"},
        {"\xC0\xAF", CodePage::Latin1, "À¯"},
        {"\xED\xA0\x80", CodePage::Latin1, "í\u00A0\u0080"},
        {"", CodePage::Latin1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeStationText(c.bytes, c.fallback), c.text) << c.text;
}

TEST(StationTextJoiner, ACutCharacterWaitsForTheNextFrameOrTheQuietTime) {
    StationTextJoiner j;
    // The third argument is the time in seconds. E2 opens a three-byte character, so it is held
    // back and only the text before it is returned.
    EXPECT_EQ(j.feed("73 \xE2", CodePage::Latin1, 10.0f), "73 ");
    EXPECT_TRUE(j.holding());
    // Held since 10.0 with a quiet time of 5 s, so 3 s remain at 12.0.
    EXPECT_EQ(j.deadline(12.0f), 3.0f) << "seconds from now, as other deadlines";
    // E2 98 is still one byte short, so there is nothing to show yet.
    EXPECT_EQ(j.feed("\x98", CodePage::Latin1, 11.0f), "");
    EXPECT_EQ(j.feed("\xBA!", CodePage::Latin1, 11.5f), "☺!");
    EXPECT_FALSE(j.holding());
    EXPECT_EQ(j.deadline(20.0f), std::nullopt);

    // A Latin-1 line ending in "Ã" is let go after the quiet time.
    EXPECT_EQ(j.feed("ok \xC3", CodePage::Latin1, 20.0f), "ok ");
    // Held since 20.0, so it falls due at exactly 25.0.
    EXPECT_FALSE(j.due(24.9f));
    EXPECT_TRUE(j.due(25.0f));
    // One second overdue gives 0, not a negative wait.
    EXPECT_EQ(j.deadline(26.0f), 0.0f);
    // The held C3 never became UTF-8, so it is read in the fallback page.
    EXPECT_EQ(j.flush(CodePage::Latin1), "Ã");
    // Nothing is held in a line that is 8-bit already.
    EXPECT_EQ(j.feed("\xE9t\xE9 \xC3", CodePage::Latin1, 30.0f), "été Ã");
    EXPECT_FALSE(j.holding());
    // Nor is an ended line's tail, nor a byte no sequence starts with.
    EXPECT_EQ(j.feed("a\xC3\r", CodePage::Latin1, 30.0f), "aÃ\r");
    EXPECT_EQ(j.feed("a\xC0", CodePage::Latin1, 30.0f), "aÀ");
    // The clock past midnight lets it go rather than holding it a day.
    j.feed("\xC3", CodePage::Latin1, 86399.0f);
    // Only two seconds have really passed, but a clock reading below the start time counts as due.
    EXPECT_TRUE(j.due(1.0f));
}

TEST(StationTextJoiner, AnyCutOfUtf8ReadsAsTheWhole) {
    // Holds characters of 1 to 4 bytes and two line ends, so the cuts fall inside each length and
    // on both sides of a line end.
    const std::string text = "Gr\xC3\xBC\xC3\x9F" "e\r\xF0\x9F\x98\x80 73 \xE2\x98\xBA, caf\xC3\xA9\r\n";
    // Two cut points with a <= b give three pieces, some of them empty. CP437 as the fallback
    // makes a byte released too early show up as a wrong character.
    for (std::size_t a = 0; a <= text.size(); ++a)
        for (std::size_t b = a; b <= text.size(); ++b) {
            StationTextJoiner j;
            std::string out = j.feed(text.substr(0, a), CodePage::Cp437, 1.0f);
            out += j.feed(text.substr(a, b - a), CodePage::Cp437, 1.0f);
            out += j.feed(text.substr(b), CodePage::Cp437, 1.0f);
            // The text ends with a line end, so nothing may be left waiting.
            EXPECT_FALSE(j.holding());
            EXPECT_EQ(out, text) << a << " " << b;
        }
}

TEST(SendText, Latin1RefusesWhatItCannotHoldAndUtf8SendsTheText) {
    struct Case {
        std::string text;
        SendCharset charset;
        std::string bytes;
        std::optional<char32_t> refused;
    };
    // One character that does not fit refuses the whole text: "a€" gives no bytes at all, not even
    // the a, and names U+20AC as the cause.
    const Case cases[] = {
        {"hi", SendCharset::Latin1, "hi", std::nullopt},
        {"\xC3\xA9", SendCharset::Latin1, "\xE9", std::nullopt},
        {"\xC3\xA9", SendCharset::Utf8, "\xC3\xA9", std::nullopt},
        {"a\xE2\x82\xAC", SendCharset::Latin1, "", U'\u20AC'},
        {"\xE2\x82\xAC", SendCharset::Utf8, "\xE2\x82\xAC", std::nullopt},
        {"\xE2\x98\xBA", SendCharset::Latin1, "", U'\u263A'},
        {"\xF0\x9F\x98\x80", SendCharset::Utf8, "\xF0\x9F\x98\x80", std::nullopt},
    };
    for (const auto& c : cases) {
        const SendBytes out = EncodeForSend(c.text, c.charset);
        EXPECT_EQ(out.bytes, c.bytes) << c.text;
        EXPECT_EQ(out.refused, c.refused) << c.text;
    }
    EXPECT_EQ(RefusedCharacter(0x263A), "\"☺\" (U+263A)");
    EXPECT_EQ(RefusedCharacter(0x0301), "\"\" (U+0301)") << "a combining mark is named, not drawn";
    EXPECT_EQ(DecodeSentText("caf\xE9", SendCharset::Latin1), "café");
    EXPECT_EQ(DecodeSentText("caf\xC3\xA9", SendCharset::Latin1), "cafÃ©") << "as Latin-1 wrote it";
    EXPECT_EQ(DecodeSentText("caf\xC3\xA9", SendCharset::Utf8), "café");
    EXPECT_EQ(SendCharsetNamed("utf8"), SendCharset::Utf8);
    // CP1252 can be chosen for reading but not for sending.
    EXPECT_EQ(SendCharsetNamed("cp1252"), std::nullopt);
}

TEST(QuotedValue, CutsAfterFortyCharactersNeverInsideOne) {
    // Each é is two bytes, so a limit counted in bytes would cut after 20 characters, not 40.
    std::string accents;
    for (int i = 0; i < 45; ++i) accents += "\xC3\xA9";
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += "\xC3\xA9";
    EXPECT_EQ(QuotedValue(accents), "\"" + forty + "...\"");
    EXPECT_EQ(QuotedValue(forty), "\"" + forty + "\"") << "forty characters are whole";
    // C2 85 is a single character, U+0085, and gives one ?. With DEL before it that makes the two
    // between b and c.
    EXPECT_EQ(QuotedValue("a\rb\x7F\xC2\x85" "c"), "\"a?b??c\"") << "C0, DEL and C1 as ?";
    EXPECT_EQ(QuotedValue("caf\xE9"), "\"caf?\"") << "a byte that is no UTF-8";
    EXPECT_EQ(QuotedValue("\xE2\x98\xBA"), "\"\xE2\x98\xBA\"");
}

}  // namespace
}  // namespace harbor
