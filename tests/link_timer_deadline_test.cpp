// The link timer woken only at the station's next deadline, as the program
// runs it: idle it sleeps, and every timed thing still happens on time.
#include <gtest/gtest.h>

#include "station/console/entries.h"
#include "station/transport/link_timer.h"
#include "station/tools/beacon.h"
#include "support/test_station.h"

namespace harbor {
namespace {

// Advances the clock from deadline to deadline for `seconds`; returns the wake-ups.
int RunByDeadline(test::TestStation& t, float seconds) {
    // The tick runs only when a deadline falls due, so a deadline reported too late shows up as an
    // event missing from the test.
    int wakeups = 0;
    float left = seconds;
    while (left > 0.0f) {
        const auto due = LinkTimerDeadline(t.st);
        // With nothing due before the time is up, the rest passes without a tick. A deadline
        // exactly at the end is left for the next call.
        if (!due || *due >= left) {
            t.mp.clock.advance(left);
            break;
        }
        // A deadline of zero still moves the clock by 1 ms, so the loop always comes to an end.
        const float step = std::max(*due, 0.001f);
        t.mp.clock.advance(step);
        left -= step;
        LinkTimerTick(t.st);
        ++wakeups;
    }
    return wakeups;
}

class Deadlines : public testing::Test {
protected:
    Deadlines() {
        t.load();
        t.openTcp("N0CALL");
        // Drops whatever opening the port sent, so that each test counts only its own frames.
        t.takeSent();
    }
    test::TestStation t;
};

TEST_F(Deadlines, IdleWithTheTncOpenItSleeps) {
    EXPECT_LE(RunByDeadline(t, 60.0f), 60) << "at most once a second";
    EXPECT_TRUE(t.takeSent().empty());
}

TEST_F(Deadlines, AnUnansweredConnectIsRepeatedAndGivenUpOnTime) {
    t.type("C N0CALL-2");
    // The first SABM goes out on the command itself; the repeats are added after the run.
    int sabms = static_cast<int>(t.takeSent().size());
    const int wakeups = RunByDeadline(t, 17.9f);
    sabms += static_cast<int>(t.takeSent().size());
    EXPECT_EQ(sabms, 6);
    EXPECT_TRUE(t.connecting());
    EXPECT_LE(wakeups, 10);
    // Together the two runs reach 18.1 s, so giving up must fall in the last 0.2 s.
    RunByDeadline(t, 0.2f);
    EXPECT_FALSE(t.connecting());
    EXPECT_NE(t.converse().find("*** No response from N0CALL-2"), std::string::npos);
}

TEST_F(Deadlines, TheBeaconGoesOutEveryInterval) {
    EditBeaconInterval(t.st, "1");
    CmdBeaconToggleClick(t.st);
    // The first beacon is due at once. The later runs end at 59.81 s, 60.01 s and 120.01 s, so
    // each beacon falls just inside its run.
    RunByDeadline(t, 0.01f);
    EXPECT_EQ(t.takeSent().size(), 1u) << "the first at once";
    RunByDeadline(t, 59.8f);
    EXPECT_TRUE(t.takeSent().empty());
    RunByDeadline(t, 0.2f);
    EXPECT_EQ(t.takeSent().size(), 1u);
    EXPECT_LE(RunByDeadline(t, 60.0f), 2);
    EXPECT_EQ(t.takeSent().size(), 1u);
}

TEST_F(Deadlines, ReceivedBytesAreCutAfterTheQuietTimeAndAnsweredAfterT2) {
    t.receive(test::UFrame("N0CALL", "PEER", 0x3F, true));
    t.receive(test::IFrame("N0CALL", "PEER", 0, 0, "hello\r"));
    ASSERT_NE(t.converse().find("hello"), std::string::npos);
    t.takeSent();
    RunByDeadline(t, 0.25f);
    EXPECT_TRUE(t.takeSent().empty()) << "T2 not yet over";
    RunByDeadline(t, 0.1f);
    auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    // Byte 14 follows two addresses of 7 bytes and is the control byte: 0x21 is an RR with N(R) 1,
    // acknowledging frame 0.
    EXPECT_EQ(sent[0][14], 0x21);
}

TEST_F(Deadlines, AYappReceiveThatFallsSilentEndsAfterSixtySeconds) {
    t.receive(test::UFrame("N0CALL", "PEER", 0x3F, true));
    t.receive(test::IFrame("N0CALL", "PEER", 0, 0, std::string("\x05\x01", 2)));
    const std::string name = "slow-file.txt";
    // The NULs are added as characters because a string literal would end at them. The length byte
    // sent ahead is 13 + 1 + 3 + 1 = 18.
    std::string header = name + '\0' + "900" + '\0';
    t.receive(test::IFrame("N0CALL", "PEER", 1, 0, std::string("\x01") + static_cast<char>(header.size()) + header));
    ASSERT_NE(t.converse().find("YAPP receiving"), std::string::npos) << t.converse();
    RunByDeadline(t, 55.0f);
    EXPECT_EQ(t.converse().find("timed out"), std::string::npos);
    // Brings the silence from 55 s to 62 s, past the limit of 60 s.
    RunByDeadline(t, 7.0f);
    EXPECT_NE(t.converse().find("*** YAPP transfer timed out: nothing heard for 60 s"), std::string::npos) << t.converse();
}

}  // namespace
}  // namespace harbor
