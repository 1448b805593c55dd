// The terminal against far stations that behave as other stacks do: slow
// acknowledgements, polls answered with F = 0, XID before SABM, frames out
// of sequence, digipeated calls and refusals. What is checked is what goes
// on the air and what the operator sees.
#include <fstream>

#include <gtest/gtest.h>

#include "setup/settings_files.h"
#include "station/channel/file_transfer.h"
#include "station/channel/links.h"
#include "support/far_station.h"
#include "support/frames.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::FarStation;
using test::Quirks;
using test::ZooAir;

std::uint8_t ControlOf(const Bytes& f) {
    std::size_t k = 0;
    while (k + 7 <= f.size()) {
        const bool last = f[k + 6] & 1;
        k += 7;
        if (last) break;
    }
    return k < f.size() ? f[k] : 0;
}

std::string Numbered(int lines, std::size_t width) {
    std::string out;
    for (int i = 1; i <= lines; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        while (line.size() + 1 < width) line.push_back(static_cast<char>('a' + (i + line.size()) % 26));
        out += line + "\r";
    }
    return out;
}

// A terminal with its TNC link open, the given MaxFrame on every channel.
struct Terminal {
    explicit Terminal(int maxFrame) {
        t.load();
        t.openTcp("N0ME");
        ApplyLinkSettings(t.st, {maxFrame, std::nullopt});
        t.takeSent();
    }
    test::TestStation t;
};

// A terminal and a far station that has called it: the link is up.
struct Called {
    explicit Called(int maxFrame, Quirks quirks = {}) : term(maxFrame), far("N0FAR", "N0ME", quirks), air(term.t, far) {
        far.connect(air.now());
        air.run(1.0f);
    }
    Terminal term;
    FarStation far;
    ZooAir air;
};

