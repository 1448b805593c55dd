// Connect scripts from the address book: a hop through a node to a BBS on a
// simulated pair of stations, waits that run out, links that end midway, and
// the connect's own refusals.
#include <gtest/gtest.h>

#include "station/channel/links.h"
#include "station/channel/panes.h"
#include "station/console/keyboard.h"
#include "station/tools/address_book_script.h"
#include "support/test_files.h"
#include "support/test_station.h"
#include "support/text_checks.h"

namespace harbor {
namespace {

using test::Has;

void WriteBook(test::TestStation& t, const std::string& text) { test::Write(AddressBookPath(t.st), text); }

// The search resumes one character after each hit, so overlapping hits count too: "aa" in "aaa"
// gives 2.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// N0AAA's operator uses the book; MB7NOD plays a node whose program answers
// a connect command once it arrives.
class NodeHop : public testing::Test {
protected:
    void SetUp() override {
        // The last step but one is a wait for "connected TO" with a limit of 20 seconds. The
        // node's reply has "Connected to", so the script gets past it only if case is ignored.
        WriteBook(p.a, "# the BBS behind the node\n"
                       "BBS = MB7NOD CHANNEL 2\n"
                       "    send C GB7BBS\n"
                       "    wait connected TO 20\n"
                       "    send LM\n");
    }
    // Runs the pair; the node answers the connect command when `answers`.
    void run(float seconds) {
        // Half-second steps let the node reply soon after the command shows in its pane. `answers`
        // is read at each step and `answered` lasts across calls, so a test can hold the reply
        // back, release it in a later run, and still get it typed just once.
        for (float t = 0; t < seconds; t += 0.5f) {
            p.run(0.5f);
            if (answers && !answered && Has(PaneText(p.b, 1), "C GB7BBS")) {
                answered = true;
                // Typed text goes to the selected pane, so the node's link has to be selected
                // first.
                SelectPane(p.b.st, 1);
                p.b.type("*** Connected to GB7BBS");
            }
        }
    }
    test::StationPair p{"N0AAA", "MB7NOD", 0.0, 1, 0.1f};
    bool answers = true;
    bool answered = false;
};

TEST_F(NodeHop, ConnectsWaitsAndSendsInOrder) {
    // Holding the reply back keeps the script at its wait, which shows that LM is not sent just
    // because the link is up.
    answers = false;
    // The entry is written BBS, so this also finds it in another case. The result is the channel
    // used, 2 from the book's CHANNEL 2.
    EXPECT_EQ(ConnectBookEntry(p.a.st, "bbs"), 2);
    EXPECT_EQ(p.a.st.panes.ActiveChannel, 2);
    run(10.0f);
    ASSERT_TRUE(p.a.linkUp(2));
    EXPECT_TRUE(Has(PaneText(p.b, 1), "C GB7BBS\r")) << PaneText(p.b, 1);
    EXPECT_FALSE(Has(PaneText(p.b, 1), "LM")) << "LM waits for the node's answer";

    // The command is already in the node's pane, so the reply is typed in the first half second of
    // the next run.
    answers = true;
    run(5.0f);
    const std::string node = PaneText(p.b, 1);
    ASSERT_TRUE(Has(node, "LM\r")) << node;
    EXPECT_LT(node.find("C GB7BBS"), node.find("LM"));
    const std::string pane = PaneText(p.a, 2);
    EXPECT_TRUE(Has(pane, "*** Connecting to MB7NOD (BBS)...")) << pane;
    EXPECT_TRUE(Has(pane, "*** BBS: script done")) << pane;
    EXPECT_EQ(BookScriptOn(p.a.st, 2), "");
    // Sent as typed lines: once each.
    EXPECT_EQ(Count(node, "LM"), 1u);
}

TEST_F(NodeHop, AWaitThatRunsOutStopsTheScriptAndKeepsTheLink) {
    answers = false;
    ConnectBookEntry(p.a.st, "BBS");
    // 15 s is less than the wait's 20 s, so the script must still be running here. The next 10 s
    // bring the total to 25, which leaves up to 5 s for the link to come up and the command to go
    // out before the wait starts.
    run(15.0f);
    EXPECT_EQ(BookScriptOn(p.a.st, 2), "BBS");
    EXPECT_FALSE(Has(PaneText(p.a, 2), "the script stops"));
    run(10.0f);
    const std::string pane = PaneText(p.a, 2);
    EXPECT_TRUE(Has(pane, "*** BBS: no \"connected TO\" within 20 s: the script stops")) << pane;
    EXPECT_EQ(BookScriptOn(p.a.st, 2), "");
    // The operator takes over on the link that is still up; an answer now sends nothing.
    EXPECT_TRUE(p.a.linkUp(2));
    // The node still has the command in its pane, so it now types the very words the wait was for,
    // only too late.
    answers = true;
    run(5.0f);
    EXPECT_FALSE(Has(PaneText(p.b, 1), "LM"));
    EXPECT_EQ(Count(PaneText(p.a, 2), "the script stops"), 1u);
}

TEST_F(NodeHop, TheLinkEndingMidwayStopsTheScript) {
    answers = false;
    ConnectBookEntry(p.a.st, "BBS");
    run(5.0f);
    ASSERT_TRUE(p.a.linkUp(2));
    // The far side ends the link about 5 s in, well inside the 20 s wait, so the reason reported
    // must be the link and not the time.
    DisconnectChannel(p.b.st, 1);
    run(5.0f);
    const std::string pane = PaneText(p.a, 2);
    EXPECT_TRUE(Has(pane, "*** BBS: the link ended: the script stops")) << pane;
    EXPECT_EQ(BookScriptOn(p.a.st, 2), "");
    // A new link on the channel is the operator's own.
    SelectPane(p.a.st, 2);
    p.a.type("C MB7NOD");
    run(5.0f);
    ASSERT_TRUE(p.a.linkUp(2));
    SelectPane(p.b.st, 1);
    // These words would satisfy the old wait; if the stopped script were still tied to channel 2,
    // LM would follow.
    p.b.type("Connected to GB7BBS");
    run(5.0f);
    EXPECT_FALSE(Has(PaneText(p.b, 1), "LM"));
}

TEST_F(NodeHop, NoAnswerToTheConnectStopsTheScript) {
    // Replaces the book from SetUp. No station of the pair is G9XYZ, so the connect goes
    // unanswered, and without a CHANNEL the entry takes the first free one, hence pane 1 below.
    WriteBook(p.a, "FAR = G9XYZ\n  send hello\n");
    ConnectBookEntry(p.a.st, "FAR");
    run(60.0f);
    const std::string pane = PaneText(p.a, 1);
    EXPECT_TRUE(Has(pane, "*** FAR: no link: the script stops")) << pane;
    EXPECT_TRUE(Has(pane, "*** No response from G9XYZ")) << pane;
}

// One station fed by hand: the words may arrive cut over frames, and text
// after them counts for the next wait.
class ScriptByHand : public testing::Test {
protected:
    void SetUp() override {
        t.load();
        t.openTcp("N0CALL");
        // Drops what opening the port sent, so that later checks see only the test's own traffic.
        t.takeSent();
    }
    // Brings the link up by feeding PEER's answer by hand; the half second after it lets the
    // script take its first steps. A failed ASSERT leaves only this helper, not the test that
    // called it.
    void connect(const std::string& book, const std::string& name) {
        WriteBook(t, book);
        ASSERT_EQ(ConnectBookEntry(t.st, name), 1);
        t.receive(test::UFrame("N0CALL", "PEER", 0x73, false));
        t.run(0.5f);
    }
    std::string sentText() {
        std::string text;
        for (const auto& f : t.takeSent())
            if (f.size() > 16 && (f[14] & 1) == 0) text += std::string(f.begin() + 16, f.end());
        return text;
    }
    test::TestStation t;
};

TEST_F(ScriptByHand, WordsCutOverFramesAndTwoWaitsInOneFrame) {
    connect("P = PEER\n  wait connected to\n  wait >\n  send LM\n", "P");
    EXPECT_EQ(sentText(), "");
    t.receive(test::IFrame("N0CALL", "PEER", 0, 0, "*** CONNE"));
    t.run(0.5f);
    EXPECT_EQ(sentText(), "");
    // Joined to the frame before, this completes "CONNECTED to" for the first wait. The ">" later
    // in the same frame must serve the second wait, as no further frame comes; if the rest were
    // dropped after the first match, LM would never go out.
    t.receive(test::IFrame("N0CALL", "PEER", 1, 0, "CTED to GB7BBS\r[BBS]\r>\r"));
    t.run(0.5f);
    EXPECT_EQ(sentText(), "LM\r");
}

TEST_F(ScriptByHand, ALineTheSendCharsetCannotHoldStopsTheScript) {
    // Latin-1 has no ☺. The whole line is held back, not just that character, and the step after
    // it must not run either.
    connect("P = PEER\n  send ☺ hello\n  send after\n", "P");
    const std::string shown = t.converse();
    EXPECT_TRUE(Has(shown, "cannot be sent in Latin-1")) << shown;
    EXPECT_TRUE(Has(shown, "*** P: a line could not be sent: the script stops")) << shown;
    EXPECT_EQ(sentText(), "");
}

TEST_F(ScriptByHand, RefusedConnects) {
    WriteBook(t, "BUSY = G1AAA CHANNEL 1\nSELF = PEER\n");
    EXPECT_EQ(ConnectBookEntry(t.st, "nobody"), 0);
    EXPECT_TRUE(Has(t.converse(), "*** No entry \"nobody\" in AddressBook.txt")) << t.converse();
    // Nobody answers this connect, yet from here on channel 1 counts as taken and PEER as already
    // called. That sets up both refusals below: BUSY asks for that channel, SELF for that call.
    t.type("C PEER");
    EXPECT_EQ(ConnectBookEntry(t.st, "busy"), 0);
    EXPECT_TRUE(Has(t.converse(), "*** Channel 1 is in use: BUSY is not connected")) << t.converse();
    EXPECT_EQ(ConnectBookEntry(t.st, "self"), 0);
    EXPECT_TRUE(Has(t.converse(), "*** PEER is already on channel 1")) << t.converse();
}

TEST_F(ScriptByHand, ABadLineIsSaidOnceUntilTheFileChanges) {
    WriteBook(t, "GOOD = G1AAA\nBAD = ???\n");
    // Asked for twice on an unchanged file, so the count of 1 below shows the second call does not
    // repeat the complaint.
    CurrentAddressBook(t.st);
    CurrentAddressBook(t.st);
    EXPECT_EQ(Count(t.converse(), "*** AddressBook.txt, line 2: Invalid callsign: ???: BAD is left out"), 1u)
        << t.converse();
    WriteBook(t, "GOOD = G1AAA\n\nBAD = ???\n");
    EXPECT_EQ(CurrentAddressBook(t.st).entries.size(), 1u);
    EXPECT_TRUE(Has(t.converse(), "*** AddressBook.txt, line 3: Invalid callsign")) << t.converse();
}

}  // namespace
}  // namespace harbor
