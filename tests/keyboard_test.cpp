// Typed lines and local commands on the monitor and channel-1 panes.
#include <fstream>

#include <gtest/gtest.h>

#include "station/channel/file_transfer.h"
#include "station/channel/panes.h"
#include "station/console/console_output.h"
#include "station/console/keyboard.h"
#include "ax25/ax25_codec.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::UFrame;

// One row of the table below: a line typed on a station with TCP open but no link, and the text
// the converse box must end with. Just the end is compared, so whatever was printed before it does
// not matter.
struct IdleCase {
    const char* typed;
    const char* printed;   // what the converse box ends with
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IdleCase. It makes a failing case show the line typed.
void PrintTo(const IdleCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class IdleLine : public testing::TestWithParam<IdleCase> {};

TEST_P(IdleLine, IsACommand) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    t.type(GetParam().typed);
    EXPECT_TRUE(t.converse().ends_with(GetParam().printed)) << t.converse();
}

// An empty line only prompts again. The call typed in lower case is reported as N0CALL-2, and two
// words after VIA bring the usage line instead of a call.
INSTANTIATE_TEST_SUITE_P(
    Commands, IdleLine,
    testing::Values(IdleCase{"", "cmd:\r\ncmd:"},
                    IdleCase{"d", "*** Not connected\r\n\r\ncmd:"},
                    IdleCase{"B", "*** Not connected\r\n\r\ncmd:"},
                    IdleCase{"hello", "hello\r\n*** Not connected - type C <callsign> to connect\r\n\r\ncmd:"},
                    IdleCase{"c n0call-2", "\r\n*** Connecting to N0CALL-2...\r\n\r\ncmd:"},
                    IdleCase{"C X VIA A B", "*** Use C <callsign> VIA <digipeater>\r\n\r\ncmd:"}));

class Keyboard : public testing::Test {
protected:
    void SetUp() override {
        t.load();
        t.openTcp("N0CALL");
    }
    // PEER calls us: 0x3F is a SABM with its poll bit set. Taking the sent frames afterwards drops
    // our answer, so a test counts only what its own typing sends.
    void connect() {
        t.receive(UFrame("N0CALL", "PEER", 0x3F, true));
        t.takeSent();
    }
    // The calls of the SABMs sent since the last take: destination, then each digipeater.
    std::vector<std::vector<std::string>> sabms() {
        std::vector<std::vector<std::string>> out;
        for (const auto& f : t.takeSent()) {
            auto control = WalkAddresses(f);
            // Masking with 0xEF clears the poll/final bit, so a SABM is found with or without it:
            // 0x3F becomes 0x2F.
            if (!control || (f[*control] & 0xEF) != 0x2F) continue;
            std::vector<std::string> calls{Ax25DecodeCall(f, 0)};
            // Each address takes seven bytes, destination at 0 and source at 7, so digipeaters
            // start at 14. With one of them the control byte is at 21 and the loop runs once.
            for (std::size_t at = 14; at < *control; at += 7) calls.push_back(Ax25DecodeCall(f, at));
            out.push_back(calls);
        }
        return out;
    }
    std::vector<std::string> sentTexts() {
        std::vector<std::string> out;
        for (const auto& f : t.takeSent())
            if ((f[14] & 1) == 0) out.emplace_back(f.begin() + 16, f.end());
        return out;
    }
    test::TestStation t;
};

TEST_F(Keyboard, ViaIsFoundInAnyCaseAndStoredUpperCase) {
    t.type("c n0call-2 Via digi-1");
    EXPECT_EQ(sabms(), (std::vector<std::vector<std::string>>{{"N0CALL-2", "DIGI-1"}}));
    EXPECT_EQ(t.status(), "Connecting to N0CALL-2...");
}

// With nothing after it, VIA is not split off: the message names all that follows the C, and no
// SABM goes out.
TEST_F(Keyboard, TrailingViaWithoutDigipeaterIsRefused) {
    t.type("C N0CALL-2 VIA");
    EXPECT_TRUE(sabms().empty());
    EXPECT_NE(t.converse().find("*** Invalid callsign: N0CALL-2 VIA\r\n"), std::string::npos);
}

TEST_F(Keyboard, OnlyValidCallsignsAreCalled) {
    struct Case {
        const char* typed;
        const char* refused;   // the text named in the message, or null when called
        const char* called;
    };
    // The refused calls have a space inside, more than six characters before the dash, an SSID
    // above 15, a dash with no number, or a bad character in the digipeater. Of those called, SSID
    // 0 is shown without a suffix and 07 is read as 7.
    const Case cases[] = {
        {"C N0 ABC", "N0 ABC", nullptr},          {"C N0ABCDEFG-1", "N0ABCDEFG-1", nullptr},
        {"C N0ABC-16", "N0ABC-16", nullptr},      {"C N0ABC-", "N0ABC-", nullptr},
        {"C N0ABC VIA DI*GI", "DI*GI", nullptr},  {"c test-0", nullptr, "TEST"},
        {"C n0abc-07", nullptr, "N0ABC-7"},       {"C A1", nullptr, "A1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new station for each case, because a connect still pending from the case before would
        // make the next one be refused.
        test::TestStation s;
        s.load();
        s.openTcp("N0CALL");
        s.takeSent();
        s.type(c.typed);
        std::vector<std::string> dests;
        // Every frame sent is listed, not just SABMs, so a called case must send exactly one frame
        // and a refused one none at all.
        for (const auto& f : s.takeSent()) dests.push_back(Ax25DecodeCall(f, 0));
        if (c.refused) {
            EXPECT_TRUE(dests.empty());
            EXPECT_NE(s.converse().find(std::string("*** Invalid callsign: ") + c.refused + "\r\n"), std::string::npos)
                << s.converse();
        } else {
            EXPECT_EQ(dests, std::vector<std::string>{c.called});
        }
    }
}

// 0x73 is a UA with its final bit set. It comes from TEST while the call was typed as TEST-0; both
// are the same address, so the answer must complete the pending connect.
TEST_F(Keyboard, UaFromTheCallWithoutSsidAnswersSsidZero) {
    t.type("C TEST-0");
    t.receive(UFrame("N0CALL", "TEST", 0x73, false));
    EXPECT_EQ(t.status(), "Connected to TEST");
}

TEST_F(Keyboard, CommandTypedAfterThePromptIsReadWithoutIt) {
    t.type("d");  // leaves the box ending in the prompt
    ASSERT_TRUE(t.converse().ends_with("cmd:"));
    t.takeSent();
    t.type("C N0CALL-2");
    EXPECT_EQ(sabms(), (std::vector<std::vector<std::string>>{{"N0CALL-2"}}));
}

TEST_F(Keyboard, SecondConnectWhilePendingIsRefused) {
    t.type("C N0CALL-2");
    t.type("C N0CALL-3");
    EXPECT_NE(t.converse().find("*** Connection attempt already in progress\r\n"), std::string::npos);
    // Long enough for the pending call to be repeated once: two SABMs to N0CALL-2 and none to
    // N0CALL-3 show that the refused line neither replaced the first call nor was queued.
    t.run(3.1f);
    EXPECT_EQ(sabms(), (std::vector<std::vector<std::string>>{{"N0CALL-2"}, {"N0CALL-2"}}));
}

TEST_F(Keyboard, ConnectWithoutATncIsRefused) {
    test::TestStation idle;
    idle.load();
    idle.type("C N0CALL-2");
    EXPECT_NE(idle.converse().find("*** Open TCP or Serial first\r\n"), std::string::npos);
    EXPECT_EQ(idle.status(), "Ready");
}

// The RRs with N(R) 1 and then 2 acknowledge the lines already sent, so an unanswered frame does
// not hold back the next. An empty line still goes out, as a lone carriage return.
TEST_F(Keyboard, WhileConnectedEveryLineIsText) {
    connect();
    t.type("D");
    t.run(0.2f);
    t.receive(test::SFrame("N0CALL", "PEER", 0x01, 1, false, false));
    t.type("C SOMEONE");
    t.receive(test::SFrame("N0CALL", "PEER", 0x01, 2, false, false));
    t.type("");
    EXPECT_EQ(sentTexts(), (std::vector<std::string>{"D\r", "C SOMEONE\r", "\r"}));
    EXPECT_EQ(t.status(), "Connected to PEER");
}

// The same line is typed twice on purpose. The first is refused as a local command and ends
// command mode, so the second goes to PEER as text. After another Ctrl+C, d sends a single DISC
// with its poll bit set, 0x53.
TEST_F(Keyboard, CtrlCGivesLocalCommandsWhileConnected) {
    connect();
    t.ctrlC();
    EXPECT_TRUE(t.converse().ends_with("\r\ncmd:"));
    t.type("");
    t.type("c w2far");
    EXPECT_NE(t.converse().find("*** Unknown local command: c w2far\r\n"), std::string::npos)
        << "an empty line re-prompts and keeps command mode, and a connect never goes as text";
    EXPECT_TRUE(sentTexts().empty());
    t.type("c w2far");
    EXPECT_TRUE(sentTexts() == std::vector<std::string>{"c w2far\r"}) << "the command ended command mode";
    t.ctrlC();
    t.type("d");
    auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][14], 0x53);
}