TEST(PeerZoo, LateAcknowledgementsAreWaitedForNotTalkedOver) {
    struct Case {
        const char* who;
        float ackDelay;
        int maxFrame;
    };
    // A far station that answers each frame 1.2 s after it; QtTermTCP (1.5 s);
    // aioax25 (3 s).
    const Case cases[] = {{"1.2 s, MaxFrame 1", 1.2f, 1}, {"QtTermTCP", 1.5f, 4}, {"aioax25", 3.0f, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        Terminal term(c.maxFrame);
        Quirks q;
        q.ackDelay = c.ackDelay;
        FarStation far("N0FAR", "N0ME", q);
        ZooAir air(term.t, far);
        term.t.type("C N0FAR");
        air.run(1.0f);
        ASSERT_TRUE(term.t.linkUp());
        // Lines of every length, each sent as a burst, with pauses between.
        std::string want;
        for (int round = 0; round < 6; ++round) {
            const std::string text = Numbered(round % 3 + 1, round % 2 ? 450 : 90);
            for (std::size_t at = 0; at < text.size();) {
                const std::size_t end = text.find('\r', at);
                term.t.type(text.substr(at, end - at));
                at = end + 1;
            }
            want += text;
            air.run(25.0f);
        }
        EXPECT_EQ(far.text, want);
        EXPECT_EQ(far.repeats, 0) << "I frames sent twice on a clean link";
        EXPECT_EQ(far.polls, 0) << "polls on a clean link";
    }
}

// Quick answers at first, then slower ones: every frame polled because its
// acknowledgement now comes as the poll's answer would teach T1 nothing.
TEST(PeerZoo, AnswersThatSlowDownLengthenT1) {
    // Long lines are polled with an RR; a short line goes again as its own poll.
    for (std::size_t length : {150u, 20u}) {
        SCOPED_TRACE(length);
        Quirks q;
        q.quickFrames = 4;
        q.firstAckDelay = 0.2f;
        q.ackDelay = 1.6f;
        Called c(1, q);
        ASSERT_TRUE(c.term.t.linkUp());
        std::string want;
        for (int i = 0; i < 16; ++i) {
            const std::string line = "line " + std::to_string(i) + std::string(length, 'x');
            c.term.t.type(line);
            want += line + "\r";
            c.air.run(5.0f);
        }
        EXPECT_EQ(c.far.text, want);
        EXPECT_LE(c.far.polls, 4) << "T1 learns that the far station now answers later";
        EXPECT_LE(c.far.repeats, 4);
    }
}

TEST(PeerZoo, PollsAnsweredWithFinalZeroStillGetTheWindowResent) {
    Terminal term(4);
    Quirks q;
    q.pollAnswerF0 = true;
    FarStation far("N0FAR", "N0ME", q);
    ZooAir air(term.t, far);
    term.t.type("C N0FAR");
    air.run(1.0f);
    ASSERT_TRUE(term.t.linkUp());
    // The first window is lost on the air.
    term.t.type(Numbered(3, 200));
    term.t.takeSent();
    air.run(120.0f);
    EXPECT_TRUE(term.t.linkUp()) << "the far station answered every poll";
    EXPECT_EQ(far.text, Numbered(3, 200));
}

TEST(PeerZoo, AWindowWithALostFrameArrivesWholeFromAStationThatNeverRejects) {
    Quirks q;
    q.lostIFrames = {2, 7};
    Called c(4, q);
    ASSERT_TRUE(c.term.t.linkUp());
    const std::string text = Numbered(12, 120);
    c.term.t.type(text.substr(0, text.size() - 1));
    c.air.run(90.0f);
    EXPECT_EQ(c.far.text, text);
    EXPECT_TRUE(c.term.t.linkUp());
}

TEST(PeerZoo, XidFirstGetsDmAndTheStationConnectsWithSabm) {
    Quirks q;
    q.xidFirst = true;
    Called c(1, q);
    ASSERT_FALSE(c.far.heard.empty());
    EXPECT_EQ(ControlOf(c.far.heard.front().second), 0x1F) << "DM, F = 1, answers the XID";
    EXPECT_TRUE(c.term.t.linkUp());
    EXPECT_NE(c.term.t.converse().find("*** Connected to N0FAR"), std::string::npos);
}

TEST(PeerZoo, XidInsideALinkGetsFrmrAndTheLinkGoesOn) {
    Called c(4);
    ASSERT_TRUE(c.term.t.linkUp());
    // V(S) 1 and V(R) 2, so the FRMR's numbers can be told apart.
    c.term.t.type("one");
    c.air.run(1.0f);
    c.far.send(c.air.now(), "a\r");
    c.far.send(c.air.now(), "b\r");
    c.air.run(1.0f);
    c.term.t.takeSent();
    c.term.t.receive(test::UFrame("N0ME", "N0FAR", 0xBF, true));
    const auto answer = c.term.t.takeSent();
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(ControlOf(answer[0]), 0x97) << "FRMR, F = 1";
    ASSERT_EQ(answer[0].size(), 18u);
    EXPECT_EQ(answer[0][15], 0xBF) << "the rejected control field";
    EXPECT_EQ(answer[0][16], (2 << 5) | (1 << 1)) << "V(R) 2, a command rejected, V(S) 1";
    EXPECT_EQ(answer[0][17], 0x01) << "W: not implemented";
    c.term.t.type("still here");
    c.air.run(2.0f);
    EXPECT_TRUE(c.term.t.linkUp());
    EXPECT_EQ(c.far.text, "one\rstill here\r");
}

TEST(PeerZoo, XidResponsesAndXidToOthersGetNoAnswer) {
    Terminal term(1);
    term.t.receive(test::UFrame("N0ME", "N0FAR", 0xBF, false));
    term.t.receive(test::UFrame("N0OTH", "N0FAR", 0xBF, true));
    EXPECT_TRUE(term.t.takeSent().empty());
}

// One REJ per gap with windows; an RR, as before, on a link of single frames.
TEST(PeerZoo, FramesOutOfSequenceGetOneRejPerGap) {
    for (int maxFrame : {4, 1}) {
        SCOPED_TRACE(maxFrame);
        Called c(maxFrame);
        ASSERT_TRUE(c.term.t.linkUp());
        c.term.t.receive(test::IFrame("N0ME", "N0FAR", 1, 0, "two\r"));
        c.term.t.receive(test::IFrame("N0ME", "N0FAR", 2, 0, "three\r"));
        c.term.t.run(1.0f);
        std::vector<int> controls;
        for (const auto& f : c.term.t.takeSent()) controls.push_back(ControlOf(f));
        if (maxFrame > 1) {
            EXPECT_EQ(controls, (std::vector<int>{0x09, 0x01})) << "REJ 0 at once, then only an RR";
        } else {
            EXPECT_EQ(controls, (std::vector<int>{0x01})) << "RR 0";
        }
        // The missing frame and the rest, resent, are shown in order.
        c.term.t.receive(test::IFrame("N0ME", "N0FAR", 0, 0, "one\r"));
        c.term.t.receive(test::IFrame("N0ME", "N0FAR", 1, 0, "two\r"));
        c.term.t.receive(test::IFrame("N0ME", "N0FAR", 2, 0, "three\r"));
        c.term.t.run(1.0f);
        const std::string pane = c.term.t.converse();
        EXPECT_NE(pane.find("one\r\ntwo\r\nthree"), std::string::npos) << pane;
        EXPECT_EQ(pane.find("two\r\nthree\r\none"), std::string::npos);
    }
}

TEST(PeerZoo, AnOutOfSequenceFrameThatAcknowledgesLetsTheQueuedLineGo) {
    Called c(1);
    ASSERT_TRUE(c.term.t.linkUp());
    c.term.t.receive(test::IFrame("N0ME", "N0FAR", 0, 0, "a\r"));
    c.term.t.receive(test::IFrame("N0ME", "N0FAR", 1, 0, "b\r"));
    c.term.t.type("first");
    c.term.t.type("second");
    auto sent = c.term.t.takeSent();
    ASSERT_EQ(sent.size(), 1u) << "one frame out at MaxFrame 1";
    // A frame out of sequence whose N(R) takes our first frame.
    c.term.t.receive(test::IFrame("N0ME", "N0FAR", 3, 1, "late\r"));
    sent = c.term.t.takeSent();
    bool secondOut = false;
    for (const auto& f : sent) {
        const std::string s(f.begin(), f.end());
        if ((ControlOf(f) & 1) == 0 && s.find("second") != std::string::npos) secondOut = true;
    }
    EXPECT_TRUE(secondOut) << "the queued line goes with the acknowledgement, not on the next tick";
}

TEST(PeerZoo, RefusalsGoBackThroughTheCallersPath) {
    Called c(1);
    ASSERT_TRUE(c.term.t.linkUp());
    // A second caller, through two digipeaters, while channel 1 is busy.
    c.term.t.receive(test::UFrame("N0ME", "N0TWO", 0x3F, true, {"RELAY1", "RELAY2"}));
    const auto sent = c.term.t.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    Bytes dm = test::UFrame("N0TWO", "N0ME", 0x1F, false, {"RELAY2", "RELAY1"});
    dm[20] &= 0x7F;  // neither digipeater has repeated it yet
    dm[27] &= 0x7F;
    EXPECT_EQ(test::Hex(sent[0]), test::Hex(dm)) << "a DM through the reversed path";
}

TEST(PeerZoo, ACallWithAnUnrepeatedDigipeaterInItsPathHasNotArrived) {
    Terminal term(1);
    // H set on the last digipeater but not on the first: not relayed as claimed.
    Bytes sabm = test::UFrame("N0ME", "N0TWO", 0x3F, true, {"RELAY1", "RELAY2"});
    sabm[20] &= 0x7F;
    term.t.receive(sabm);
    EXPECT_TRUE(term.t.takeSent().empty());
    EXPECT_FALSE(term.t.linkUp());
}

TEST(PeerZoo, EachConnectWritesItsStatusOnce) {
    Terminal term(1);
    std::vector<std::string> writes;
    static_cast<MemoryField&>(term.t.mp.controls.field(FieldId::Status)).onChange = [&](const std::string& s) { writes.push_back(s); };
    term.t.type("C N0FAR");
    EXPECT_EQ(writes, (std::vector<std::string>{"Connecting to N0FAR..."}));
    writes.clear();
    term.t.type("D");
    EXPECT_EQ(writes, (std::vector<std::string>{"Ready"}));
}

bool SentInfo(const std::vector<Bytes>& frames, const std::string& info) {
    for (const auto& f : frames)
        if ((ControlOf(f) & 1) == 0 && f.size() >= 16 && std::string(f.begin() + 16, f.end()) == info) return true;
    return false;
}

// A far station that cancels before it has taken our answer to its SI: the
// CA goes at once when the window has room, not after our acknowledgement.
TEST(PeerZoo, ACancelCrossingOurAnswerIsAnsweredAtOnce) {
    for (int maxFrame : {2, 7}) {
        SCOPED_TRACE(maxFrame);
        Terminal term(maxFrame);
        term.t.receive(test::UFrame("N0ME", "N0FAR", 0x3F, true));
        ASSERT_TRUE(term.t.linkUp());
        term.t.receive(test::IFrame("N0ME", "N0FAR", 0, 0, std::string("\x05\x01", 2)));
        term.t.run(0.5f);
        ASSERT_TRUE(SentInfo(term.t.takeSent(), std::string("\x06\x01", 2))) << "RR to the SI";
        // Its CN says N(R) 0: our RR is still on its way.
        term.t.receive(test::IFrame("N0ME", "N0FAR", 1, 0, std::string("\x18\x01x", 3)));
        term.t.run(0.5f);
        EXPECT_TRUE(SentInfo(term.t.takeSent(), std::string("\x06\x05", 2))) << "CA within half a second";
    }
}

// QtTermTCP reads a data packet's length byte 0 as empty: a file over 255
// bytes reaches it only in smaller blocks, which the store's BlockSize gives.
TEST(PeerZoo, YappToAReceiverThatReadsLengthZeroAsEmpty) {
    for (int block : {256, 250}) {
        SCOPED_TRACE(block);
        Quirks q;
        q.yapp = true;
        q.yappZeroIsEmpty = true;
        Called c(4, q);
        ASSERT_TRUE(c.term.t.linkUp());
        LinkSettings link = c.term.t.st.linkSettings;
        link.yappBlockSize = block;
        ASSERT_TRUE(SetLinkSettings(c.term.t.st, link));
        EXPECT_EQ(c.term.t.mp.store.get(kStoreApp, "Yapp", "BlockSize", ""), std::to_string(block));
        std::string data(1000, '\0');
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
        const std::string path = c.term.t.st.ProgramFolder + "/up.bin";
        std::ofstream(path, std::ios::binary) << data;
        SendFileOnShownChannel(c.term.t.st, path);
        c.air.run(60.0f);
        if (block == 256) {
            EXPECT_TRUE(c.far.yappFailed) << "the standard block is what this receiver cannot take";
        } else {
            EXPECT_FALSE(c.far.yappFailed);
            EXPECT_TRUE(c.far.yappDone);
            EXPECT_EQ(std::string(c.far.file.begin(), c.far.file.end()), data);
        }
    }
}

}  // namespace
}  // namespace harbor
