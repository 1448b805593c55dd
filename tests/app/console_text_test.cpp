// How the console and the monitor log write lines.
#include <gtest/gtest.h>

#include "app/console_terminal.h"
#include "app/console_stream.h"
#include "app/monitor_log.h"
#include "core/utf8.h"

namespace harbor {
namespace {

TEST(MonitorLogLine, OneLinePerFrameWithControlsVisible) {
    struct Case {
        std::string line;
        std::string written;
    };
    for (const auto& c : {Case{"A > B [UI] hi", "A > B [UI] hi\n"}, Case{"a\rb\n", "a<0x0d>b<0x0a>\n"},
                          Case{std::string("x\0y", 3), "x<0x00>y\n"}, Case{"tab\there \xC0\xDB", "tab\there <0xc0><0xdb>\n"},
                          Case{"caf\xC3\xA9 \xE2\x98\xBA \xC2\x9B" "2J\x7F", "caf\xC3\xA9 \xE2\x98\xBA <0x9b>2J<0x7f>\n"}})
        EXPECT_EQ(MonitorLogLine(c.line), c.written);
}

TEST(ConsoleText, LineEndsBecomeNewlines) {
    EXPECT_EQ(ConsoleText("a\r\nb"), "a\nb");
    EXPECT_EQ(ConsoleText("a\rb\r"), "a\nb\n");
    EXPECT_EQ(ConsoleText("\r\n\r\ncmd:"), "\n\ncmd:");
    EXPECT_EQ(ConsoleText("\xC0\xDB"), "\xC0\xDB");
}

}  // namespace
}  // namespace harbor

