/*
 * Checks the beacon from three sides: the bytes of the frame, the times it is sent, and the text,
 * destination and path read from the store. The two fixtures load a test station, open its port as
 * a given call and throw away what that sent. A test then sets the interval, clicks the beacon on,
 * runs the station's clock and takes the frames. Taking them empties the list, so each look covers
 * only the time since the last one. BuildBeaconFrame gives the standard beacon that the store
 * tests compare with.
 */
#include <gtest/gtest.h>

#include "ax25/ax25_codec.h"
#include "station/console/entries.h"
#include "station/tools/beacon.h"
#include "core/elapsed.h"
#include "setup/operator_settings.h"
#include "setup/settings_files.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::Hex;

TEST(BeaconFrame, BytesForACallWithSsid) {
    Bytes f = BuildBeaconFrame("n0call-7");
    // Address characters are shifted left one bit, so "C" 0x43 becomes 86 and a padding space 40.
    // The last address byte is 0x60, plus 7 shifted to 0x0E, plus 1 to end the addresses: 6F.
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
    // SSID 0 with the end bit set: the two letters cut off leave no trace in the address, while
    // the text keeps all eight.
    EXPECT_EQ(f[13], 0x61);
    EXPECT_EQ(std::string(f.begin() + 16, f.begin() + 40), "ABCDEFGH Packet Terminal");
}

// An empty frame is the sign that the call cannot be encoded. The literal is split because the C
// of CALL would otherwise be read as another digit of \xC9.
TEST(BeaconFrame, CallThatCannotBeEncodedSendsNothing) { EXPECT_TRUE(BuildBeaconFrame("N\xC9" "CALL").empty()); }

class Beacon : public testing::Test {
protected:
    void SetUp() override {
        t.load();
        t.openTcp("N0CALL");
        t.takeSent();
    }
    // Also clears what was sent, so a bare call serves to discard earlier beacons.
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
    // Stops at 59.6 seconds, just short of the interval; the next 0.6 steps over it.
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
    // With 90 seconds left of the day, the second beacon is due 30 seconds into the next, when the
    // clock's reading has dropped back to near zero. The last check proves that midnight was
    // passed.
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
        // A refused click leaves the beacon off, so each round tries to switch it on anew and
        // shows one message: six texts, six messages.
        CmdBeaconToggleClick(t.st);
        EXPECT_FALSE(t.st.beacon.BeaconOn) << text;
    }
    EXPECT_EQ(t.mp.messages.shown.size(), 6u);
    // 546 is the largest interval taken, and spaces around it do not matter.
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
    // 75 seconds after the first beacon but 45 after the reset: silence shows that the count began
    // again. The next run reaches 60.5.
    t.run(45.0f);
    EXPECT_EQ(beacons(), 0);
    t.run(15.5f);
    EXPECT_EQ(beacons(), 1);
}

}  // namespace
}  // namespace harbor

namespace harbor {
namespace {

class BeaconFromTheStore : public testing::Test {
protected:
    void load(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [key, value] : values) t.mp.store.save(kStoreApp, "Beacon", key, value);
        t.load();
        atLoad = t.converse();
        t.openTcp("N0CALL-7");
        t.takeSent();
    }
    // Empty unless exactly one frame went out. Meant for one call a test, as a second click would
    // switch the beacon off.
    Bytes beacon() {
        EditBeaconInterval(t.st, "1");
        CmdBeaconToggleClick(t.st);
        t.run(0.1f);
        auto sent = t.takeSent();
        return sent.size() == 1 ? sent[0] : Bytes{};
    }
    test::TestStation t;
    // What the converse box said when the window loaded.
    std::string atLoad;
};

TEST_F(BeaconFromTheStore, TextDestinationAndPath) {
    load({{"Text", "Line one\\nLine two"}, {"Destination", "beacon"}, {"Path", "wide1-1, WIDE2-1"}});
    const Bytes f = beacon();
    ASSERT_FALSE(f.empty());
    // Four addresses of seven bytes, then control and protocol: 30 bytes. The source now ends in
    // 6E, without the end bit, which moves to the last path entry: 63.
    EXPECT_EQ(Hex(ByteView(f).first(30)),
              "84 8A 82 86 9E 9C 60 9C 60 86 82 98 98 6E AE 92 88 8A 62 40 62 AE 92 88 8A 64 40 63 03 F0");
    EXPECT_EQ(std::string(f.begin() + 30, f.end()), "Line one\r\nLine two\r\n");
    EXPECT_EQ(atLoad, "");
}

TEST_F(BeaconFromTheStore, NothingStoredIsTheStandardBeacon) {
    load({});
    EXPECT_EQ(beacon(), BuildBeaconFrame("N0CALL-7"));
}

TEST_F(BeaconFromTheStore, UnusableValuesAreSaidOnceAndGiveTheDefaults) {
    // The temporary string lives until load() returns, and load() has saved it by then. 300
    // characters and CR LF make the 302 in the notice.
    load({{"Text", std::string(300, 'x').c_str()}, {"Destination", "NOT A CALL"}, {"Path", "RELAY,BAD-99"}});
    const std::string c = atLoad;
    for (auto said : {"*** The stored beacon text is too long for one frame (302 of 256 bytes in Latin-1)",
                      "*** The stored beacon destination \"NOT A CALL\" is not a valid call - CQ is used",
                      "*** The stored beacon path \"RELAY,BAD-99\" is not a list of valid calls - no path is used"}) {
        const auto at = c.find(said);
        EXPECT_NE(at, std::string::npos) << said << "\n" << c;
        EXPECT_EQ(c.find(said, at + 1), std::string::npos) << said;
    }
    const std::string before = t.converse();
    EXPECT_EQ(beacon(), BuildBeaconFrame("N0CALL-7"));
    t.run(60.0f);
    EXPECT_EQ(t.converse(), before) << "nothing said again";
}

TEST(BeaconText, StoredFormRoundTrips) {
    // The backslash cases matter most: a typed backslash and n must not come back as a line break.
    for (std::string text : {"a\rb\r", "back\\slash\r", "n\\n\r"})
        EXPECT_EQ(ReadBeaconText(StoredBeaconText(text)), text) << text;
    // A backslash with n and a real newline both read as a CR.
    EXPECT_EQ(ReadBeaconText("one\\ntwo\nthree"), "one\rtwo\rthree");
}

}  // namespace
}  // namespace harbor
