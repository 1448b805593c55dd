/*
 * Hands AX.25 frames to one test station and checks what they leave on the monitor, on the
 * converse pane and among the frames sent. The table-driven part passes raw frames straight to
 * Ax25ProcessFrame without opening a TNC, so it sees monitoring alone. The later tests open TCP as
 * N0CALL and deliver frames through receive, where calls can be answered. Since takeSent also
 * empties the list, it is called before a step whose replies are to be judged.
 */
#include <gtest/gtest.h>

#include "station/channel/frame_dispatch.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::Addresses;
using test::IFrame;
using test::SFrame;
using test::UiFrame;

struct MonitorCase {
    const char* name;
    Bytes frame;
    std::vector<std::string> lines;
};

// gtest finds this by argument lookup and prints the case name in failures instead of a dump of
// the frame bytes.
void PrintTo(const MonitorCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class MonitorLines : public testing::TestWithParam<MonitorCase> {};

TEST_P(MonitorLines, ShowsHeardFrames) {
    test::TestStation t;
    t.load();
    Ax25ProcessFrame(t.st, GetParam().frame);
    EXPECT_EQ(std::vector<std::string>(t.monitor().begin(), t.monitor().end()), GetParam().lines);
    EXPECT_TRUE(t.takeSent().empty());
}

// Offset 14 is the control byte only without digipeaters: destination and source take seven bytes
// each.
Bytes WithControl(Bytes frame, std::uint8_t c) {
    frame[14] = c;
    return frame;
}

Bytes ThroughDigis() {
    Bytes f = Addresses({"CQ"}, {"TEST-1"}, {"WIDE1-1", "WIDE2-2", "RELAY"});
    f.insert(f.end(), {0x03, 0xF0, 'h', 'i'});
    return f;
}

// 0xC0 and 0xDB are the KISS frame end and escape bytes. At this level the framing is already off,
// so they are plain data and must reach the monitor unchanged.
Bytes BothCBits() {
    Bytes f = Addresses({"APRS", true}, {"N0CALL-7", true});
    f.insert(f.end(), {0x03, 0xF0, 'x', 0xC0, 0xDB});
    return f;
}

// The supervisory lines show the control byte in hex: REJ 0x09 with the poll bit 0x10 and N(R) 5
// shifted left by five, 0xA0, gives B9.
INSTANTIATE_TEST_SUITE_P(
    Frames, MonitorLines,
    testing::Values(
        MonitorCase{"ui", {0x86, 0xA2, 0x40, 0x40, 0x40, 0x40, 0x60, 0xA8, 0x8A, 0xA6, 0xA8, 0x40, 0x40, 0x63, 0x03, 0xF0, 0x68, 0x69},
                    {"TEST-1 > CQ [UI] hi"}},
        MonitorCase{"ui_with_p_bit", WithControl(UiFrame("CQ", "TEST-1", "hi"), 0x13), {}},
        MonitorCase{"ui_without_info", UiFrame("CQ", "TEST-1", ""), {}},
        MonitorCase{"ui_info_kept_raw", UiFrame("CQ", "TEST-1", "a\rb"), {"TEST-1 > CQ [UI] a\rb"}},
        MonitorCase{"ui_both_c_bits_and_kiss_specials", BothCBits(), {"N0CALL-7 > APRS [UI] x\xC0\xDB"}},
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

TEST(Dispatch, TextToAnotherSsidOfTheOperatorIsShownButNotAcknowledged) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    t.receive(test::UFrame("N0CALL", "PEER", 0x3F, true));
    t.takeSent();
    t.receive(IFrame("N0CALL-5", "OTHER", 0, 0, "hello\r"));
    EXPECT_NE(t.converse().find("hello\r\n"), std::string::npos);
    EXPECT_TRUE(t.takeSent().empty());
    // PID 0xCF marks something other than plain text, so the converse pane must stay without it
    // although the monitor still shows the frame.
    t.receive(IFrame("N0CALL-5", "OTHER", 1, 0, "hidden\r", false, 0xCF));
    EXPECT_EQ(t.converse().find("hidden"), std::string::npos);
    EXPECT_EQ(t.monitor().back(), "OTHER > N0CALL-5 [I] hidden\r");
}

TEST(Dispatch, ACallerWhoseAddressIsNoCallsignIsNotTaken) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    t.takeSent();
    t.receive(test::UFrame("N0CALL", "AB;CD", 0x3F, true));
    EXPECT_TRUE(t.takeSent().empty());
    EXPECT_FALSE(t.linkUp());
    // The same call with a letter or digit in place of the semicolon is accepted, so the refusal
    // above was due to the address.
    t.receive(test::UFrame("N0CALL", "AB1CD", 0x3F, true));
    EXPECT_TRUE(t.linkUp());
}

TEST(Dispatch, TextToTheOperatorWithoutALinkIsOnlyMonitored) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    std::string before = t.converse();
    t.receive(IFrame("N0CALL", "OTHER", 0, 0, "hello\r"));
    EXPECT_EQ(t.converse(), before);
    EXPECT_EQ(t.monitor().size(), 1u);
}

}  // namespace
}  // namespace harbor
