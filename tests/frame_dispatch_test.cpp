/*
 * Feeds hand-built AX.25 frames to a test station and checks three outputs: the monitor lines, the
 * text in the shown pane and the frames sent back. The table-driven part hands one frame straight
 * to Ax25ProcessFrame on a station that is loaded but never opened. The remaining tests open the
 * station as N0CALL first and pass frames through receive(). takeSent() empties the list of sent
 * frames, so each call sees only what went out since the previous one.
 */
#include <gtest/gtest.h>

#include "ax25/ax25_codec.h"
#include "station/channel/frame_dispatch.h"
#include "station/channel/panes.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::Addresses;
using test::IFrame;
using test::SFrame;
using test::UiFrame;

// An empty `lines` means the frame must leave the monitor empty, not that the check is skipped.
struct MonitorCase {
    const char* name;
    Bytes frame;
    std::vector<std::string> lines;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of a byte
// dump.
void PrintTo(const MonitorCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class MonitorLines : public testing::TestWithParam<MonitorCase> {};

TEST_P(MonitorLines, ShowsHeardFrames) {
    test::TestStation t;
    t.load();
    Ax25ProcessFrame(t.st, GetParam().frame);
    // Compares the whole monitor, so a surplus line fails as well as a missing one.
    EXPECT_EQ(std::vector<std::string>(t.monitor().begin(), t.monitor().end()), GetParam().lines);
    EXPECT_TRUE(t.takeSent().empty());
}

// Offset 14 is the control byte only when the frame has no digipeaters: two addresses of 7 bytes
// each come before it. The frame must hold at least 15 bytes.
Bytes WithControl(Bytes frame, std::uint8_t c) {
    frame[14] = c;
    return frame;
}

// Three digipeaters add 21 bytes, which moves the control byte from offset 14 to 35; a fixed
// offset would read address bytes here.
Bytes ThroughDigis() {
    Bytes f = Addresses({"CQ"}, {"TEST-1"}, {"WIDE1-1", "WIDE2-2", "RELAY"});
    f.insert(f.end(), {0x03, 0xF0, 'h', 'i'});
    return f;
}

// 0xC0 and 0xDB are the KISS framing bytes. They are put in unescaped because this frame skips the
// KISS layer, and both must come out as ordinary text.
Bytes BothCBits() {
    Bytes f = Addresses({"APRS", true}, {"N0CALL-7", true});
    f.insert(f.end(), {0x03, 0xF0, 'x', 0xC0, 0xDB});
    return f;
}

// S frames show the control byte in hex without padding: N(R) 1 with RR gives 0x20 + 0x01 = &H21,
// REJ with N(R) 5 and the poll bit gives 0xA0 + 0x10 + 0x09 = &HB9, and N(R) 0 gives &H1. The
// first case spells out its bytes, so it doesn't depend on the frame builders. In the last, the
// low bit of byte 6 ends the address field before the source, and nothing is shown.
INSTANTIATE_TEST_SUITE_P(
    Frames, MonitorLines,
    testing::Values(
        MonitorCase{"ui", {0x86, 0xA2, 0x40, 0x40, 0x40, 0x40, 0x60, 0xA8, 0x8A, 0xA6, 0xA8, 0x40, 0x40, 0x63, 0x03, 0xF0, 0x68, 0x69},
                    {"TEST-1 > CQ [UI] hi"}},
        MonitorCase{"ui_with_p_bit", WithControl(UiFrame("CQ", "TEST-1", "hi"), 0x13), {}},
        MonitorCase{"ui_without_info", UiFrame("CQ", "TEST-1", ""), {}},
        MonitorCase{"ui_info_kept_raw", UiFrame("CQ", "TEST-1", "a\rb"), {"TEST-1 > CQ [UI] a\rb"}},
        MonitorCase{"ui_both_c_bits_and_kiss_specials", BothCBits(), {"N0CALL-7 > APRS [UI] x\u00C0\u00DB"}},
        MonitorCase{"digipeaters_not_shown", ThroughDigis(), {"TEST-1 > CQ [UI] hi"}},
        MonitorCase{"i_frame", IFrame("B", "A-2", 1, 2, "text"), {"A-2 > B [I] text"}},
        MonitorCase{"i_frame_without_info", IFrame("B", "A", 0, 0, ""), {}},
        MonitorCase{"rr_hex", SFrame("B", "A", 0x01, 1, false, false), {"A > B [S] &H21"}},
        MonitorCase{"rr_zero", SFrame("B", "A", 0x01, 0, false, false), {"A > B [S] &H1"}},
        MonitorCase{"rej_poll", SFrame("B", "A", 0x09, 5, true, true), {"A > B [S] &HB9"}},
        MonitorCase{"sabm_silent", test::UFrame("B", "A", 0x3F, true), {}},
        MonitorCase{"fourteen_bytes", Bytes(14, 0x40), {}},
        MonitorCase{"end_bit_on_destination", [] { Bytes f = UiFrame("CQ", "A", "x"); f[6] |= 1; return f; }(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Counts lines, not matches: a line holding the text twice adds one.
std::size_t MonitorLinesWith(const test::TestStation& t, const std::string& part) {
    std::size_t n = 0;
    for (const auto& line : t.monitor()) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
}

class WithPartner : public testing::Test {
protected:
    // The station must be open under N0CALL before the SABM (0x3F with P set) arrives. The answer
    // to it is then discarded, so tests start with nothing sent.
    void SetUp() override {
        t.load();
        t.openTcp("N0CALL");
        t.receive(test::UFrame("N0CALL", "PEER", 0x3F, true));
        t.takeSent();
    }
    test::TestStation t;
};

// While channel 1 is up with PEER, other stations that hold no link with us
// send text to our call and to another of our SSIDs: the monitor shows it,
// pane 1 never does; a poll among it is answered with a DM.
TEST_F(WithPartner, TextFromAStationWithoutALinkStaysInTheMonitor) {
    t.receive(IFrame("N0CALL", "PEER", 0, 0, "from the partner\r"));
    // Drops whatever the partner's frame caused to be sent, so the next check concerns the two
    // strangers alone.
    t.takeSent();
    t.receive(IFrame("N0CALL", "EIGHT", 0, 0, "via eight\r"));
    t.receive(IFrame("N0CALL-5", "OTHER", 0, 0, "to another ssid\r"));
    EXPECT_TRUE(t.takeSent().empty()) << "nothing answers an I frame without a poll";
    t.receive(IFrame("N0CALL", "EIGHT", 1, 0, "polled\r", true));
    const auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Ax25DecodeCall(sent[0], 0), "EIGHT");
    EXPECT_EQ(sent[0][14], 0x1F) << "DM, F = 1";

    // The pane turns the closing CR into CR LF, while the monitor line checked below keeps the
    // bare CR.
    EXPECT_NE(t.converse().find("from the partner\r\n"), std::string::npos);
    for (const char* text : {"via eight", "to another ssid", "polled"}) {
        EXPECT_EQ(t.converse().find(text), std::string::npos) << text << " in pane 1: " << t.converse();
        EXPECT_EQ(MonitorLinesWith(t, text), 1u) << text;
    }
    EXPECT_EQ(MonitorLinesWith(t, "EIGHT > N0CALL [I] via eight\r"), 1u);
}

// A second caller while channel 1 is busy hears DM at every SABM; pane 1
// (shown or not) and the monitor say so once per attempt.
TEST_F(WithPartner, ACallerRefusedWhileChannel1IsBusyIsToldOncePerAttempt) {
    const std::string told = "*** W2FAR-8 called and was refused: channel 1 is busy";
    // A failed ASSERT leaves only this lambda; the test itself carries on.
    auto sabm = [&] {
        t.receive(test::UFrame("N0CALL", "W2FAR-8", 0x3F, true));
        const auto sent = t.takeSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(Ax25DecodeCall(sent[0], 0), "W2FAR-8");
        EXPECT_EQ(sent[0][14], 0x1F) << "DM, F = 1";
    };
    sabm();
    EXPECT_EQ(Occurrences(t.converse(), told + "\r\n"), 1u) << t.converse();
    EXPECT_EQ(MonitorLinesWith(t, told), 1u);
    // The caller did not hear the DM and tries again, T1 apart.
    for (int retry = 0; retry < 9; ++retry) {
        // Nine retries of 3 s end 27 s after the first call and still count as one attempt.
        t.mp.clock.advance(3.0f);
        sabm();
    }
    EXPECT_EQ(Occurrences(t.converse(), told), 1u) << t.converse();
    EXPECT_EQ(MonitorLinesWith(t, told), 1u);
    EXPECT_TRUE(t.linkUp()) << "the link with PEER stays";

    // A later call is a new attempt; with another pane shown, pane 1 keeps it.
    SelectPane(t.st, 2);
    // Now 40 s after the last SABM and 67 s after the first, so the call is new whichever of the
    // two the gap is measured from.
    t.mp.clock.advance(40.0f);
    sabm();
    EXPECT_EQ(MonitorLinesWith(t, told), 2u);
    SelectPane(t.st, 1);
    EXPECT_EQ(Occurrences(t.converse(), told), 2u) << t.converse();
}

TEST(Dispatch, ACallerWhoseAddressIsNoCallsignIsNotTaken) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    t.takeSent();
    t.receive(test::UFrame("N0CALL", "AB;CD", 0x3F, true));
    EXPECT_TRUE(t.takeSent().empty());
    EXPECT_FALSE(t.linkUp());
    // The same call without the semicolon is accepted, which shows the silence above came from the
    // address and not from a station that wasn't listening.
    t.receive(test::UFrame("N0CALL", "AB1CD", 0x3F, true));
    EXPECT_TRUE(t.linkUp());
}

TEST(Dispatch, TextToTheOperatorWithoutALinkIsOnlyMonitored) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    // Opening may already have written to the pane, so the check is for no change rather than for
    // an empty pane.
    std::string before = t.converse();
    t.receive(IFrame("N0CALL", "OTHER", 0, 0, "hello\r"));
    EXPECT_EQ(t.converse(), before);
    EXPECT_EQ(t.monitor().size(), 1u);
}

}  // namespace
}  // namespace harbor