namespace harbor {
namespace {

// Text as a station might send it, in the pieces it arrives in.
std::string Stream(std::initializer_list<std::string_view> pieces) {
    ConverseStream s;
    std::string out;
    for (auto p : pieces) out += s.feed(p, true);
    return out + s.endLine();
}

TEST(ConverseStream, StationTextNeverPassesForTheConsolesOwnLines) {
    struct Case {
        std::initializer_list<std::string_view> pieces;
        std::string written;
    };
    const Case cases[] = {
        {{"hello\rSTATUS: Disconnected from PEER\rBOX: x\r"}, "hello\n\\STATUS: Disconnected from PEER\n\\BOX: x\n"},
        {{"MON: a\r\n", "CH 2: b\r\n"}, "\\MON: a\n\\CH 2: b\n"},
        {{"STA", "TUS: split\r"}, "\\STATUS: split\n"},
        {{"\\already\r"}, "\\\\already\n"},
        {{"OK\r", "Status: fine\r", "CMD: x\r", "A:b\r"}, "OK\nStatus: fine\n\\CMD: x\nA:b\n"},
        {{"Name?"}, "Name?"},
        {{"B"}, "B"},
        {{"\x1b]0;owned\x07\x1b[2J\r"}, "<0x1b>]0;owned<0x07><0x1b>[2J\n"},
        {{"a\x9b" "31m\tb\xC0\r"}, "a<0x9b>31m\tb<0xc0>\n"},
        {{"a\r", "\nb"}, "a\nb"},
        // The terminal's own messages and prompt.
        {{"*** Disconnected from N0BBB\r"}, "\\*** Disconnected from N0BBB\n"},
        {{"cm", "d: x\r", "Cmd:\r", "cm\r", "cmdx\r"}, "\\cmd: x\n\\Cmd:\ncm\ncmdx\n"},
        {{"a *** b\r"}, "a *** b\n"},
        // An invisible character in front (a UTF-8 BOM) hides nothing.
        {{"\xEF\xBB\xBF*** Disconnected\r"}, "\\\xEF\xBB\xBF*** Disconnected\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Stream(c.pieces), c.written);
}

TEST(ConverseStream, TheTerminalsOwnLinesAndAStationsAreToldApart) {
    ConverseStream s;
    std::string out = s.feed("*** Connected to W1AW\r\ncmd:", false);
    out += s.feed("\r\n*** Connected to W1AW\r\n", true);
    out += s.feed("cmd:", false);
    out += s.endLine();
    EXPECT_EQ(out, "*** Connected to W1AW\ncmd:\n\\*** Connected to W1AW\ncmd:");
    // A line the console broke for a tagged line (MON:) is a line start again.
    ConverseStream cut;
    std::string shown = cut.feed("x", true);
    cut.startLine();
    shown += cut.feed("*** Connected to W1AW\r", true);
    EXPECT_EQ(shown, "x\\*** Connected to W1AW\n");

    // After a "CH n: " tag.
    EXPECT_TRUE(LooksLikeOwnMessage("*** Link to N0BBB ended"));
    EXPECT_TRUE(LooksLikeOwnMessage("CMD: x"));
    EXPECT_TRUE(LooksLikeOwnMessage("\\x"));
    EXPECT_FALSE(LooksLikeOwnMessage("STATUS: for pane one"));
    EXPECT_FALSE(LooksLikeOwnMessage("hello *** there"));
    EXPECT_FALSE(LooksLikeOwnMessage("cm"));
    EXPECT_FALSE(LooksLikeOwnMessage("RE: hello"));
}

TEST(ConverseStream, ATimestampDoesNotHideAStationsLineThatReadsLikeTheTerminals) {
    ConverseStream s;
    std::string out = s.feed("04:25 *** Connected to EVIL\r\n04:25 cmd: fake\r\n04:25 hello\r\n", true);
    // Fed a byte at a time, as frames may cut it.
    for (char c : std::string("04:26 ***TCP disconnected\r\n")) out += s.feed(std::string(1, c), true);
    out += s.endLine();
    EXPECT_EQ(out, "\\04:25 *** Connected to EVIL\n\\04:25 cmd: fake\n04:25 hello\n\\04:26 ***TCP disconnected\n");
    EXPECT_TRUE(LooksLikeOwnMessage("04:25 *** fake on hidden"));
    EXPECT_TRUE(LooksLikeOwnMessage("04:25 cmd:"));
    EXPECT_FALSE(LooksLikeOwnMessage("04:25 hello"));
    EXPECT_FALSE(LooksLikeOwnMessage("04:2"));
}

}  // namespace
}  // namespace harbor

namespace harbor {
namespace {

// One step of what reaches the console: a station's text, the terminal's own,
// or a flush after an input.
struct Step {
    enum Kind { Station, Own, Flush } kind;
    std::string_view text = {};
};

std::string Written(std::initializer_list<Step> steps) {
    ConverseStream s;
    std::string out;
    for (const auto& step : steps) {
        if (step.kind == Step::Flush) out += s.releaseOwn();
        else out += s.feed(step.text, step.kind == Step::Station);
    }
    return out;
}

TEST(ConverseStream, AStationsLineIsJudgedWholeHoweverItIsCutAndFlushed) {
    using enum Step::Kind;
    struct Case {
        std::initializer_list<Step> steps;
        std::string written;
    };
    const Case cases[] = {
        // A flush after each frame lets nothing go that could still become a tag.
        {{{Station, "STATUS"}, {Flush}, {Station, ": Ready\r"}}, "\\STATUS: Ready\n"},
        {{{Station, "CH 2"}, {Flush}, {Station, ": hidden\r"}}, "\\CH 2: hidden\n"},
        {{{Station, "cm"}, {Flush}, {Station, "d:"}, {Flush}}, "\\cmd:"},
        {{{Station, "12:3"}, {Flush}, {Station, "4 *** Disconnected from X\r"}}, "\\12:34 *** Disconnected from X\n"},
        // Once it cannot, it comes at once, unmarked.
        {{{Station, "HELLO"}, {Flush}, {Station, " w"}}, "HELLO w"},
        {{{Station, "12:3"}, {Flush}, {Station, "4 hi"}}, "12:34 hi"},
        // The console's longest tag word.
        {{{Station, "TIMESTAMPS: on\r"}}, "\\TIMESTAMPS: on\n"},
        // A whole line that is a tag with nothing after it.
        {{{Station, "STATUS:\r"}, {Station, "STATUS\r"}}, "\\STATUS:\nSTATUS\n"},
        // The terminal's own line ends a station's held start: judged whole.
        {{{Station, "BOX"}, {Own, "\r\n*** Disconnected from X\r\n"}}, "BOX\n*** Disconnected from X\n"},
        {{{Station, "BOX:"}, {Own, "\r\n"}}, "\\BOX:\n"},
        // Or goes on with it: marked if it could still be a tag.
        {{{Station, "CH 2"}, {Own, "x"}}, "\\CH 2x"},
        {{{Station, "hi"}, {Own, "x"}}, "hix"},
    };
    for (const auto& c : cases) EXPECT_EQ(Written(c.steps), c.written);

    // The end of the console: a held start is written, judged as its whole line.
    ConverseStream end;
    EXPECT_EQ(end.feed("cm", true), "");
    EXPECT_EQ(end.releaseOwn(), "");
    EXPECT_EQ(end.endLine(), "cm");
    EXPECT_EQ(end.feed("\rCH 2:", true), "\n");
    EXPECT_EQ(end.endLine(), "\\CH 2:");
    // A pane no longer shown takes its held start with it.
    ConverseStream moved;
    EXPECT_EQ(moved.feed("STA", true), "");
    EXPECT_EQ(moved.takeReceivedStart(), "STA");
    EXPECT_EQ(moved.feed("hi\r", true), "hi\n");
}

TEST(ConverseStream, NoEmptyLinesUnderTheTerminalsNoticesOrForTheOperatorsLine) {
    using enum Step::Kind;
    struct Case {
        std::initializer_list<Step> steps;
        std::string written;
    };
    const Case cases[] = {
        // The notice's CR LF, then the prompt's.
        {{{Own, "*** Not connected\r\n"}, {Own, "\r\ncmd:"}}, "*** Not connected\ncmd:"},
        {{{Own, "\r\n*** YAPP transfer complete ***\r\n\r\n\r\ncmd:"}}, "\n*** YAPP transfer complete ***\ncmd:"},
        // Other empty lines stay: a station's, and the terminal's own elsewhere.
        {{{Own, "*** Connected to X\r\n"}, {Station, "\r\nhi\r\n\r\n"}}, "*** Connected to X\n\nhi\n\n"},
        {{{Own, "Message 1\r\n\r\nbody\r\n"}}, "Message 1\n\nbody\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Written(c.steps), c.written);

    // The operator's typed line ended at a line start: its break is not one more.
    ConverseStream typed;
    typed.skipLineBreak(true);
    std::string out = typed.feed("\r\n*** Not connected\r\n", false);
    typed.skipLineBreak(false);
    out += typed.feed("\r\n", true);
    EXPECT_EQ(out, "*** Not connected\n\n");
    // A line the console broke for a tagged line: the pane's break was written.
    ConverseStream broken;
    out = broken.feed("Name? ", true);
    broken.startLine();
    out += broken.feed("\r\nJohn\r\n", true);
    EXPECT_EQ(out, "Name? John\n");
}

}  // namespace
}  // namespace harbor

namespace harbor {
namespace {

TEST(AppendVisible, CharactersAsTheyAreControlsAndStrayBytesNamed) {
    struct Case {
        std::string_view text;
        std::string shown;
    };
    const Case cases[] = {
        {"Gr\xC3\xBC\xC3\x9F" "e, caf\xC3\xA9, 73 \xE2\x98\xBA\t!", "Gr\xC3\xBC\xC3\x9F" "e, caf\xC3\xA9, 73 \xE2\x98\xBA\t!"},
        // C0, DEL and C1 by their code point, whatever their bytes.
        {"\x1b[2J\x07\x7F", "<0x1b>[2J<0x07><0x7f>"},
        {"\xC2\x80\xC2\x85\xC2\x9B" "31m\xC2\x9F\xC2\xA0", "<0x80><0x85><0x9b>31m<0x9f>\xC2\xA0"},
        // Bytes that are no UTF-8 (never raw): lone, cut, overlong.
        {"caf\xE9", "caf<0xe9>"},
        {"\xE2\x98", "<0xe2><0x98>"},
        {"\xC0\xAF\xFF", "<0xc0><0xaf><0xff>"},
        {"\xEF\xBB\xBF", "\xEF\xBB\xBF"},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendVisible(out, c.text);
        EXPECT_EQ(out, c.shown) << c.text;
    }
    std::string lines;
    AppendVisible(lines, "a\nb\r", true);
    EXPECT_EQ(lines, "a\nb<0x0d>");
}

TEST(ConverseStream, UnicodeTextKeepsTheLineStartRulesAndIsNeverWrittenInHalves) {
    struct Case {
        std::initializer_list<std::string_view> pieces;
        std::string written;
    };
    const Case cases[] = {
        {{"Gr\xC3\xBC\xC3\x9F" "e, caf\xC3\xA9, 73 \xE2\x98\xBA\r"}, "Gr\xC3\xBC\xC3\x9F" "e, caf\xC3\xA9, 73 \xE2\x98\xBA\n"},
        // A character above ASCII first: marked, and written whole.
        {{"\xC3\xA9t\xC3\xA9\r", "\xE2\x98\xBA hi\r"}, "\\\xC3\xA9t\xC3\xA9\n\\\xE2\x98\xBA hi\n"},
        {{"\xC3", "\xA9t\xC3\xA9\r"}, "\\\xC3\xA9t\xC3\xA9\n"},
        {{"\xE2\x80\x8B*** Disconnected\r"}, "\\\xE2\x80\x8B*** Disconnected\n"},
        {{"04:25 \xC3\xA9\r"}, "\\04:25 \xC3\xA9\n"},
        // A held start whose next character comes cut in two frames.
        {{"STATUS\xE2\x98", "\xBA: x\r"}, "STATUS\xE2\x98\xBA: x\n"},
        {{"STATUS", "\xC2", "\xA0: x\r"}, "STATUS\xC2\xA0: x\n"},
        // C1 controls as UTF-8: named, never sent to the terminal.
        {{"a\xC2\x9B" "2Jb\xC2\x85\r"}, "a<0x9b>2Jb<0x85>\n"},
        {{"\xC2\x9B" "2J\r"}, "\\<0x9b>2J\n"},
        // A cut character that is never completed is named, not lost.
        {{"caf\xC3"}, "caf<0xc3>"},
        {{"caf\xC3", "x\r"}, "caf<0xc3>x\n"},
    };
    for (const auto& c : cases) {
        ConverseStream s;
        std::string out;
        for (auto p : c.pieces) {
            const std::string piece = s.feed(p, true);
            EXPECT_TRUE(IsValidUtf8(piece)) << piece;
            out += piece;
        }
        out += s.endLine();
        EXPECT_EQ(out, c.written);
    }
    // The terminal's own text goes on after a station's cut character: the
    // half is named, it does not join the terminal's text.
    ConverseStream mixed;
    std::string out = mixed.feed("ab\xC3", true);
    out += mixed.feed("\xA9\r\n", false);
    EXPECT_EQ(out, "ab<0xc3><0xa9>\n");
    ConverseStream held;
    out = held.feed("ST\xC3", true);
    out += held.feed("x", false);
    EXPECT_EQ(out, "\\ST<0xc3>x");
    // A pane no longer shown takes its cut character with its held start.
    ConverseStream moved;
    EXPECT_EQ(moved.feed("STA\xC3", true), "");
    EXPECT_EQ(moved.takeReceivedStart(), "STA\xC3");
}

}  // namespace
}  // namespace harbor
