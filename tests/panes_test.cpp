// Converse panes: each keeps its text, colours, bold and half-typed line;
// text for a hidden pane never touches the box that is shown.
#include <gtest/gtest.h>

#include "core/utf8.h"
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

// A hidden pane is bounded in bytes too: a station whose lines are long, or
// whose text never breaks a line, cannot grow it without end.
TEST(PaneDocument, PastItsSizeTheNewestHalfStaysFromALineStartAndTheTypedLineWithIt) {
    struct Case {
        const char* what;
        std::string piece;   // a station's text, again and again
        bool typing;         // the operator has a line half typed
    };
    const Case cases[] = {
        {"text that never breaks a line", std::string(1000, 'x'), false},
        {"long lines above a half-typed line", std::string(2998, 'y') + "\r\n", true},
    };
    const TextAttributes station{1, 12.0f, false}, typed{2, 12.0f, true};
    constexpr std::size_t kBound = 16 * 1024 * 1024;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PaneDocument doc;
        if (c.typing) {
            doc.append("half typed", typed);
            doc.inputLength = 10;
        }
        std::string last;
        // A sixteenth past the bound: half went once.
        for (std::size_t appended = 0, i = 0; appended < kBound + kBound / 16; ++i) {
            last = "#" + std::to_string(i) + c.piece;
            if (c.typing) doc.insertAboveInput(last, station);
            else doc.append(last, station);
            appended += last.size();
        }
        const std::string kept = doc.text();
        EXPECT_LE(kept.size(), kBound / 2 + kBound / 16 + 8192);
        EXPECT_GE(kept.size(), kBound / 2);
        EXPECT_NE(kept.find(last), std::string::npos) << "the newest text stays";
        if (c.typing) {
            EXPECT_TRUE(kept.ends_with("half typed")) << "the typed line stays";
            EXPECT_EQ(kept.rfind("#", 0), 0u) << "it starts a line: " << kept.substr(0, 20);
        }
    }
}

// Text that never breaks a line is cut where the bound falls, but between
// characters: the half of one would show as a replacement mark.
TEST(PaneDocument, ABoundInBytesNeverCutsACharacter) {
    const TextAttributes a{1, 12.0f, false};
    for (const std::string ch : {"\xC3\xA9", "\xE2\x98\xBA", "\xF0\x9F\x98\x80"}) {
        for (std::size_t bound = 20; bound < 26; ++bound) {
            PaneDocument doc(100, bound);
            std::string text = "x";
            while (text.size() <= bound) text += ch;
            doc.append(text, a);
            EXPECT_TRUE(IsValidUtf8(doc.text())) << test::Hex(ToBytes(doc.text()));
            EXPECT_EQ(doc.size(), doc.text().size());
        }
    }
}

TEST(PaneDocument, ABoundInBytesCutsAtALineStartAndCountsOnlyWhatIsKept) {
    const TextAttributes a{1, 12.0f, false}, b{2, 12.0f, true};
    PaneDocument cut(10, 20);
    cut.append("one\r\ntwo\r\n", a);
    cut.append("three\r\nfour\r\n", b);   // 23 bytes: down to half, from the next line start
    EXPECT_EQ(cut.text(), "four\r\n");
    EXPECT_EQ(cut.runs().size(), 1u);

    PaneDocument lines(2, 20);
    lines.append("one\r\ntwo\r\nthree\r\n", a);   // the lines dropped are no longer counted
    lines.append("0123456789", a);
    EXPECT_EQ(lines.text(), "three\r\n0123456789");
}

}  // namespace
}  // namespace harbor