TEST_F(Keyboard, InCommandModeALineThatIsNoCommandGoesToTheConnectedStation) {
    connect();
    t.ctrlC();
    t.type("  hello there ");
    EXPECT_EQ(sentTexts(), std::vector<std::string>{"  hello there \r"}) << "the bytes typed, as text goes";
    EXPECT_TRUE(t.converse().ends_with("  hello there \r\n*** Not a local command: sent to PEER as text\r\n"))
        << t.converse();
    EXPECT_EQ(t.converse().find("Unknown local command"), std::string::npos);
    // Back in converse mode: the next line is text without a word about it.
    t.receive(test::SFrame("N0CALL", "PEER", 0x01, 1, false, false));
    t.type("d");
    EXPECT_EQ(sentTexts(), std::vector<std::string>{"d\r"});
    // The search starts just past the first "sent to PEER", which comes after "Not a local
    // command" in the notice, so it finds only a second notice. The line typed after the first
    // must not bring one.
    EXPECT_EQ(t.converse().find("Not a local command", t.converse().find("sent to PEER") + 1), std::string::npos);

    // Not connected: the line is still no command, and nothing is sent.
    test::TestStation idle;
    idle.load();
    idle.openTcp("N0CALL");
    SelectPane(idle.st, 3);
    idle.ctrlC();
    idle.takeSent();
    idle.type("hello");
    EXPECT_NE(idle.converse().find("*** Unknown local command: hello\r\n"), std::string::npos) << idle.converse();
    EXPECT_TRUE(idle.takeSent().empty());
}

