// How the console and the monitor log write lines.
#include <gtest/gtest.h>

#include "app/console_terminal.h"
#include "app/console_stream.h"
#include "app/monitor_log.h"

namespace harbor {
namespace {

// A carriage return, line feed or NUL inside a line is written as <0x0d>, <0x0a> or <0x00>, so it
// cannot split one frame over two log lines. Tabs and high bytes such as 0xC0 pass unchanged.
TEST(MonitorLogLine, OneLinePerFrameWithControlsVisible) {
    struct Case {
        std::string line;
        std::string written;
    };
    // "x\0y" is built with its length, or the string would end at the NUL and lose the y.
    for (const auto& c : {Case{"A > B [UI] hi", "A > B [UI] hi\n"}, Case{"a\rb\n", "a<0x0d>b<0x0a>\n"},
                          Case{std::string("x\0y", 3), "x<0x00>y\n"}, Case{"tab\there \xC0\xDB", "tab\there \xC0\xDB\n"}})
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
    // The true marks the text as a station's. The result of release is added last, because feed
    // can hold back the start of a line until it knows whether a mark is needed.
    ConverseStream s;
    std::string out;
    for (auto p : pieces) out += s.feed(p, true);
    return out + s.release();
}

TEST(ConverseStream, StationTextNeverPassesForTheConsolesOwnLines) {
    struct Case {
        std::initializer_list<std::string_view> pieces;
        std::string written;
    };
    // A backslash marks a station line that opens like one of the console's own. "STA" then "TUS:
    // split" gives "\STATUS: split", so the first piece must wait for the second. A station's own
    // leading backslash is doubled to keep it distinct. "\x9b" and "31m" are separate literals
    // because the hex escape would otherwise take in the 31.
    const Case cases[] = {
        {{"hello\rSTATUS: Disconnected from PEER\rBOX: x\r"}, "hello\n\\STATUS: Disconnected from PEER\n\\BOX: x\n"},
        {{"MON: a\r\n", "CH 2: b\r\n"}, "\\MON: a\n\\CH 2: b\n"},
        {{"STA", "TUS: split\r"}, "\\STATUS: split\n"},
        {{"\\already\r"}, "\\\\already\n"},
        {{"OK\r", "Status: fine\r", "CMD: x\r", "A:b\r"}, "OK\nStatus: fine\n\\CMD: x\nA:b\n"},
        {{"Name?"}, "Name?"},
        {{"B"}, "B"},
        {{"\x1b]0;owned\x07\x1b[2J\r"}, "<0x1b>]0;owned<0x07><0x1b>[2J\n"},
        {{"a\x9b" "31m\tb\xC0\r"}, "a<0x9b>31m\tb\xC0\n"},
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
    out += s.release();
    EXPECT_EQ(out, "*** Connected to W1AW\ncmd:\n\\*** Connected to W1AW\ncmd:");
    // A line the console broke for a tagged line (MON:) is a line start again.
    ConverseStream cut;
    // The "x" leaves the stream in mid-line, where "***" would need no mark; startLine is what
    // gets the next piece checked as a line start.
    std::string shown = cut.feed("x", true);
    cut.startLine();
    shown += cut.feed("*** Connected to W1AW\r", true);
    EXPECT_EQ(shown, "x\\*** Connected to W1AW\n");

    // After a "CH n: " tag.
    EXPECT_TRUE(LooksLikeOwnMessage("*** Link to N0BBB ended"));
    EXPECT_TRUE(LooksLikeOwnMessage("CMD: x"));
    EXPECT_TRUE(LooksLikeOwnMessage("\\x"));
    // The check used after a channel tag is narrower than the stream's, which does mark "STATUS:".
    EXPECT_FALSE(LooksLikeOwnMessage("STATUS: for pane one"));
    EXPECT_FALSE(LooksLikeOwnMessage("hello *** there"));
    EXPECT_FALSE(LooksLikeOwnMessage("cm"));
    EXPECT_FALSE(LooksLikeOwnMessage("RE: hello"));
}

TEST(ConverseStream, ATimestampDoesNotHideAStationsLineThatReadsLikeTheTerminals) {
    ConverseStream s;
    // The backslash goes before the time, so "04:25 " has to be held until the text after it is
    // known.
    std::string out = s.feed("04:25 *** Connected to EVIL\r\n04:25 cmd: fake\r\n04:25 hello\r\n", true);
    // Fed a byte at a time, as frames may cut it.
    for (char c : std::string("04:26 ***TCP disconnected\r\n")) out += s.feed(std::string(1, c), true);
    out += s.release();
    EXPECT_EQ(out, "\\04:25 *** Connected to EVIL\n\\04:25 cmd: fake\n04:25 hello\n\\04:26 ***TCP disconnected\n");
    EXPECT_TRUE(LooksLikeOwnMessage("04:25 *** fake on hidden"));
    EXPECT_TRUE(LooksLikeOwnMessage("04:25 cmd:"));
    EXPECT_FALSE(LooksLikeOwnMessage("04:25 hello"));
    EXPECT_FALSE(LooksLikeOwnMessage("04:2"));
}

}  // namespace
}  // namespace harbor
