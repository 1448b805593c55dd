// The monitor's detailed lines: a table of frames and what the operator reads.
#include <functional>

#include <gtest/gtest.h>

#include "ax25/monitor_detail.h"
#include "setup/store_settings.h"
#include "station/channel/links.h"
#include "station/console/console_output.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::IFrame;
using test::SFrame;
using test::UFrame;

// Each row pairs raw frame bytes with the exact lines expected. P or F is named only when its bit
// is set, and C or R gives command or response. A three-byte frame is too short for its addresses
// and yields no lines.
TEST(MonitorDetail, FramesAndTheirLines) {
    Bytes viaUsed = test::UiFrame("APRS", "N0CALL-7", "!4903.50N");
    // Addresses take seven bytes each, destination at 0 to 6 and source at 7 to 13, so the gap for
    // a digipeater opens at 14, ahead of the control byte.
    viaUsed.insert(viaUsed.begin() + 14, 7, 0);
    Ax25EncodeCall("WIDE1-1", viaUsed, 14);
    // Bit 0 of an address's last byte ends the address list. The source must lose it, or the
    // digipeater's bytes would be read as control and data.
    viaUsed[13] &= 0xFE;
    // 0x01 makes the digipeater the last address and 0x80 says it has repeated the frame, which is
    // shown as the * after WIDE1-1.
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
    // The time is in seconds since midnight: 36005.5 is 10 * 3600 + 5.5, shown as 10:00:05 with
    // the fraction dropped.
    for (const auto& c : cases) EXPECT_EQ(DetailLines(c.frame, c.sent, 36005.5f), c.lines);
}

TEST(MonitorDetail, TheStationShowsBothDirectionsWhenOn) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    t.st.MonitorDetail = true;
    // One SABM makes two lines, the call as heard and the UA the station sends back. The checks
    // use line endings because the time in front comes from the station's clock.
    t.receive(UFrame("N0CALL", "PEER", 0x3F, true));
    ASSERT_EQ(t.monitor().size(), 2u);
    EXPECT_TRUE(t.monitor()[0].ends_with(" PEER > N0CALL [SABM P C]"));
    EXPECT_TRUE(t.monitor()[1].ends_with(" sent N0CALL > PEER [UA F R]"));
    t.st.MonitorDetail = false;
    t.receive(test::UiFrame("CQ", "X", "hi"));
    EXPECT_EQ(t.monitor().back(), "X > CQ [UI] hi") << "off: the usual line";
}

// Modulo 128: an I or S frame's second control byte holds N(R) and P/F, and
// an I frame's PID comes after it.
Bytes Frame128(const std::string& dest, const std::string& src, std::uint8_t first, int nr, bool pf, bool command,
               const std::string& info = {}) {
    Bytes f = UFrame(dest, src, first, command);
    // N(R) fills the upper seven bits and P/F is bit 0: N(R) 77 with P set gives 77 * 2 + 1 = 155.
    f.push_back(static_cast<std::uint8_t>((nr << 1) | (pf ? 1 : 0)));
    // The PID goes in only with text, so S frames, built without any, end at their second control
    // byte.
    if (!info.empty()) {
        f.push_back(0xF0);
        f.insert(f.end(), info.begin(), info.end());
    }
    return f;
}
Bytes IFrame128(const std::string& dest, const std::string& src, int ns, int nr, bool pf, const std::string& info) {
    return Frame128(dest, src, static_cast<std::uint8_t>(ns << 1), nr, pf, true, info);
}

