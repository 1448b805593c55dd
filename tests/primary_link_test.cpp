// Making, accepting and ending the primary connection, on one station fed
// frames by hand.
#include <gtest/gtest.h>

#include "ax25/ax25_codec.h"
#include "station/console/keyboard.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::Hex;
using test::UFrame;

// Feeds typed commands and hand-built frames to one station and checks the bytes it answers with,
// the link state and the converse pane. Each look at the sent frames empties the list, so tests
// discard the frames of one step before they count those of the next. Retries and give-up times
// are reached by running the clock. The control values are U frames, where bit 4 is P or F: 0x3F
// SABM, 0x73 UA, 0x53 DISC, 0x1F DM and 0x7F SABME.
class PrimaryLink : public testing::Test {
protected:
    void SetUp() override {
        t.load();
        t.openTcp("N0CALL");
        t.takeSent();
    }
    // Control bytes of the frames sent since the last look.
    std::vector<int> controls() {
        std::vector<int> out;
        for (const auto& f : t.takeSent()) out.push_back(f.back());
        return out;
    }
    void connectTo(const std::string& line = "C N0CALL-2") {
        t.type(line);
    }
    test::TestStation t;
};

TEST_F(PrimaryLink, ConnectSendsSabmAndUaBringsTheLinkUp) {
    connectTo("c n0call-2");
    auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    // Each letter is shifted left by one: N is 0x4E and becomes 9C. E4 is the command bit 0x80,
    // the reserved bits 0x60 and SSID 2 shifted to 4. In 61 the low bit marks the end of the
    // addresses. The call typed in small letters goes out in capitals.
    EXPECT_EQ(Hex(sent[0]), "9C 60 86 82 98 98 E4 9C 60 86 82 98 98 61 3F");
    EXPECT_EQ(t.status(), "Connecting to N0CALL-2...");
    t.receive(UFrame("N0CALL", "N0CALL-2", 0x73, false));
    EXPECT_TRUE(t.linkUp());
    EXPECT_FALSE(t.connecting());
    EXPECT_TRUE(t.converse().ends_with("\r\n*** Connected to N0CALL-2\r\n"));
    EXPECT_EQ(t.status(), "Connected to N0CALL-2");
    EXPECT_EQ(t.mp.controls.button(ButtonId::ChannelPane1).caption(), "N0CALL-2");
}

// The time to give up is interval times tries: 3 s x 6 = 18 s direct, 8 s x 9 = 72 s through one
// digipeater. Both cases use the same station, so the first attempt must leave it ready for
// another.
TEST_F(PrimaryLink, UnansweredSabmIsRepeatedThenGivenUp) {
    struct Case {
        const char* command;
        float interval;
        int sabms;
        float giveUp;
    };
    for (auto c : {Case{"C N0CALL-2", 3.0f, 6, 18.0f}, Case{"C N0CALL-2 VIA DIGI", 8.0f, 9, 72.0f}}) {
        SCOPED_TRACE(c.command);
        connectTo(c.command);
        controls();
        float elapsed = 0;
        // The first SABM was already taken above, so the count starts at one.
        int sabms = 1;
        // Stops half a second early, so that the last wait is seen still running; the 0.8 s below
        // then crosses the limit.
        while (elapsed < c.giveUp - 0.5f) {
            t.run(0.1f);
            elapsed += 0.1f;
            sabms += static_cast<int>(controls().size());
        }
        EXPECT_EQ(sabms, c.sabms);
        EXPECT_TRUE(t.connecting());
        t.run(0.8f);
        EXPECT_FALSE(t.connecting());
        EXPECT_TRUE(t.converse().ends_with("\r\n*** No response from N0CALL-2\r\n\r\ncmd:"));
        EXPECT_EQ(t.channelCaption(), "Channel 1");
        EXPECT_EQ(t.status(), "Ready");
    }
}

// Three addresses and a control byte make 22 bytes. The source's low bit is clear because another
// address follows. 65 is the reserved bits 0x60, SSID 2 shifted to 4 and the end bit, with the H
// bit still clear.
TEST_F(PrimaryLink, DigipeatedSabmCarriesThePath) {
    connectTo("C N0CALL-2 via digi-2");
    auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 22u);
    EXPECT_EQ(sent[0][13] & 1, 0);
    EXPECT_EQ(Hex(ByteView(sent[0]).subspan(14, 7)), "88 92 8E 92 40 40 65");
    EXPECT_EQ(sent[0][21], 0x3F);
}

TEST_F(PrimaryLink, RefusalAndDisconnectMessages) {
    connectTo();
    t.receive(UFrame("N0CALL", "OTHER", 0x1F, false));
    EXPECT_TRUE(t.connecting()) << "a DM from another station is ignored";
    t.receive(UFrame("N0CALL", "N0CALL-2", 0x1F, false));
    EXPECT_FALSE(t.connecting());
    EXPECT_TRUE(t.converse().ends_with("\r\n*** Connection refused by N0CALL-2\r\n\r\ncmd:"));
}

