#include <gtest/gtest.h>

#include "ax25/ax25_codec.h"
#include "station/console/entries.h"
#include "station/tools/beacon.h"
#include "core/elapsed.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::Hex;

TEST(BeaconFrame, BytesForACallWithSsid) {
    Bytes f = BuildBeaconFrame("n0call-7");
    EXPECT_EQ(Hex(ByteView(f).first(16)), "86 A2 40 40 40 40 60 9C 60 86 82 98 98 6F 03 F0");
    std::string info(f.begin() + 16, f.end());
    EXPECT_EQ(info,
              "N0CALL Packet Terminal\r\nConnect: N0CALL-7\r\n"
              "If Not Available Connect to HARBOR-11 Packet Mail Server to leave a packet mail or text message\r\n"
              "If you connect but I don't answer Please leave a Packet Mail here or a text message at :N0CALL-3\r\n") << "the mailbox call the terminal answers";
}

TEST(BeaconFrame, LongCallIsCutInTheAddressOnly) {
    Bytes f = BuildBeaconFrame("ABCDEFGH");
    EXPECT_EQ(Ax25DecodeCall(f, 7), "ABCDEF");
    EXPECT_EQ(f[13], 0x61);
    EXPECT_EQ(std::string(f.begin() + 16, f.begin() + 40), "ABCDEFGH Packet Terminal");
}

TEST(BeaconFrame, CallThatCannotBeEncodedSendsNothing) { EXPECT_TRUE(BuildBeaconFrame("N\xC9" "CALL").empty()); }

class Beacon : public testing::Test {
protected:
    void SetUp() override {
        t.load();
        t.openTcp("N0CALL");
        t.takeSent();
    }
    int beacons() {
        int n = 0;
        for (const auto& f : t.takeSent()) n += f[14] == 0x03;
        return n;
    }
    void setInterval(const std::string& text) { EditBeaconInterval(t.st, text); }
    test::TestStation t;
};

TEST_F(Beacon, FirstAtTheNextTickThenEveryInterval) {
    setInterval("1");
    CmdBeaconToggleClick(t.st);
    EXPECT_EQ(t.mp.controls.button(ButtonId::Beacon).caption(), "Beacon ON");
    t.run(0.1f);
    EXPECT_EQ(beacons(), 1);
    t.run(59.5f);
    EXPECT_EQ(beacons(), 0);
    t.run(0.6f);
    EXPECT_EQ(beacons(), 1);
    CmdBeaconToggleClick(t.st);
    EXPECT_EQ(t.mp.controls.button(ButtonId::Beacon).caption(), "Beacon OFF");
    t.run(180.0f);
    EXPECT_EQ(beacons(), 0);
}

TEST_F(Beacon, KeepsItsPeriodAcrossMidnight) {
    t.mp.clock.set(kSecondsPerDay - 90.0f);
    setInterval("2");
    CmdBeaconToggleClick(t.st);
    t.run(0.1f);
    EXPECT_EQ(beacons(), 1);
    t.run(119.5f);
    EXPECT_EQ(beacons(), 0);
    t.run(0.6f);
    EXPECT_EQ(beacons(), 1);
    EXPECT_LT(t.mp.clock.secondsSinceMidnight(), 60.0f);
}

TEST_F(Beacon, UnusableIntervalIsRefused) {
    for (auto text : {"abc", "0", "-5", "547", "1.5", ""}) {
        setInterval(text);
        CmdBeaconToggleClick(t.st);
        EXPECT_FALSE(t.st.beacon.BeaconOn) << text;
    }
    EXPECT_EQ(t.mp.messages.shown.size(), 6u);
    setInterval(" 546 ");
    CmdBeaconToggleClick(t.st);
    EXPECT_TRUE(t.st.beacon.BeaconOn);
}

TEST_F(Beacon, OpeningALinkRestartsTheInterval) {
    setInterval("1");
    CmdBeaconToggleClick(t.st);
    t.run(0.1f);
    beacons();
    t.run(30.0f);
    ResetBeaconTimer(t.st);
    t.run(45.0f);
    EXPECT_EQ(beacons(), 0);
    t.run(15.5f);
    EXPECT_EQ(beacons(), 1);
}

}  // namespace
}  // namespace harbor