// Channel 1 is connected, yet text typed on pane 0 must not leak to its station. A local d typed
// there after Ctrl+C does reach that link, and sends its DISC.
TEST_F(Keyboard, MonitorPaneDoesNotSendText) {
    connect();
    SelectPane(t.st, 0);
    t.type("hello");
    EXPECT_NE(t.converse().find("*** This channel is not connected yet.\r\n"), std::string::npos);
    EXPECT_TRUE(sentTexts().empty());
    t.ctrlC();
    t.type("d");
    auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 1u) << "Ctrl+C on the monitor pane takes a local command";
    EXPECT_EQ(sent[0][14], 0x53);
}

TEST_F(Keyboard, TextReceivedMidLineKeepsTheTypedPartApart) {
    connect();
    t.typeOnly("half typ");
    t.receive(test::IFrame("N0CALL", "PEER", 0, 0, "news\r"));
    t.typeOnly("ed");
    // The handler takes the key by reference and sets it to 0 once it has dealt with it. Enter is
    // swallowed here, while an ordinary letter is left as it was.
    int key = kKeyEnter;
    ConverseKeyPress(t.st, key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(sentTexts(), std::vector<std::string>{"half typed\r"}) << "the whole line goes";
    EXPECT_NE(t.converse().find("news\r\nhalf typed"), std::string::npos)
        << "received text went above the unfinished line: " << t.converse();
}

TEST_F(Keyboard, TypingColourFollowsThePrimaryConnection) {
    int key = 'a';
    ConverseKeyPress(t.st, key);
    EXPECT_EQ(t.mp.converse.typing().colour, t.st.display.ConverseTextColor);
    connect();
    // The colour is chosen as a key is pressed, so another press is needed after the link comes up
    // before the new colour can be checked.
    ConverseKeyPress(t.st, key);
    EXPECT_EQ(key, 'a');
    EXPECT_EQ(t.mp.converse.typing().colour, t.st.display.ConverseTransmitColor);
    EXPECT_TRUE(t.mp.converse.typing().bold);
}

TEST_F(Keyboard, ManualDisconnectWithNothingUpResetsAndSaysSo) {
    SetStatus(t.st, "something");
    CmdDisconnectClick(t.st);
    EXPECT_TRUE(t.converse().ends_with("*** Not connected\r\n"));
    EXPECT_EQ(t.status(), "Ready");
}

}  // namespace
}  // namespace harbor

