// The I/O-free cores of the TNC links: when a TCP attempt gives up or is
// tried again, and when bytes waiting for a serial TNC are a stall.
#include <gtest/gtest.h>

#include "station/transport/tcp_attempts.h"
#include "station/transport/write_watch.h"

namespace harbor {
namespace {

using Due = TcpAttempts::Due;

TEST(TcpAttempts, AnUnansweredAttemptGivesUpAfterTenSeconds) {
    TcpAttempts a;
    EXPECT_EQ(a.deadline(0.0f), std::nullopt);
    a.started(100.0f);
    EXPECT_EQ(a.due(109.9f), Due::Nothing);
    EXPECT_FLOAT_EQ(*a.deadline(104.0f), 6.0f);
    EXPECT_EQ(a.due(110.0f), Due::GiveUp);
    a.up();
    EXPECT_EQ(a.due(200.0f), Due::Nothing);
    EXPECT_EQ(a.deadline(200.0f), std::nullopt);
}

TEST(TcpAttempts, ALostLinkIsTriedAgainUntilItIsBackOrStopped) {
    TcpAttempts a;
    a.started(0.0f);
    a.up();
    a.lost(50.0f);
    EXPECT_TRUE(a.reconnecting());
    EXPECT_EQ(a.due(59.0f), Due::Nothing);
    EXPECT_EQ(a.due(60.0f), Due::TryAgain);
    a.started(60.0f);
    // While the retry is out, only its own time limit counts.
    EXPECT_EQ(a.due(65.0f), Due::Nothing);
    EXPECT_EQ(a.due(70.0f), Due::GiveUp);
    a.failed(70.0f);
    EXPECT_TRUE(a.reconnecting());
    EXPECT_FLOAT_EQ(*a.deadline(72.0f), 8.0f);
    EXPECT_EQ(a.due(80.0f), Due::TryAgain);
    a.stop();
    EXPECT_EQ(a.due(500.0f), Due::Nothing);
    EXPECT_FALSE(a.reconnecting());
}

TEST(TcpAttempts, MidnightDoesNotStopTheClock) {
    TcpAttempts a;
    a.started(86395.0f);
    EXPECT_EQ(a.due(2.0f), Due::Nothing);
    EXPECT_EQ(a.due(5.0f), Due::GiveUp);
}

TEST(WriteWatch, BytesThatStopMovingAreSaidOnceUntilWritesGoThrough) {
    WriteWatch w;
    EXPECT_FALSE(w.pending(0, 0.0f));
    EXPECT_FALSE(w.pending(100, 1.0f));
    EXPECT_TRUE(w.waiting());
    EXPECT_FALSE(w.pending(80, 5.0f));   // moving: the wait starts again
    EXPECT_FALSE(w.pending(80, 9.9f));
    EXPECT_TRUE(w.pending(80, 10.0f));
    EXPECT_FALSE(w.pending(80, 20.0f));  // said once
    EXPECT_FALSE(w.failed());            // one line for the one problem
    EXPECT_FALSE(w.pending(0, 21.0f));
    w.wrote(0);
    EXPECT_TRUE(w.failed());             // a new problem after writes went through
}

TEST(WriteWatch, AWriteThatLeavesBytesWaitingDoesNotClearWhatWasSaid) {
    WriteWatch w;
    EXPECT_TRUE(w.failed());
    w.wrote(10);
    EXPECT_FALSE(w.failed());
    w.wrote(0);
    EXPECT_TRUE(w.failed());
}

}  // namespace
}  // namespace harbor
