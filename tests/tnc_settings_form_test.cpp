// The TNC settings dialog's values: a form with a bad field changes nothing
// and names the field; a good one takes effect on the air at once and is
// there again at the next start.
#include <gtest/gtest.h>

#include "ax25/ax25_codec.h"
#include "setup/settings_files.h"
#include "station/screens/tnc_settings_form.h"
#include "station/channel/panes.h"
#include "station/tools/beacon.h"
#include "station/transport/tcp_link.h"
#include "support/test_station.h"

namespace harbor {
namespace {

// A form that passes every check. Each bad case spoils one field of it. The mixed case, the blank
// in the path and the bare line feed are there to be tidied up, as the second test checks.
TncSettingsForm Good() {
    TncSettingsForm f;
    f.kissHost = "127.0.0.1";
    f.kissPort = "8100";
    f.agwHost = "localhost";
    f.agwPort = "8000";
    f.maxFrame = 4;
    f.pacLen = 128;
    f.yappBlockSize = 250;
    f.beaconText = "N0AAA in the harbor\nmail to N0AAA-3";
    f.beaconDestination = "id";
    f.beaconPath = "wide1-1, WIDE2-2";
    return f;
}

TEST(TncSettingsForm, ABadFieldIsNamedAndNothingChanges) {
    struct Case {
        const char* what;
        void (*spoil)(TncSettingsForm&);
        const char* problem;
    };
    const Case cases[] = {
        {"port", [](TncSettingsForm& f) { f.kissPort = "81000"; }, "The KISS address \"127.0.0.1:81000\""},
        {"host", [](TncSettingsForm& f) { f.agwHost = "two words"; }, "The AGW address"},
        {"empty host", [](TncSettingsForm& f) { f.kissHost = ""; }, "The KISS address"},
        {"radio port", [](TncSettingsForm& f) { f.radioPort = 16; }, "The radio port must be 0..15"},
        {"maxframe", [](TncSettingsForm& f) { f.maxFrame = 8; }, "MaxFrame must be 1..7"},
        {"paclen", [](TncSettingsForm& f) { f.pacLen = 20; }, "PacLen must be 32..256"},
        {"yapp block", [](TncSettingsForm& f) { f.yappBlockSize = 0; }, "The YAPP block size must be 1..256"},
        {"destination", [](TncSettingsForm& f) { f.beaconDestination = "TOOLONGCALL"; }, "The beacon destination"},
        {"path", [](TncSettingsForm& f) { f.beaconPath = "A1,BAD-99"; }, "The beacon path \"A1,BAD-99\""},
        {"text", [](TncSettingsForm& f) { f.beaconText = std::string(300, 'x'); }, "The beacon text is too long"},
        {"control", [](TncSettingsForm& f) { f.beaconText = "bell\x07"; }, "The beacon text holds a control"},
        {"charset", [](TncSettingsForm& f) { f.beaconText = "73 \xE2\x98\xBA"; }, "The beacon text holds \"\xE2\x98\xBA\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestStation t;
        t.load();
        const TncSettingsForm before = ReadTncSettingsForm(t.st);
        TncSettingsForm f = Good();
        c.spoil(f);
        const auto problems = ApplyTncSettingsForm(t.st, f);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_TRUE(problems[0].starts_with(c.problem)) << problems[0];
        const TncSettingsForm after = ReadTncSettingsForm(t.st);
        EXPECT_EQ(after.maxFrame, before.maxFrame);
        EXPECT_EQ(after.beaconText, before.beaconText);
        EXPECT_EQ(after.kissPort, before.kissPort);
        EXPECT_EQ(t.mp.store.get(kStoreApp, "Link", "MaxFrame", "unset"), "unset") << "nothing stored";
    }
}

// The beacon text is checked against the send charset chosen in the same form.
TEST(TncSettingsForm, ABeaconTextGoesWithTheSendCharsetChosenBesideIt) {
    test::TestStation t;
    t.load();
    TncSettingsForm f = Good();
    f.beaconText = "73 \xE2\x98\xBA";
    f.send = SendCharset::Utf8;
    EXPECT_TRUE(ApplyTncSettingsForm(t.st, f).empty());
    EXPECT_EQ(t.st.text.send, SendCharset::Utf8);
    EXPECT_EQ(t.mp.store.get(kStoreApp, "Text", "Send", ""), "UTF-8");
}

TEST(TncSettingsForm, AppliedValuesGoOnTheAirAndComeBackAtTheNextStart) {
    const std::string folder = test::FreshFolder("tnc-form");
    test::TestStation t(folder);
    t.load();
    t.openTcp("N0AAA");
    TncSettingsForm f = Good();
    f.agw = true;
    f.radioPort = 2;
    ASSERT_TRUE(ApplyTncSettingsForm(t.st, f).empty());

    // The beacon goes out with the new text, destination and path.
    SendBeacon(t.st);
    auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    // Addresses take 7 bytes each: destination at 0, source at 7 and the two digipeaters at 14 and
    // 21. The control and PID bytes follow at 28 and 29, so the text starts at 30.
    EXPECT_EQ(Ax25DecodeCall(sent[0], 0), "ID");
    EXPECT_EQ(Ax25DecodeCall(sent[0], 14), "WIDE1-1");
    EXPECT_EQ(Ax25DecodeCall(sent[0], 21), "WIDE2-2");
    const std::string info(sent[0].begin() + 30, sent[0].end());
    // On the air each line ends in CR LF, the last one included, though the form had a bare line
    // feed and no final break.
    EXPECT_EQ(info, "N0AAA in the harbor\r\nmail to N0AAA-3\r\n");

    // Four I frames of at most 128 bytes go out before an acknowledgement.
    SelectPane(t.st, 2);
    t.type("C N0BBB");
    // Drops the SABM, which is not part of the count below.
    t.takeSent();
    // The open KISS link stays on the radio port it was opened with.
    t.receive(test::UFrame("N0AAA", "N0BBB", 0x73, false));
    // With the carriage return, 1001 bytes would need 8 frames of 128. Only MaxFrame can therefore
    // stop the sending at four.
    t.type(std::string(1000, 'q'));
    t.run(0.5f);
    int iFrames = 0;
    for (const auto& frame : t.takeSent())
        if ((frame[14] & 0x01) == 0) {
            ++iFrames;
            EXPECT_LE(frame.size(), 16u + 128u);
        }
    EXPECT_EQ(iFrames, 4);

    // The next start reads them all back.
    test::TestStation again(folder);
    // Each station has its own in-memory store, and sharing the folder carries over only files.
    // The copy stands in for settings that outlive the program.
    again.mp.store = t.mp.store;
    again.load();
    const TncSettingsForm back = ReadTncSettingsForm(again.st);
    EXPECT_TRUE(back.agw);
    EXPECT_EQ(back.agwHost, "localhost");
    EXPECT_EQ(back.radioPort, 2);
    EXPECT_EQ(back.maxFrame, 4);
    EXPECT_EQ(back.pacLen, 128);
    EXPECT_EQ(back.yappBlockSize, 250);
    // The text comes back as typed, with its bare line feed, while destination and path come back
    // in upper case without blanks.
    EXPECT_EQ(back.beaconText, f.beaconText);
    EXPECT_EQ(back.beaconDestination, "ID");
    EXPECT_EQ(back.beaconPath, "WIDE1-1,WIDE2-2");
}

TEST(TncSettingsForm, ANewRadioPortWaitsForTheTncLinkToOpenAgain) {
    test::TestStation t;
    t.load();
    t.openTcp("N0AAA");
    SelectPane(t.st, 2);
    t.type("C N0BBB");
    t.receive(test::UFrame("N0AAA", "N0BBB", 0x73, false));
    TncSettingsForm f = Good();
    f.radioPort = 3;
    ASSERT_TRUE(ApplyTncSettingsForm(t.st, f).empty());
    t.mp.tcp.sent.clear();

    // The station connected on radio 0 still hears us there, and we it.
    t.type("still here");
    // The port is the high nibble of the KISS command byte. The -1 for a write that is too short
    // matches no port.
    auto radioOf = [](const Bytes& written) { return written.size() > 1 ? written[1] >> 4 : -1; };
    ASSERT_FALSE(t.mp.tcp.sent.empty());
    EXPECT_EQ(radioOf(t.mp.tcp.sent.back()), 0);
    Bytes rr = test::Kiss(test::SFrame("N0AAA", "N0BBB", 0x01, 1, false, false));
    WskissDataArrival(t.st, rr);
    EXPECT_TRUE(t.linkUp(2));

    // Opened again, the TNC link uses the new radio.
    CmdConnectTCPClick(t.st);
    t.mp.tcp.setState(TcpState::Closed);
    t.openTcp("N0AAA");
    // Cleared again, so that what is found below was written after the link was reopened.
    t.mp.tcp.sent.clear();
    SendBeacon(t.st);
    ASSERT_FALSE(t.mp.tcp.sent.empty());
    EXPECT_EQ(radioOf(t.mp.tcp.sent.back()), 3);
}

}  // namespace
}  // namespace harbor
