// Text over the primary connection: cutting, acknowledgement, REJ, polls,
// and lost frames, on one station fed by hand and on two stations talking.
#include <optional>

#include <gtest/gtest.h>

#include "ax25/ax25_codec.h"
#include "station/channel/links.h"
#include "station/console/keyboard.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::IFrame;
using test::SFrame;
using test::UFrame;

// Checks connected text by the bytes of the frames that carry it. The PrimaryData fixture opens a
// link to PEER; its tests then feed frames in by hand, move time on with run, and read what went
// out through sent, which also empties the queue. Time has to be moved explicitly, because plain
// acknowledgements wait for T2 and resends for T1. Further tests add a digipeater path, join two
// complete stations over a channel that may lose frames, and check the session log.
constexpr std::uint8_t kRR = 0x01, kREJ = 0x09, kRNR = 0x05;

class PrimaryData : public testing::Test {
protected:
    void SetUp() override {
        t.load();
        t.openTcp("N0CALL");
        // 0x3F is SABM with the P bit, so the peer opens the link. The station's answer is thrown
        // away below, and each test counts only the frames it causes itself.
        t.receive(UFrame("N0CALL", "PEER", 0x3F, true));
        t.takeSent();
    }
    std::vector<Bytes> sent() { return t.takeSent(); }
    // Skips two 7-byte addresses, the control byte and the PID: 16 bytes. It holds only for frames
    // without a digipeater, and the frame must be at least that long.
    static std::string Info(const Bytes& f) { return std::string(f.begin() + 16, f.end()); }
    test::TestStation t;
};

TEST_F(PrimaryData, LongLineLeavesInPiecesOnePerAcknowledgement) {
    // With its line end the text is 451 bytes, cut into 200, 200 and 51.
    t.type(std::string(450, 'a'));
    auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    // N(S) = 0, N(R) = 0 and no poll. The byte after it, 0xF0, is the PID for plain text without a
    // layer 3 protocol.
    EXPECT_EQ(s[0][14], 0x00);
    EXPECT_EQ(s[0][15], 0xF0);
    EXPECT_EQ(Info(s[0]).size(), 200u);
    t.run(1.0f);
    EXPECT_TRUE(sent().empty()) << "nothing more until the first is acknowledged";
    t.receive(SFrame("N0CALL", "PEER", kRR, 1, false, false));
    t.run(0.1f);
    s = sent();
    ASSERT_EQ(s.size(), 1u);
    // N(S) sits in bits 1 to 3, so 0x02 is frame number 1.
    EXPECT_EQ(s[0][14], 0x02);
    EXPECT_EQ(Info(s[0]).size(), 200u);
    t.receive(SFrame("N0CALL", "PEER", kRR, 2, false, false));
    t.run(0.1f);
    s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(Info(s[0]), std::string(50, 'a') + "\r");
}

TEST_F(PrimaryData, ReceivedFramesAreAcknowledgedInOrder) {
    std::vector<int> rr;
    for (int ns = 0; ns < 3; ++ns) {
        t.receive(IFrame("N0CALL", "PEER", ns, 0, "line\r"));
        t.run(0.3f);  // T2: the end of the burst
        for (const auto& f : sent()) rr.push_back(f[14]);
    }
    // An RR is 0x01 with N(R) in the top three bits: 1, 2 and 3 give 0x21, 0x41 and 0x61. Each
    // N(R) names the next frame expected, not the last one received.
    EXPECT_EQ(rr, (std::vector<int>{0x21, 0x41, 0x61}));
    EXPECT_NE(t.converse().find("line\r\nline\r\nline\r\n"), std::string::npos);
}

TEST_F(PrimaryData, OutOfSequenceFrameIsDroppedAndAnsweredWithTheExpectedNumber) {
    t.receive(IFrame("N0CALL", "PEER", 0, 0, "one\r"));
    t.receive(IFrame("N0CALL", "PEER", 1, 0, "two\r"));
    sent();
    // Frames 0 and 1 are in, so 2 is expected and 3 leaves a gap. The answer is N(R) = 2, which is
    // 0x41.
    t.receive(IFrame("N0CALL", "PEER", 3, 0, "four\r"));
    t.run(0.3f);
    auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0][14], 0x41);
    // Byte 6 ends the destination address; its top bit is set in a command and clear in a
    // response.
    EXPECT_EQ(s[0][6] & 0x80, 0x80) << "an RR command";
    EXPECT_EQ(t.converse().find("four"), std::string::npos);
}

