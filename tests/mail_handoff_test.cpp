/*
 * Checks the command that brings the mail program's window to the front from the terminal. A
 * raiser held in memory stands in for the desktop: each case gives it a set of window titles, and
 * it records which title was asked for and which was raised. A second test makes sure the handoff
 * leaves an open TCP connection and the status text as they were.
 */
#include <gtest/gtest.h>

#include "platform/memory_window_raiser.h"
#include "station/screens/mail_handoff.h"
#include "support/test_station.h"

namespace harbor {
namespace {

struct HandoffCase {
    std::set<std::string> windows;
    bool raised;
};

class MailHandoff : public testing::TestWithParam<HandoffCase> {};

TEST_P(MailHandoff, RaisesTheMailWindowOrWarns) {
    test::TestStation t;
    t.load();
    MemoryWindowRaiser raiser;
    raiser.windows = GetParam().windows;

    CmdReturnToPacketMailClick(t.st, raiser);

    // Found or not, the window is asked for exactly once, by this title.
    EXPECT_EQ(raiser.asked, std::vector<std::string>{"HARBOR MAIL1"});
    if (GetParam().raised) {
        EXPECT_EQ(raiser.raised, std::vector<std::string>{"HARBOR MAIL1"});
        EXPECT_TRUE(t.mp.messages.shown.empty());
    } else {
        EXPECT_TRUE(raiser.raised.empty());
        // Must stop the test here on a mismatch, since the next line indexes the first box.
        ASSERT_EQ(t.mp.messages.shown.size(), 1u);
        const ShownBox& box = t.mp.messages.shown[0];
        EXPECT_EQ(box.text, "HARBOR Packet Mail window not found.");
        EXPECT_EQ(box.title, "HARBOR Terminal");
        EXPECT_EQ(box.icon, BoxIcon::Warning);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, MailHandoff,
                         testing::Values(HandoffCase{{"HARBOR MAIL1"}, true},
                                         HandoffCase{{"HARBOR MAIL1", "HARBOR Terminal"}, true},
                                         HandoffCase{{}, false},
                                         // Only the exact, whole title counts.
                                         HandoffCase{{"HARBOR MAIL", "harbor mail1", "HARBOR MAIL1 "}, false}));

TEST(MailHandoffLinks, LeavesTheTerminalRunning) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    MemoryWindowRaiser raiser;
    raiser.windows = {"HARBOR MAIL1"};
    // Taken after the port is open, so the comparison covers the connected state.
    const std::string before = t.status();
    CmdReturnToPacketMailClick(t.st, raiser);
    EXPECT_EQ(t.status(), before);
    EXPECT_EQ(t.mp.tcp.state(), TcpState::Connected);
}

}  // namespace
}  // namespace harbor
