// A station picked in the list of stations heard is called on a free
// channel, by the path it was heard on; nothing goes into the typed line.
#include <gtest/gtest.h>

#include "ax25/ax25_codec.h"
#include "station/channel/frame_dispatch.h"
#include "station/channel/panes.h"
#include "station/tools/heard_connect.h"
#include "support/test_station.h"

namespace harbor {
namespace {

struct PathCase {
    const char* heard;
    std::vector<std::string> back;
};

TEST(PathBack, TheRepeatersLastFirst) {
    const PathCase cases[] = {
        {"", {}},
        {"D1*,D2*", {"D2", "D1"}},
        {"D1*,WIDE2-1", {"D1"}},   // the rest of the path was not used
        {"D1,D2", {}},             // heard before any repeat
        {"RELAY-0*", {"RELAY"}},
        {"BAD CALL*", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(PathBack(c.heard), c.back) << c.heard;
}

// The SABMs sent since the last take: destination, source, then each digipeater.
std::vector<std::vector<std::string>> Sabms(test::TestStation& t) {
    std::vector<std::vector<std::string>> out;
    for (const auto& f : t.takeSent()) {
        auto control = WalkAddresses(f);
        if (!control || (f[*control] & 0xEF) != 0x2F) continue;
        std::vector<std::string> calls{Ax25DecodeCall(f, 0), Ax25DecodeCall(f, 7)};
        for (std::size_t at = 14; at < *control; at += 7) calls.push_back(Ax25DecodeCall(f, at));
        out.push_back(calls);
    }
    return out;
}

class HeardConnect : public testing::Test {
protected:
    void SetUp() override {
        t.load();
        t.openTcp("N0CALL");
        // W2FAR-8 was heard through RELAY; K1ABC directly.
        Bytes far = test::Addresses({"ID"}, {"W2FAR-8"}, {"RELAY"});
        far[20] |= 0x80;
        far.insert(far.end(), {0x03, 0xF0, 'h', 'i'});
        t.receive(far);
        t.receive(test::UiFrame("CQ", "K1ABC", "cq"));
        t.takeSent();
    }
    void callOn(int k, const std::string& call) {
        SelectPane(t.st, k);
        t.type("C " + call);
    }
    test::TestStation t;
};

TEST_F(HeardConnect, OnTheShownChannelWhenItIsFree) {
    t.typeOnly("half");
    EXPECT_EQ(ConnectHeardStation(t.st, "W2FAR-8"), 1);
    EXPECT_EQ(Sabms(t), (std::vector<std::vector<std::string>>{{"W2FAR-8", "N0CALL", "RELAY"}}));
    EXPECT_EQ(t.st.panes.ActiveChannel, 1);
    EXPECT_NE(t.converse().find("*** Connecting to W2FAR-8 via RELAY...\r\n"), std::string::npos) << t.converse();
    EXPECT_EQ(t.mp.converse.input(), "half") << "the typed line is the operator's";
}

TEST_F(HeardConnect, FromTheMonitorOnChannel1) {
    SelectPane(t.st, 0);
    EXPECT_EQ(ConnectHeardStation(t.st, "K1ABC"), 1);
    EXPECT_EQ(Sabms(t), (std::vector<std::vector<std::string>>{{"K1ABC", "N0CALL"}}));
    EXPECT_EQ(t.st.panes.ActiveChannel, 1);
}

// Channel 1 talks to PEER: the call goes on channel 2, never to PEER as text.
TEST_F(HeardConnect, ABusyChannelLeavesItToTheLowestFreeOfTheOthers) {
    t.receive(test::UFrame("N0CALL", "PEER", 0x3F, true));
    t.takeSent();
    EXPECT_EQ(ConnectHeardStation(t.st, "W2FAR-8"), 2);
    const auto sent = Sabms(t);
    EXPECT_EQ(sent, (std::vector<std::vector<std::string>>{{"W2FAR-8", "N0CALL", "RELAY"}}));
    EXPECT_EQ(t.st.panes.ActiveChannel, 2);
    EXPECT_NE(t.converse().find("*** Channel 1 is in use: connecting to W2FAR-8 via RELAY on channel 2...\r\n"),
              std::string::npos)
        << t.converse();
    EXPECT_TRUE(t.linkUp(1));

    // Channel 3 shown and free takes the next one; then 4 and 5 fill, and 1 and 2 are busy.
    SelectPane(t.st, 3);
    EXPECT_EQ(ConnectHeardStation(t.st, "K1ABC"), 3);
    callOn(4, "N0FOUR");
    callOn(5, "N0FIVE");
    t.takeSent();
    SelectPane(t.st, 4);
    t.receive(test::UiFrame("CQ", "N0LATE", "cq"));
    EXPECT_EQ(ConnectHeardStation(t.st, "N0LATE"), 0);
    EXPECT_TRUE(Sabms(t).empty());
    EXPECT_NE(t.converse().find("*** No free channel to connect to N0LATE: channels 1 to 5 are in use\r\n"),
              std::string::npos)
        << t.converse();
}

TEST_F(HeardConnect, WithChannels2To5BusyChannel1IsUsedLast) {
    for (int k = 2; k <= 5; ++k) callOn(k, "N0CH" + std::to_string(k));
    t.takeSent();
    EXPECT_EQ(ConnectHeardStation(t.st, "K1ABC"), 1);
    EXPECT_EQ(Sabms(t), (std::vector<std::vector<std::string>>{{"K1ABC", "N0CALL"}}));
    EXPECT_EQ(t.st.panes.ActiveChannel, 1);
}

TEST_F(HeardConnect, AStationAlreadyOnAChannelIsShownThere) {
    callOn(3, "K1ABC");
    SelectPane(t.st, 1);
    t.takeSent();
    EXPECT_EQ(ConnectHeardStation(t.st, "K1ABC"), 0);
    EXPECT_TRUE(Sabms(t).empty()) << "a second link with the same calls would take the first one's frames";
    EXPECT_EQ(t.st.panes.ActiveChannel, 3);
    EXPECT_NE(t.converse().find("*** K1ABC is already on channel 3\r\n"), std::string::npos) << t.converse();
}

TEST(HeardConnectIdle, WithoutATncNothingIsCalled) {
    test::TestStation t;
    t.load();
    EXPECT_EQ(ConnectHeardStation(t.st, "K1ABC"), 0);
    EXPECT_NE(t.converse().find("*** Open TCP or Serial first\r\n"), std::string::npos) << t.converse();
    EXPECT_FALSE(t.connecting());
}

}  // namespace
}  // namespace harbor
