// The monitor's detailed lines: a table of frames and what the operator reads.
#include <gtest/gtest.h>

#include "ax25/monitor_detail.h"
#include "station/console/console_output.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::IFrame;
using test::SFrame;
using test::UFrame;

// Compares DetailLines with the exact text expected for one frame at a time, then checks through a
// whole station that MonitorDetail chooses these lines for received and sent frames alike. The
// table hands in the time itself, while the station test looks only at how each line ends, so its
// clock does not matter.
TEST(MonitorDetail, FramesAndTheirLines) {
    Bytes viaUsed = test::UiFrame("APRS", "N0CALL-7", "!4903.50N");
    // Seven bytes go in after the destination and source addresses (7 + 7 = 14) to hold one
    // digipeater. Bit 0 marks the last address, so it is cleared in byte 13 and set in byte 20,
    // where 0x80 also says "repeated" and gives the asterisk.
    viaUsed.insert(viaUsed.begin() + 14, 7, 0);
    Ax25EncodeCall("WIDE1-1", viaUsed, 14);
    viaUsed[13] &= 0xFE;
    viaUsed[20] |= 0x81;
    struct Case {
        Bytes frame;
        bool sent;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {UFrame("PEER", "N0CALL", 0x3F, true), true, {"10:00:05 sent N0CALL > PEER [SABM P C]"}},
        {UFrame("N0CALL", "PEER", 0x73, false), false, {"10:00:05 PEER > N0CALL [UA F R]"}},
        {UFrame("N0CALL", "PEER", 0x0F, false), false, {"10:00:05 PEER > N0CALL [DM R]"}},
        {SFrame("N0CALL", "PEER", 0x01, 2, false, false), false, {"10:00:05 PEER > N0CALL [RR2 R]"}},
        {SFrame("N0CALL", "PEER", 0x09, 5, true, true), false, {"10:00:05 PEER > N0CALL [REJ5 P C]"}},
        {IFrame("N0CALL", "PEER", 3, 1, "one\r\ntwo\rthree"), false,
         {"10:00:05 PEER > N0CALL [I N(S)=3 N(R)=1 C] one", "    two", "    three"}},
        {viaUsed, false, {"10:00:05 N0CALL-7 > APRS via WIDE1-1* [UI] !4903.50N"}},
        {Bytes{1, 2, 3}, false, {}},
    };
    // 36005.5 s is 10 hours and 5.5 seconds, shown as 10:00:05 with the fraction dropped.
    for (const auto& c : cases) EXPECT_EQ(DetailLines(c.frame, c.sent, 36005.5f), c.lines);
}

TEST(MonitorDetail, TheStationShowsBothDirectionsWhenOn) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    t.st.MonitorDetail = true;
    t.receive(UFrame("N0CALL", "PEER", 0x3F, true));
    // One SABM gives two lines, since the station's own UA is monitored too.
    ASSERT_EQ(t.monitor().size(), 2u);
    EXPECT_TRUE(t.monitor()[0].ends_with(" PEER > N0CALL [SABM P C]"));
    EXPECT_TRUE(t.monitor()[1].ends_with(" sent N0CALL > PEER [UA F R]"));
    t.st.MonitorDetail = false;
    t.receive(test::UiFrame("CQ", "X", "hi"));
    EXPECT_EQ(t.monitor().back(), "X > CQ [UI] hi") << "off: the usual line";
}

}  // namespace
}  // namespace harbor