TEST(MonitorDetail, Modulo128FramesAndTheirLines) {
    struct Case {
        Bytes frame;
        bool sent;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {IFrame128("N0CALL", "PEER", 100, 77, true, "one\rtwo"), false,
         {"10:00:05 PEER > N0CALL [I N(S)=100 N(R)=77 P C] one", "    two"}},
        {IFrame128("PEER", "N0CALL", 9, 127, false, "hi"), true, {"10:00:05 sent N0CALL > PEER [I N(S)=9 N(R)=127 C] hi"}},
        {Frame128("N0CALL", "PEER", 0x01, 90, true, false), false, {"10:00:05 PEER > N0CALL [RR90 F R]"}},
        {Frame128("PEER", "N0CALL", 0x01, 12, false, false), true, {"10:00:05 sent N0CALL > PEER [RR12 R]"}},
        {Frame128("N0CALL", "PEER", 0x05, 64, true, true), false, {"10:00:05 PEER > N0CALL [RNR64 P C]"}},
        {Frame128("PEER", "N0CALL", 0x09, 33, false, false), true, {"10:00:05 sent N0CALL > PEER [REJ33 R]"}},
        {Frame128("N0CALL", "PEER", 0x0D, 8, true, false), false, {"10:00:05 PEER > N0CALL [SREJ8 F R]"}},
        {Frame128("PEER", "N0CALL", 0x0D, 126, false, false), true, {"10:00:05 sent N0CALL > PEER [SREJ126 R]"}},
        // U frames have one control byte in either modulus.
        {UFrame("N0CALL", "PEER", 0x7F, true), false, {"10:00:05 PEER > N0CALL [SABME P C]"}},
        // Cut short of its second control byte: said as it is, nothing read past the end.
        {UFrame("N0CALL", "PEER", 0x01, false), false, {"10:00:05 PEER > N0CALL [control 0x1 R]"}},
    };
    // The modulus has to be passed in because the bytes don't tell it. Without it the SREJ below
    // is read from 0x0D alone: N(R) is its top three bits, 0, and the 8 and the F in the second
    // byte go unseen.
    for (const auto& c : cases) EXPECT_EQ(DetailLines(c.frame, c.sent, 36005.5f, {}, kModulo128), c.lines);
    // The same bytes as another station's frame: modulo 8, one control byte.
    EXPECT_EQ(DetailLines(Frame128("N0CALL", "PEER", 0x0D, 8, true, false), false, 36005.5f),
              (std::vector<std::string>{"10:00:05 PEER > N0CALL [SREJ0 R]"}));
}

// A channel's link set up with SABME: the frames it hears and sends are
// described modulo 128; another station's are still read modulo 8.
struct Modulo128Link : testing::Test {
    test::TestStation t;
    void SetUp() override {
        t.load();
        t.openTcp("N0CALL");
        LinkSettings s;
        // A window of 32 is beyond what modulo 8 numbering allows, 7 frames at most. The settings
        // are applied before the call comes in, so the link is set up under them.
        s.maxFrame = 32;
        s.pacLen = 256;
        s.version22 = true;
        ApplyLinkSettings(t.st, s);
        t.receive(UFrame("N0CALL", "PEER", 0x7F, true));  // SABME
        // A failed ASSERT here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs on a link that never came up.
        ASSERT_TRUE(t.linkUp());
        t.takeSent();
    }
    // The monitor's lines from here on.
    std::vector<std::string> linesOf(const std::function<void()>& action) {
        // The count taken before the action marks where its own lines begin. This relies on the
        // monitor keeping its older lines while the action runs.
        const std::size_t before = t.monitor().size();
        action();
        return {t.monitor().begin() + static_cast<std::ptrdiff_t>(before), t.monitor().end()};
    }
};

bool EndsWith(const std::vector<std::string>& lines, std::size_t i, const std::string& end) {
    // An index past the end counts as no match, so a missing line fails the check instead of being
    // read.
    return i < lines.size() && lines[i].ends_with(end);
}

