/*
 * Checks what the print functions leave on the screen: where a piece of text begins, its colour
 * and size, the wording of the status and the length of the monitor. Each test builds its own
 * TestStation, calls the functions on its state and reads the result back from the window's
 * controls, so no test depends on another.
 */
#include <gtest/gtest.h>

#include "station/console/console_output.h"
#include "station/channel/panes.h"
#include "support/test_station.h"

namespace harbor {
namespace {

struct ReceivedCase {
    const char* before;
    const char* after;
};

// googletest finds this by argument type and names a failed case by its starting text.
void PrintTo(const ReceivedCase& c, std::ostream* os) { *os << '"' << c.before << '"'; }

class ReceivedText : public testing::TestWithParam<ReceivedCase> {};

// A line break is added only when the box holds text that doesn't already end in one: "cmd:" gets
// a break before "hi", an empty box and "x\r\n" do not.
TEST_P(ReceivedText, AlwaysStartsOnANewLine) {
    test::TestStation t;
    t.st.converse.setText(GetParam().before);
    PrintReceived(t.st, "hi");
    EXPECT_EQ(t.converse(), GetParam().after);
    const auto runs = t.mp.converse.runs();
    const auto& last = runs.back();
    EXPECT_EQ(last.attributes.colour, t.st.display.ConverseReceiveColor);
    EXPECT_TRUE(last.attributes.bold);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ReceivedText,
                         testing::Values(ReceivedCase{"", "hi"}, ReceivedCase{"x\r\ncmd:", "x\r\ncmd:\r\nhi"},
                                         ReceivedCase{"x\r\n", "x\r\nhi"}));

// The fourth argument names the sending station. Pieces from the same station join, "73 b" and
// "ye" giving "73 bye"; a call without it prints a line of the terminal's own, which first breaks
// off the station's unfinished line.
TEST(ReceivedTextOnChannels, AStationsLineGoesOnButTheTerminalsOwnLinesNeverJoinIt) {
    test::TestStation t;
    t.load();
    AddReceivedTextToChannel(t.st, 1, "73 b", "PEER");
    AddReceivedTextToChannel(t.st, 1, "ye", "PEER");
    AddReceivedTextToChannel(t.st, 1, "*** Disconnected from PEER\r\n");
    EXPECT_TRUE(t.converse().ends_with("73 bye\r\n*** Disconnected from PEER\r\n")) << t.converse();

    // The same in a pane that is not shown.
    AddReceivedTextToChannel(t.st, 2, "73 b", "PEER2");
    AddReceivedTextToChannel(t.st, 2, "ye", "PEER2");
    AddReceivedTextToChannel(t.st, 2, "*** Disconnected from PEER2\r\n");
    AddReceivedTextToChannel(t.st, 2, "late", "PEER2");
    AddReceivedTextToChannel(t.st, 2, "cmd:");
    SelectPane(t.st, 2);
    EXPECT_NE(t.converse().find("73 bye\r\n*** Disconnected from PEER2\r\nlate\r\ncmd:"), std::string::npos)
        << t.converse();
}

// The order matters: PrintReceived uses 12 but leaves the setting at 0, while PrintConverse also
// stores the 12.
TEST(ConsoleOutput, ZeroFontSizePrintsAtTwelve) {
    test::TestStation t;
    t.st.display.ConverseFontSize = 0;
    PrintReceived(t.st, "r");
    EXPECT_EQ(t.mp.converse.runs().back().attributes.size, 12.0f);
    EXPECT_EQ(t.st.display.ConverseFontSize, 0.0f);
    PrintConverse(t.st, "c");
    EXPECT_EQ(t.mp.converse.runs().back().attributes.size, 12.0f);
    EXPECT_EQ(t.st.display.ConverseFontSize, 12.0f);
}

// The word is found in capitals and in mixed case; "Connected to" doesn't contain it and stays as
// it is.
TEST(ConsoleOutput, StatusMentioningADisconnectReadsReady) {
    test::TestStation t;
    for (auto [text, shown] : {std::pair{"DISCONNECT now", "Ready"}, std::pair{"Disconnected", "Ready"},
                               std::pair{"Connected to N0CALL-2", "Connected to N0CALL-2"}}) {
        SetStatus(t.st, text);
        EXPECT_EQ(t.status(), shown);
    }
}

TEST(ConsoleOutput, MonitorKeepsOrderAndDropsTheOldest) {
    test::TestStation t;
    t.mp.monitor.setMaxLines(3);
    for (auto line : {"A", "B", "C", "D"}) PrintMonitor(t.st, line);
    EXPECT_EQ(t.mp.monitor.text(), "B\r\nC\r\nD\r\n");
}

}  // namespace
}  // namespace harbor