namespace harbor {
namespace {

// Here the link is up before each test starts, so a line typed is text for PEER and not a command.
class TypedText : public testing::Test {
protected:
    void SetUp() override {
        t.load();
        t.openTcp("N0CALL");
        t.receive(test::UFrame("N0CALL", "PEER", 0x3F, true));
        t.takeSent();
    }
    // The text sent, acknowledging each frame so the next may go.
    std::string sent() {
        std::string out;
        for (int guard = 0; guard < 50; ++guard) {
            auto frames = t.takeSent();
            bool any = false;
            for (const auto& f : frames) {
                if ((f[14] & 1) != 0) continue;
                any = true;
                out.append(f.begin() + 16, f.end());
                // N(S) is in bits 1 to 3 of the control byte, and the RR names the next frame
                // expected, modulo 8: control 0x04 is N(S) 2 and gets N(R) 3, and N(S) 7 gets 0.
                t.receive(test::SFrame("N0CALL", "PEER", 0x01, ((f[14] >> 1) + 1) & 7, false, false));
            }
            if (!any) break;
        }
        return out;
    }
    void enter() {
        int key = kKeyEnter;
        ConverseKeyPress(t.st, key);
    }
    test::TestStation t;
};

TEST_F(TypedText, APasteOfSeveralLinesSendsEveryLineInOrder) {
    t.typeOnly("first\r\nsecond\r\nthird");
    enter();
    EXPECT_EQ(sent(), "first\rsecond\rthird\r");
}

// Without Enter, the change of input sends only the lines that have ended; "thr" stays in the box.
// PEER's frame then acknowledges both with N(R) 2 and prints text of its own, which must not get
// into "three".
TEST_F(TypedText, APasteEndingInALineBreakSendsTheLinesItCompletes) {
    t.typeOnly("one\r\ntwo\r\nthr");
    ConverseInputChanged(t.st);
    EXPECT_EQ(sent(), "one\rtwo\r");
    t.receive(test::IFrame("N0CALL", "PEER", 0, 2, "meanwhile\r"));
    t.typeOnly("ee");
    enter();
    EXPECT_EQ(sent(), "three\r");
}

// "Name?" has no line break, so the typed answer could be taken as the rest of that line. Only
// "Bob" may be sent.
TEST_F(TypedText, ReceivedTextWithoutALineBreakIsNotSentBack) {
    t.receive(test::IFrame("N0CALL", "PEER", 0, 0, "Name?"));
    t.takeSent();
    t.typeOnly("Bob");
    enter();
    EXPECT_EQ(sent(), "Bob\r");
}

TEST_F(TypedText, SpacesOfTextAreKept) {
    t.typeOnly("  two  spaces ");
    enter();
    EXPECT_EQ(sent(), "  two  spaces \r");
}

TEST_F(TypedText, OutputAfterACommandStartsOnItsOwnLine) {
    test::TestStation idle;
    idle.load();
    idle.type("C N0CALL-2");
    EXPECT_NE(idle.converse().find("C N0CALL-2\r\n*** Open TCP or Serial first\r\n"), std::string::npos)
        << idle.converse();
}

TEST(TypedTextConnect, LineAfterOurConnectIsAnsweredGoesToTheStation) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    t.type("C PEER");
    t.ctrlC();
    t.receive(test::UFrame("N0CALL", "PEER", 0x73, false));
    t.takeSent();
    t.type("hello");
    auto frames = t.takeSent();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(std::string(frames[0].begin() + 16, frames[0].end()), "hello\r");
}

}  // namespace
}  // namespace harbor