TEST_F(PrimaryData, AnUnknownPidIsAcknowledgedButNotShown) {
    // Taken into V(R), so acknowledged: left unanswered the peer would resend it until the link fails.
    t.receive(IFrame("N0CALL", "PEER", 0, 0, "xyz", false, 0xCF));
    t.run(0.3f);
    auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0][14], 0x21);
    EXPECT_EQ(t.converse().find("xyz"), std::string::npos);
    // Number 1 is accepted only if the frame with the unknown PID moved V(R) on; 0x41 then asks
    // for number 2.
    t.receive(IFrame("N0CALL", "PEER", 1, 0, "y\r"));
    t.run(0.3f);
    s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0][14], 0x41);
}

TEST_F(PrimaryData, DoubledLineEndsCollapseOnce) {
    // A single \r becomes one line end, and the pair \r\r also becomes one, so no empty line shows
    // between B and C.
    t.receive(IFrame("N0CALL", "PEER", 0, 0, "A\rB\r\rC"));
    EXPECT_TRUE(t.converse().ends_with("A\r\nB\r\nC"));
}

TEST_F(PrimaryData, ALineCutIntoFramesShowsWholeButOtherTextStillStartsALine) {
    // The first frame ends inside a word. Its line is left open, and the next frame from the same
    // partner continues it without a break.
    t.receive(IFrame("N0CALL", "PEER", 0, 0, "the quick brown fox ju"));
    t.receive(IFrame("N0CALL", "PEER", 1, 0, "mps over the lazy dog\rnext"));
    EXPECT_TRUE(t.converse().ends_with("the quick brown fox jumps over the lazy dog\r\nnext")) << t.converse();
    // The operator's own line in between: the station's next frame starts a line.
    t.type("hi");
    t.receive(IFrame("N0CALL", "PEER", 2, 0, " more"));
    EXPECT_EQ(t.converse().find("hi more"), std::string::npos) << t.converse();
    EXPECT_TRUE(t.converse().ends_with("\r\n more")) << t.converse();
}

TEST_F(PrimaryData, AnotherStationsTextNeverGoesOnAnOpenLine) {
    t.receive(IFrame("N0CALL", "PEER", 0, 0, "Your name: "));
    // OTHER has no link here, so its frame must neither show nor close the line PEER left open.
    t.receive(IFrame("N0CALL", "OTHER", 0, 0, "QST de OTHER\r"));
    t.receive(IFrame("N0CALL", "PEER", 1, 0, "or call\r"));
    EXPECT_TRUE(t.converse().ends_with("Your name: or call\r\n")) << t.converse();
    EXPECT_EQ(t.converse().find("QST de OTHER"), std::string::npos) << "a station without a link is not the partner";
}

TEST_F(PrimaryData, APeersCrLfIsOneLineEnd) {
    t.receive(IFrame("N0CALL", "PEER", 0, 0, "A\r\nB\r\n"));
    // A lone \n passes through as it is; only \r and \r\n turn into the pane's line end.
    t.receive(IFrame("N0CALL", "PEER", 1, 0, "C\nD\r"));
    EXPECT_TRUE(t.converse().ends_with("A\r\nB\r\nC\nD\r\n")) << t.converse();
}

TEST_F(PrimaryData, AcknowledgementRules) {
    struct Case {
        int nr;
        bool acknowledges;
    };
    // Only "first" is outstanding, as N(S) = 0, so N(R) can be 0 or 1. 1 acknowledges it, 0
    // acknowledges nothing, and 2 names a frame that was not sent; the last two must leave
    // "second" waiting.
    for (auto c : {Case{1, true}, Case{2, false}, Case{0, false}}) {
        SCOPED_TRACE(c.nr);
        test::TestStation s;
        s.load();
        s.openTcp("N0CALL");
        s.receive(UFrame("N0CALL", "PEER", 0x3F, true));
        s.type("first");
        s.type("second");
        s.takeSent();
        s.receive(SFrame("N0CALL", "PEER", kRR, c.nr, false, false));
        auto out = s.takeSent();
        if (c.acknowledges) {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(Info(out[0]), "second\r");
            EXPECT_EQ((out[0][14] >> 1) & 7, 1);
        } else {
            EXPECT_TRUE(out.empty()) << "the window stays shut";
        }
    }
}