TEST_F(PrimaryLink, DisconnectIsRepeatedThenDropped) {
    connectTo();
    t.receive(UFrame("N0CALL", "N0CALL-2", 0x73, false));
    controls();
    t.type("x");  // text is queued, not a command, while connected
    controls();
    t.ctrlC();
    t.type("D");
    EXPECT_EQ(controls(), std::vector<int>{0x53});
    t.run(7.5f);
    EXPECT_EQ(controls(), (std::vector<int>{0x53, 0x53, 0x53}));
    EXPECT_TRUE(t.linkUp());
    t.run(0.7f);
    EXPECT_FALSE(t.linkUp());
    EXPECT_TRUE(t.converse().ends_with(
        "\r\n*** Disconnected from N0CALL-2 - no UA/DM received\r\n*** 2 characters not sent\r\n\r\ncmd:"))
        << t.converse();
}

// The same UA means two things: the first answers the SABM and brings the link up, the second
// answers the DISC and ends it. The station's state decides.
TEST_F(PrimaryLink, UaToTheDiscEndsTheLink) {
    connectTo();
    t.receive(UFrame("N0CALL", "N0CALL-2", 0x73, false));
    DisconnectTerminal(t.st);
    t.receive(UFrame("N0CALL", "N0CALL-2", 0x73, false));
    EXPECT_FALSE(t.linkUp());
    EXPECT_TRUE(t.converse().ends_with("\r\n*** Disconnected from N0CALL-2\r\n\r\ncmd:"));
    EXPECT_EQ(t.mp.controls.button(ButtonId::ChannelPane1).caption(), "Channel 1");
}

// F copies P from the command: SABM 0x3F has P set and gets UA 0x73, while 0x2F has it clear and
// gets DM 0x0F. The second caller is turned away without disturbing the first link.
TEST_F(PrimaryLink, IncomingSabmIsAcceptedWithTheFinalBitOfItsPoll) {
    t.receive(UFrame("N0CALL", "CALLER-4", 0x3F, true));
    auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Hex(sent[0]), Hex(UFrame("CALLER-4", "N0CALL", 0x73, false)));
    EXPECT_TRUE(t.linkUp());
    EXPECT_EQ(t.channelCaption(), "CALLER-4");
    EXPECT_TRUE(t.converse().ends_with("\r\n*** Connected to CALLER-4\r\n"));
    t.receive(UFrame("N0CALL", "SECOND", 0x2F, true));
    sent = t.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][14], 0x0F) << "a second caller gets DM without F";
    EXPECT_EQ(t.channelCaption(), "CALLER-4");
}

// The answer lists the digipeaters in reverse. Its H bits start clear, because neither has
// repeated this frame yet, and the end bit moves to RELAYA, now the last address.
TEST_F(PrimaryLink, AnswerToADigipeatedSabmGoesBackTheWayItCame) {
    Bytes sabm = UFrame("N0CALL", "CALLER", 0x3F, true, {"RELAYA", "RELAYB"});
    sabm[20] |= 0x80;  // both digipeaters have repeated it
    sabm[27] |= 0x80;
    t.receive(sabm);
    auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 29u);
    EXPECT_EQ(Ax25DecodeCall(sent[0], 14), "RELAYB");
    EXPECT_EQ(Ax25DecodeCall(sent[0], 21), "RELAYA");
    EXPECT_EQ(sent[0][20] & 0x81, 0x00);
    EXPECT_EQ(sent[0][27] & 0x81, 0x01);
    EXPECT_EQ(sent[0][28], 0x73);
}

TEST_F(PrimaryLink, FramesForOtherCallsAreIgnored) {
    t.receive(UFrame("N0CALL-1", "CALLER", 0x3F, true));
    t.receive(UFrame("N0CALL-3", "CALLER", 0x3F, true));  // mailbox not enabled
    EXPECT_TRUE(t.takeSent().empty());
    // AX.25: a DISC in the disconnected state is answered with DM.
    t.receive(UFrame("N0CALL", "CALLER", 0x53, true));
    EXPECT_EQ(t.takeSent().size(), 1u);
    EXPECT_FALSE(t.linkUp());
}

// The same DISC gets UA while the link is up and DM once it is gone, so a caller who missed the UA
// can still finish.
TEST_F(PrimaryLink, DiscAfterALinkHasEndedGetsDm) {
    t.receive(UFrame("N0CALL", "CALLER", 0x3F, true));
    t.receive(UFrame("N0CALL", "CALLER", 0x53, true));
    EXPECT_EQ(controls(), (std::vector<int>{0x73, 0x73}));
    EXPECT_TRUE(t.converse().ends_with("\r\n*** Disconnected from CALLER\r\n\r\ncmd:"));
    t.receive(UFrame("N0CALL", "CALLER", 0x53, true));
    EXPECT_EQ(controls(), std::vector<int>{0x1F});
}