namespace harbor {
namespace {

TEST(History, UpAndDownRecallTheLinesTypedOnThePane) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    t.type("first");
    t.type("second");
    // The key is taken by value because ConverseKeyDown overwrites it with 0; each call then
    // starts from the real key code.
    auto key = [&](int k) {
        ConverseKeyDown(t.st, k, 0);
        EXPECT_EQ(k, 0) << "swallowed";
    };
    key(kKeyUp);
    EXPECT_EQ(t.mp.converse.input(), "second");
    key(kKeyUp);
    key(kKeyUp);
    EXPECT_EQ(t.mp.converse.input(), "first") << "stops at the oldest";
    key(kKeyDown);
    EXPECT_EQ(t.mp.converse.input(), "second");
    key(kKeyDown);
    EXPECT_EQ(t.mp.converse.input(), "") << "past the newest: an empty line";
    // A recalled line is sent by Enter like one typed by hand, and is echoed and answered in the
    // same way.
    key(kKeyUp);
    int enter = kKeyEnter;
    ConverseKeyPress(t.st, enter);
    EXPECT_TRUE(t.converse().ends_with("second\r\n*** Not connected - type C <callsign> to connect\r\n\r\ncmd:"))
        << t.converse();
    SelectPane(t.st, 2);
    int up = kKeyUp;
    ConverseKeyDown(t.st, up, 0);
    EXPECT_EQ(t.mp.converse.input(), "") << "each pane has its own";
}

TEST(History, DownPastTheNewestBringsBackWhatWasBeingTyped) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    t.type("sent");
    t.mp.converse.insertText("half typ");
    // The edit is reported by hand here, so that the unfinished text is known as the draft before
    // Up replaces it.
    ConverseInputEdited(t.st, t.mp.converse.input());
    auto key = [&](int k) { ConverseKeyDown(t.st, k, 0); };
    key(kKeyUp);
    EXPECT_EQ(t.mp.converse.input(), "sent");
    key(kKeyDown);
    EXPECT_EQ(t.mp.converse.input(), "half typ") << "the draft is not lost";
    key(kKeyDown);
    EXPECT_EQ(t.mp.converse.input(), "half typ");
    int enter = kKeyEnter;
    ConverseKeyPress(t.st, enter);
    key(kKeyUp);
    key(kKeyDown);
    EXPECT_EQ(t.mp.converse.input(), "") << "a line sent is no longer a draft";
}

}  // namespace
}  // namespace harbor

namespace harbor {
namespace {

using test::PaneText;

// A transfer ends with its pane in command mode on both sides; the line each
// operator types next is for the other station, on channel 1 and on a further channel.
TEST(AfterATransfer, TheNextLineTypedReachesTheOtherStation) {
    // On the calling side the link is on channel 1 or 3, but the station called has it on channel
    // 1 in both rounds, so its pane is always read as 1.
    for (int k : {1, 3}) {
        SCOPED_TRACE(k);
        test::StationPair p("N0AAA", "N0BBB");
        SelectPane(p.a.st, k);
        p.a.type("C N0BBB");
        p.run(1.0f);
        ASSERT_TRUE(p.a.linkUp(k));
        const std::string path = test::FreshFolder("typed-after") + "/note.txt";
        // The temporary stream is closed at the end of this statement, so all 600 bytes are in the
        // file before the transfer opens it.
        std::ofstream(path, std::ios::binary) << std::string(600, 'x');
        SendFileOnShownChannel(p.a.st, path);
        p.run(20.0f);
        ASSERT_NE(PaneText(p.a, k).find("*** YAPP transfer complete ***"), std::string::npos) << PaneText(p.a, k);

        p.a.type("Did you get it?");
        p.run(2.0f);
        EXPECT_NE(PaneText(p.b, 1).find("Did you get it?\r\n"), std::string::npos) << PaneText(p.b, 1);
        EXPECT_NE(PaneText(p.a, k).find("*** Not a local command: sent to N0BBB as text"), std::string::npos);
        EXPECT_EQ(PaneText(p.a, k).find("Unknown local command"), std::string::npos) << PaneText(p.a, k);
        p.b.type("Yes, thanks");
        p.run(2.0f);
        EXPECT_NE(PaneText(p.a, k).find("Yes, thanks\r\n"), std::string::npos) << PaneText(p.a, k);
        EXPECT_EQ(PaneText(p.b, 1).find("Unknown local command"), std::string::npos) << PaneText(p.b, 1);
        EXPECT_TRUE(p.a.linkUp(k)) << "nothing typed was taken for a disconnect";
    }
}

}  // namespace
}  // namespace harbor