TEST_F(PrimaryData, RejResendsTheLastTextWithTheRejectedNumber) {
    // Four lines, each acknowledged, bring the send number to 4. The resend is thus checked with a
    // number other than the 0 a new link starts from.
    for (int i = 0; i < 4; ++i) {
        t.type("x");
        t.receive(SFrame("N0CALL", "PEER", kRR, i + 1, false, false));
    }
    t.type("abc");
    ASSERT_EQ((sent().back()[14] >> 1) & 7, 4);
    t.receive(SFrame("N0CALL", "PEER", kREJ, 4, false, false));
    auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ((s[0][14] >> 1) & 7, 4);
    EXPECT_EQ(Info(s[0]), "abc\r");
}

TEST_F(PrimaryData, RejOfTheOutstandingFrameResendsItBeforeTheQueue) {
    t.type("first");
    t.type("second");
    ASSERT_EQ(Info(sent().at(0)), "first\r");
    // N(R) = 0 acknowledges nothing, so frame 0 goes out again under its own number. The waiting
    // "second" fits into the same frame behind it, so the peer still reads the text in the order
    // typed.
    t.receive(SFrame("N0CALL", "PEER", kREJ, 0, false, false));
    auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(Info(s[0]), "first\rsecond\r") << "the text stream goes on in order";
    EXPECT_EQ((s[0][14] >> 1) & 7, 0);
}

TEST_F(PrimaryData, RejThatAcknowledgesGoesOnWithoutRepeating) {
    t.type("only");
    sent();
    // N(R) = 1 acknowledges the only frame, so despite the REJ there is nothing to repeat.
    t.receive(SFrame("N0CALL", "PEER", kREJ, 1, false, false));
    EXPECT_TRUE(sent().empty());
    t.receive(SFrame("N0CALL", "PEER", kREJ, 5, false, false));
    EXPECT_TRUE(sent().empty()) << "a REJ naming a frame never sent is ignored";
    t.type("next");
    auto s = sent();
    ASSERT_EQ(s.size(), 1u) << "the window is open";
    // The next number is still 1: the REJ with 5 did not move the send number.
    EXPECT_EQ((s[0][14] >> 1) & 7, 1);
}

TEST_F(PrimaryData, PolledCommandsAreAnsweredWithFinal) {
    // Interop: an AX.25 2.x peer asks with P = 1 when its T1 runs out.
    for (auto base : {kRR, kRNR, kREJ}) {
        t.receive(SFrame("N0CALL", "PEER", base, 0, true, true));
        auto s = sent();
        ASSERT_FALSE(s.empty()) << int(base);
        const Bytes& rr = s.back();
        EXPECT_EQ(rr[14], 0x11) << "RR, F = 1, N(R) = V(R)";
        // Command and response are told apart by two bits: a response has the top bit clear in the
        // destination's last byte and set in the source's.
        EXPECT_EQ(rr[6] & 0x80, 0) << "a response";
        EXPECT_EQ(rr[13] & 0x80, 0x80);
    }
    t.receive(IFrame("N0CALL", "PEER", 0, 0, "polled\r", true));
    // There is no run before this, as the answer to a poll does not wait for T2. 0x31 is N(R) = 1,
    // F and RR in one byte.
    auto s = sent();
    ASSERT_EQ(s.size(), 1u) << "one answer acknowledges and finals";
    EXPECT_EQ(s[0][14], 0x31);
    t.receive(SFrame("N0CALL", "PEER", kRR, 0, true, false));
    EXPECT_TRUE(sent().empty()) << "a response with F needs no answer";
}

TEST_F(PrimaryData, TextAfterTheDiscIsNotSent) {
    DisconnectTerminal(t.st);
    // Takes the DISC away, so the loop below sees only what follows it.
    sent();
    t.type("late");
    t.run(1.0f);
    for (const auto& f : sent()) EXPECT_NE(f[14] & 1, 0) << "no I frame";
    EXPECT_NE(t.converse().find("*** Disconnect in progress"), std::string::npos);
}

TEST_F(PrimaryData, LostFrameIsSentAgainThenTheLinkFails) {
    t.type("hello");
    ASSERT_EQ(sent().size(), 1u);
    int resends = 0;
    // T1 doubles with each expiry in a row, up to its bound.
    for (int i = 0; i < 100 && t.linkUp(); ++i) {
        t.run(6.0f);
        for (const auto& f : sent()) {
            // 0x10 is the poll bit alone, with N(S) and N(R) both 0. The poll makes the peer
            // answer even if it already has the frame.
            EXPECT_EQ(f[14], 0x10) << "same N(S) and N(R), polled";
            EXPECT_EQ(Info(f), "hello\r");
            ++resends;
        }
    }
    // The first sending is not counted: the frame goes out eleven times before the link fails. The
    // 6 characters in the notice are "hello" and its line end.
    EXPECT_EQ(resends, 10);
    EXPECT_FALSE(t.linkUp());
    EXPECT_TRUE(t.converse().ends_with(
        "\r\n*** Link failure - no acknowledgement from PEER\r\n*** 6 characters not sent\r\n\r\ncmd:"))
        << t.converse();
}