TEST_F(Modulo128Link, DetailLinesOfReceivedAndSentFrames) {
    t.st.MonitorDetail = true;
    // Frames 0 and 2: the gap at 1 is asked for alone.
    auto lines = linesOf([&] {
        t.receive(IFrame128("N0CALL", "PEER", 0, 0, false, "zero\r"));
        t.receive(IFrame128("N0CALL", "PEER", 2, 0, false, "two\r"));
    });
    // At least three lines: the two frames heard and the SREJ sent. The station may add others, so
    // the SREJ is looked for at any place and not at a fixed index.
    ASSERT_GE(lines.size(), 3u) << testing::PrintToString(lines);
    EXPECT_TRUE(EndsWith(lines, 0, " PEER > N0CALL [I N(S)=0 N(R)=0 C] zero")) << lines[0];
    EXPECT_TRUE(EndsWith(lines, 1, " PEER > N0CALL [I N(S)=2 N(R)=0 C] two")) << lines[1];
    bool srej = false;
    for (const auto& l : lines) srej = srej || l.ends_with(" sent N0CALL > PEER [SREJ1 R]");
    EXPECT_TRUE(srej) << testing::PrintToString(lines);

    // Frame 1 fills the gap and frame 2 was already held, so the poll is answered with N(R)=3, the
    // next frame wanted, and not 2.
    lines = linesOf([&] { t.receive(IFrame128("N0CALL", "PEER", 1, 0, true, "one\r")); });
    ASSERT_GE(lines.size(), 2u) << testing::PrintToString(lines);
    EXPECT_TRUE(EndsWith(lines, 0, " PEER > N0CALL [I N(S)=1 N(R)=0 P C] one")) << lines[0];
    EXPECT_TRUE(EndsWith(lines, 1, " sent N0CALL > PEER [RR3 F R]")) << lines[1];

    lines = linesOf([&] { t.type("hello"); });
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_TRUE(EndsWith(lines, 0, " sent N0CALL > PEER [I N(S)=0 N(R)=3 C] hello")) << lines[0];

    lines = linesOf([&] {
        // N(R)=1 in both frames acknowledges "hello", which went out as frame 0. The REJ also
        // polls, so lines of an answer may follow the two that are checked.
        t.receive(Frame128("N0CALL", "PEER", 0x05, 1, false, false));
        t.receive(Frame128("N0CALL", "PEER", 0x09, 1, true, true));
    });
    ASSERT_GE(lines.size(), 2u) << testing::PrintToString(lines);
    EXPECT_TRUE(EndsWith(lines, 0, " PEER > N0CALL [RNR1 R]")) << lines[0];
    EXPECT_TRUE(EndsWith(lines, 1, " PEER > N0CALL [REJ1 P C]")) << lines[1];

    // Not our link: read modulo 8.
    lines = linesOf([&] { t.receive(test::IFrame("N0OTH", "N0X", 3, 5, "other")); });
    ASSERT_EQ(lines.size(), 1u);
    // The control byte here is 5 * 32 + 3 * 2 = 166. Read modulo 128 it would give N(S)=83 and
    // take the PID for the second control byte.
    EXPECT_TRUE(EndsWith(lines, 0, " N0X > N0OTH [I N(S)=3 N(R)=5 C] other")) << lines[0];
}

// The plain monitor shows channel 1's frames: an I frame's text starts after
// its PID, an S frame's control field is shown whole.
TEST_F(Modulo128Link, PlainMonitorLines) {
    auto lines = linesOf([&] {
        t.receive(IFrame128("N0CALL", "PEER", 0, 0, false, "hello"));
        t.receive(Frame128("N0CALL", "PEER", 0x01, 64, true, true));
    });
    // The second control byte is shown first: 64 * 2 + 1 is 0x81, then the RR's own 0x01, giving
    // &H8101.
    EXPECT_EQ(lines, (std::vector<std::string>{"PEER > N0CALL [I] hello", "PEER > N0CALL [S] &H8101"}));
    // Another station's S frame: one control byte.
    lines = linesOf([&] { t.receive(SFrame("N0OTH", "N0X", 0x01, 2, false, false)); });
    // Modulo 8 packs it all into one byte: N(R) 2 shifted up five bits is 0x40, plus 0x01 for RR.
    EXPECT_EQ(lines, (std::vector<std::string>{"N0X > N0OTH [S] &H41"}));
}

}  // namespace
}  // namespace harbor