// A far station whose link we lost with our TNC goes on polling: a DM with F
// ends its link at once. Only a poll to our own call from a valid call gets one.
TEST_F(PrimaryLink, APollWithoutALinkGetsDm) {
    struct Case {
        const char* label;
        Bytes frame;
        bool dm;
    };
    // The sequence numbers fit no link here and do not matter: what counts is a command with P
    // set, a valid caller and our own call.
    const Case cases[] = {
        {"RR poll", test::SFrame("N0CALL", "N0CALL-2", 0x01, 6, true, true), true},
        {"RNR poll", test::SFrame("N0CALL", "N0CALL-2", 0x05, 6, true, true), true},
        {"REJ poll", test::SFrame("N0CALL", "N0CALL-2", 0x09, 6, true, true), true},
        {"I poll", test::IFrame("N0CALL", "N0CALL-2", 2, 6, "are you there?\r", true), true},
        {"I without poll", test::IFrame("N0CALL", "N0CALL-2", 2, 6, "are you there?\r"), false},
        {"RR response with F", test::SFrame("N0CALL", "N0CALL-2", 0x01, 6, true, false), false},
        {"another call", test::SFrame("N0CALL-5", "N0CALL-2", 0x01, 6, true, true), false},
        {"invalid caller", test::SFrame("N0CALL", "AB$CD", 0x01, 6, true, true), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        t.receive(c.frame);
        const auto sent = t.takeSent();
        if (!c.dm) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        // In 64 the destination's command bit is clear and in E1 the source's is set, which marks
        // a response; 1F is DM with F.
        EXPECT_EQ(Hex(sent[0]), "9C 60 86 82 98 98 64 9C 60 86 82 98 98 E1 1F");
        EXPECT_FALSE(t.linkUp());
    }
}

// SABME asks for the extended, modulo 128 mode. The DM refuses it without bringing a link up, and
// a call that is not ours gets no answer at all.
TEST_F(PrimaryLink, SabmeToTheStationGetsDmSoAVersionTwoPeerFallsBack) {
    t.receive(UFrame("N0CALL", "N0CALL-2", 0x7F, true));
    auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Hex(sent[0]), "9C 60 86 82 98 98 64 9C 60 86 82 98 98 E1 1F");
    EXPECT_FALSE(t.linkUp());
    t.receive(UFrame("N0CALL-7", "N0CALL-2", 0x7F, true));
    EXPECT_TRUE(t.takeSent().empty());
}

TEST_F(PrimaryLink, CancelledConnectAttemptSendsNothingMore) {
    connectTo();
    controls();
    t.ctrlC();
    t.type("D");
    EXPECT_NE(t.converse().find("*** Connect attempt cancelled\r\n\r\ncmd:"), std::string::npos);
    // Twenty seconds lie beyond the 18 s that a direct attempt lasts, so a retry timer left
    // running would show. Nothing was taken after the cancel, so a DISC would be caught too.
    t.run(20.0f);
    EXPECT_TRUE(controls().empty());
}

}  // namespace
}  // namespace harbor

namespace harbor {
namespace {

TEST(PrimaryLinkPath, CallerThroughADigipeaterHearsEveryFrameThroughIt) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    Bytes sabm = test::UFrame("N0CALL", "FAR", 0x3F, true, {"RELAY"});
    sabm[20] |= 0x80;
    t.receive(sabm);
    Bytes i = test::IFrame("N0CALL", "FAR", 0, 0, "hello\r");
    // Puts RELAY's seven bytes, copied from the SABM with H and end bit set, behind the source
    // address. The source's own end bit must then be cleared, or the address field would stop
    // before RELAY.
    i.insert(i.begin() + 14, sabm.begin() + 14, sabm.begin() + 21);
    i[13] &= 0xFE;
    t.receive(i);
    t.run(0.3f);  // T2: acknowledged once the burst is over
    t.type("answer");
    auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 3u) << "UA, RR, I";
    for (const auto& f : sent) EXPECT_EQ(Ax25DecodeCall(f, 14), "RELAY");
}

TEST(PrimaryLinkPath, FailedDigipeatedAttemptLeavesNoPathForTheNextCaller) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    t.type("C FAR VIA RELAY");
    // Longer than the 72 s an attempt through one digipeater takes to give up.
    t.run(80.0f);
    ASSERT_NE(t.converse().find("*** No response from FAR"), std::string::npos);
    t.takeSent();
    t.receive(test::UFrame("N0CALL", "NEAR", 0x3F, true));
    t.receive(test::IFrame("N0CALL", "NEAR", 0, 0, "hi\r"));
    t.run(0.3f);
    auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 2u);
    // Two addresses and a control byte make 15 bytes; a path left over from FAR would make 22.
    for (const auto& f : sent) EXPECT_EQ(f.size(), 15u) << "direct";
}

}  // namespace
}  // namespace harbor