TEST_F(PrimaryData, AnswerToTheResendsPollCompletesTheFrame) {
    t.type("hello");
    t.type("world");
    sent();
    // Just long enough for the first T1 to run out, which gives exactly one resend.
    t.run(6.1f);
    ASSERT_EQ(sent().size(), 1u);
    t.receive(SFrame("N0CALL", "PEER", kRR, 1, true, false));
    t.run(0.1f);
    auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(Info(s[0]), "world\r");
    // N(S) = 1 with the poll bit clear: the answer ended the polling, and the new frame goes out
    // as an ordinary one.
    EXPECT_EQ(s[0][14], 0x02);
}

TEST_F(PrimaryData, ResentDuplicateIsAcknowledgedByTheReceiver) {
    t.receive(IFrame("N0CALL", "PEER", 0, 0, "once\r"));
    sent();
    // The same N(S) = 0 arrives while 1 is expected, as when the peer missed the acknowledgement.
    // It must be answered with N(R) = 1 again, or the peer would go on resending.
    t.receive(IFrame("N0CALL", "PEER", 0, 0, "once\r"));
    t.run(0.3f);
    auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0][14], 0x21);
    EXPECT_EQ(t.converse().find("once\r\nonce"), std::string::npos) << "shown once";
}

TEST(PrimaryDataViaDigipeater, EveryFrameOfTheLinkCarriesThePathAndT1IsLonger) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    t.type("C N0CALL-2 VIA RELAY");
    Bytes ua = UFrame("N0CALL", "N0CALL-2", 0x73, false, {"RELAY"});
    // Byte 20 is the last of the digipeater's address, 14 + 6. Its top bit marks the UA as already
    // repeated by RELAY.
    ua[20] |= 0x80;
    t.receive(ua);
    ASSERT_TRUE(t.linkUp());
    t.takeSent();
    t.type("hi");
    t.receive(IFrame("N0CALL", "N0CALL-2", 0, 0, "back\r"));
    // Stops short of the 16 s T1 but well past T2, so the acknowledgement is out and the resend is
    // not.
    t.run(15.5f);
    auto s = t.takeSent();
    ASSERT_EQ(s.size(), 2u) << "the I frame and the RR, no resend before 16 s";
    for (const auto& f : s) {
        // Three addresses take 21 bytes, so the control byte is at 21, the PID at 22 and the text
        // begins at 23. Info, which skips 16, does not fit these frames.
        ASSERT_GE(f.size(), 22u);
        EXPECT_EQ(Ax25DecodeCall(f, 14), "RELAY");
        // A clear low bit here says that another address follows; without it a receiver would not
        // look for the path.
        EXPECT_EQ(f[13] & 1, 0);
        EXPECT_EQ(f[20] & 0x81, 0x01) << "H bit clear, end of the address field";
    }
    EXPECT_EQ(std::string(s[0].begin() + 23, s[0].end()), "hi\r");
    EXPECT_EQ(s[1][21], 0x21);
    // 15.5 + 0.7 = 16.2 s, just past T1.
    t.run(0.7f);
    EXPECT_EQ(t.takeSent().size(), 1u) << "resent after 16 s";
}


struct AirCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    double loss;
    unsigned seed;
    float latency;
};

class TwoStationsOnAir : public testing::TestWithParam<AirCase> {};

TEST_P(TwoStationsOnAir, TextArrivesIntact) {
    const auto& c = GetParam();
    test::StationPair pair("N0CALL", "N0CALL-2", c.loss, c.seed, c.latency);
    pair.a.type("C N0CALL-2");
    // The connect request or its answer can be lost as well, so there is time for repeats before
    // the link is checked.
    pair.run(40.0f);
    ASSERT_TRUE(pair.a.linkUp());
    ASSERT_TRUE(pair.b.linkUp());

    // The tag in front lets ReceivedFrom find where this text starts among the pane's other
    // output. Both sides send at once, so the text has to survive traffic in both directions.
    std::string fromA = "<A>" + test::Pattern(2000, 1);
    std::string fromB = "<B>" + test::Pattern(2000, 5);
    pair.a.type(fromA);
    pair.b.type(fromB);
    pair.run(900.0f);
    // Without a lost frame the run would say nothing about recovery.
    EXPECT_GT(pair.dropped, 0);
    EXPECT_EQ(test::ReceivedFrom(pair.b, "<A>"), fromA);
    EXPECT_EQ(test::ReceivedFrom(pair.a, "<B>"), fromB);
    EXPECT_TRUE(pair.a.linkUp());
}

