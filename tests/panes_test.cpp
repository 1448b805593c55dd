// Converse panes: each keeps its text, colours, bold and half-typed line;
// text for a hidden pane never touches the box that is shown.
#include <gtest/gtest.h>

#include "panes/pane_document.h"
#include "station/console/keyboard.h"
#include "station/channel/panes.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::IFrame;
using test::UFrame;

// Switches panes on a connected station, then tests PaneDocument's line limit by itself. SetUp
// lets PEER's SABM bring up a link and discards the answer, so a later takeSent holds only what
// the test caused. The link's text belongs to pane 1, and the converse box shows the pane that
// SelectPane chose last.
class Panes : public testing::Test {
protected:
    void SetUp() override {
        t.load();
        t.openTcp("N0CALL");
        t.receive(UFrame("N0CALL", "PEER", 0x3F, true));
        t.takeSent();
    }
    test::TestStation t;
};

TEST_F(Panes, SwitchingAwayAndBackKeepsTextAttributesAndTheTypedLine) {
    t.receive(IFrame("N0CALL", "PEER", 0, 0, "hello there\r"));
    t.takeSent();
    t.mp.converse.moveCaretToEnd();
    t.typeOnly("half a li");
    const auto before = t.mp.converse.runs();
    SelectPane(t.st, 3);
    EXPECT_EQ(t.converse(), "cmd:");
    SelectPane(t.st, 0);
    SelectPane(t.st, 1);
    const auto after = t.mp.converse.runs();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].text, before[i].text);
        EXPECT_EQ(after[i].attributes, before[i].attributes) << i;
    }
    t.typeOnly("ne");
    int enter = kKeyEnter;
    ConverseKeyPress(t.st, enter);
    auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    // The text starts at byte 16, after two 7-byte addresses, the control byte and the PID. What
    // was typed before and after the switches must leave as one line.
    EXPECT_EQ(std::string(sent[0].begin() + 16, sent[0].end()), "half a line\r");
}

TEST_F(Panes, TextForAHiddenPaneLeavesTheShownBoxAlone) {
    SelectPane(t.st, 2);
    t.typeOnly("typing");
    int inserts = 0;
    t.mp.converse.onInsert = [&](std::string_view) { ++inserts; };
    t.receive(IFrame("N0CALL", "PEER", 0, 0, "for pane one\r"));
    EXPECT_EQ(inserts, 0);
    EXPECT_EQ(t.converse(), "cmd:typing");
    // The hook holds a reference to the local counter, and the station outlives this test body, so
    // it is taken off here.
    t.mp.converse.onInsert = nullptr;
    SelectPane(t.st, 1);
    const auto runs = t.mp.converse.runs();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().text, "for pane one\r\n");
    EXPECT_EQ(runs.back().attributes.colour, t.st.display.ConverseReceiveColor);
    EXPECT_TRUE(runs.back().attributes.bold);
}

TEST(PaneDocument, KeepsOnlyTheNewestLines) {
    PaneDocument doc(3);
    const TextAttributes a{1, 12.0f, false}, b{2, 12.0f, true};
    doc.append("one\r\ntwo\r\n", a);
    doc.append("three\r\nfour", b);
    doc.append("\r\nfive\r\n", b);
    // The empty line after the last break counts towards the limit of 3, so only "four" and "five"
    // stay beside it. They came from separate appends with equal attributes and form one run.
    EXPECT_EQ(doc.text(), "four\r\nfive\r\n");
    const auto runs = doc.runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].attributes, b);
}

}  // namespace
}  // namespace harbor