INSTANTIATE_TEST_SUITE_P(Channels, TwoStationsOnAir,
                         testing::Values(AirCase{"Lossy", 0.10, 7, 0.0f}, AirCase{"LossyAndSlow", 0.10, 3, 1.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines that come in one piece (a script's input, several lines at once)
// share frames; typed one at a time, the first goes at once.
TEST(TwoStations, LinesTypedInOnePieceShareFrames) {
    for (bool together : {false, true}) {
        SCOPED_TRACE(together ? "in one piece" : "one at a time");
        test::StationPair pair("N0CALL", "N0CALL-2");
        // Three lines of 79 characters, each with its line end, make 240 bytes. They fit in one
        // frame of 256, but not in the 200 the tests above run with.
        ApplyLinkSettings(pair.a.st, {4, 256});
        pair.a.type("C N0CALL-2");
        pair.pump();
        pair.a.takeSent();
        const std::string line(79, 'q');
        {
            // The batch must end before the frames are read, hence the inner block. The optional
            // lets the other pass run the same code without a batch.
            std::optional<InputBatch> batch;
            if (together) batch.emplace(pair.a.st);
            for (int i = 0; i < 3; ++i) pair.a.type(line);
        }
        std::vector<std::size_t> sizes;
        for (const auto& frame : pair.a.takeSent()) {
            auto f = DecodeFrame(frame);
            if (f && (f->control & 0x01) == 0) sizes.push_back(f->info().size());
        }
        if (together) EXPECT_EQ(sizes, std::vector<std::size_t>{240});
        else EXPECT_EQ(sizes, std::vector<std::size_t>{80}) << "the first line at once, the rest behind it";
    }
}

TEST(TwoStations, ConnectTalkDisconnect) {
    test::StationPair pair("N0CALL", "N0CALL-2");
    pair.a.type("C N0CALL-2");
    pair.pump();
    EXPECT_TRUE(pair.b.converse().ends_with("*** Connected to N0CALL\r\n"));
    pair.a.type("<>" + std::string(450, 'x'));
    pair.run(1.0f);
    EXPECT_EQ(test::ReceivedFrom(pair.b, "<>"), "<>" + std::string(450, 'x'));
    pair.b.type("hi back");
    pair.run(1.0f);
    EXPECT_TRUE(pair.a.converse().find("hi back\r\n") != std::string::npos);
    // Back to command mode first; in converse mode the D would be sent to the partner as text.
    pair.a.ctrlC();
    pair.a.type("D");
    pair.run(1.0f);
    EXPECT_FALSE(pair.a.linkUp());
    EXPECT_FALSE(pair.b.linkUp());
    EXPECT_NE(pair.a.converse().find("*** Disconnected from N0CALL-2"), std::string::npos);
    EXPECT_NE(pair.b.converse().find("*** Disconnected from N0CALL"), std::string::npos);
}

}  // namespace
}  // namespace harbor

namespace harbor {
namespace {

TEST(SessionLog, EachLinksTextGoesToAFilePerCallAndDay) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    t.st.SessionLogFolder = test::FreshFolder("sessions");
    t.receive(UFrame("N0CALL", "PEER", 0x3F, true));
    t.receive(IFrame("N0CALL", "PEER", 0, 0, "hello\r"));
    t.type("hi there");
    // The name is made of the partner's call and the station's day. Received and typed text share
    // the file, in the order they came, both with \r\n line ends.
    auto text = t.fs.read(t.st.SessionLogFolder + "/PEER-2026-12-16.log");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "hello\r\nhi there\r\n");
    // No folder can be made under /proc, so each write from here on fails.
    t.st.SessionLogFolder = "/proc/no/such/folder";
    // N(R) = 1 acknowledges "hi there", which went out as frame 0. Two frames follow so that the
    // log fails twice, while the notice may appear once.
    t.receive(IFrame("N0CALL", "PEER", 1, 1, "more\r"));
    t.receive(IFrame("N0CALL", "PEER", 2, 1, "again\r"));
    const std::string said = "*** Session log cannot be written: ";
    const auto first = t.converse().find(said);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(t.converse().find(said, first + 1), std::string::npos) << "said once";
}

}  // namespace
}  // namespace harbor
