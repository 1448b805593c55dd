// AX.25 2.2 between two stations: SABME and modulo 128, XID, selective
// reject, and the way back to SABM for a station that only speaks 2.0.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ax25/link_frames.h"
#include "ax25/xid.h"
#include "setup/settings_files.h"
#include "setup/store_settings.h"
#include "station/actions/operator_actions.h"
#include "station/channel/links.h"
#include "station/screens/tnc_settings_form.h"
#include "station/station.h"
#include "station/transport/link_timer.h"
#include "support/frames.h"
#include "support/test_station.h"

namespace harbor {
namespace {

LinkSettings Settings(int maxFrame, bool v22) {
    LinkSettings s;
    s.maxFrame = maxFrame;
    s.pacLen = 256;
    s.version22 = v22;
    return s;
}

bool IsI(const Bytes& frame) { return (frame[DecodeFrame(frame)->k] & 0x01) == 0; }
std::uint8_t Control(const Bytes& frame) { return frame[DecodeFrame(frame)->k]; }
int NsOf128(const Bytes& frame) { return Control(frame) >> 1; }

// Two stations back to back with no delay, A having called B with the
// link settings given; every frame put on the air is kept with its sender.
struct Wired : test::StationPair {
    Wired(LinkSettings forA, LinkSettings forB) : StationPair("N0CALL", "N0CALL-2") {
        ApplyLinkSettings(a.st, forA);
        ApplyLinkSettings(b.st, forB);
        a.type("C N0CALL-2");
        run(1.0f);
    }
};

// ---- everything once and in order, over both moduli, windows and loss --------

struct TableCase {
    bool v22;
    int window;
    double loss;
};

class LinkTable : public testing::TestWithParam<TableCase> {};

TEST_P(LinkTable, EverythingArrivesOnceAndInOrder) {
    const TableCase c = GetParam();
    test::StationPair pair("N0CALL", "N0CALL-2", c.loss, 11);
    ApplyLinkSettings(pair.a.st, Settings(c.window, c.v22));
    ApplyLinkSettings(pair.b.st, Settings(c.window, c.v22));
    pair.a.takeSent();
    pair.a.type("C N0CALL-2");
    const auto opening = pair.a.takeSent();
    ASSERT_FALSE(opening.empty());
    EXPECT_EQ(Control(opening.front()), c.v22 ? 0x7F : 0x3F) << "SABME with version 2.2, SABM with 2.0";
    pair.run(60.0f);
    ASSERT_TRUE(pair.a.linkUp());
    ASSERT_TRUE(pair.b.linkUp());

    const std::string fromA = "<A>" + test::Pattern(12000, 1);
    const std::string fromB = "<B>" + test::Pattern(3000, 5);
    pair.a.type(fromA);
    pair.b.type(fromB);
    pair.run(c.loss > 0 ? 1500.0f : 120.0f);
    if (c.loss > 0) {
        EXPECT_GT(pair.dropped, 0);
    }
    EXPECT_EQ(test::ReceivedFrom(pair.b, "<A>"), fromA);
    EXPECT_EQ(test::ReceivedFrom(pair.a, "<B>"), fromB);
    EXPECT_TRUE(pair.a.linkUp());
}

std::vector<TableCase> TableCases() {
    std::vector<TableCase> out;
    for (bool v22 : {false, true})
        for (int window : {1, 7, 32, 127})
            for (double loss : {0.0, 0.10}) out.push_back({v22, window, loss});
    return out;
}

INSTANTIATE_TEST_SUITE_P(ModulusWindowLoss, LinkTable, testing::ValuesIn(TableCases()), [](const auto& info) {
    const TableCase& c = info.param;
    return std::string(c.v22 ? "Modulo128" : "Modulo8") + "Window" + std::to_string(c.window) +
           (c.loss > 0 ? "Lossy" : "Clean");
});

// ---- selective reject ----------------------------------------------------------------

// One I frame of a window is lost: the receiver asks for it alone and the
// sender sends it, and only it, once more.
TEST(Link22, SelectiveRejectResendsOnlyTheLostFrame) {
    Wired w(Settings(32, true), Settings(32, true));
    ASSERT_TRUE(w.a.linkUp());
    int iFrames = 0;
    w.drop = [&](char from, const Bytes& f) { return from == 'A' && IsI(f) && ++iFrames == 3; };
    // With the line end typed after it: ten full frames.
    const std::string text = "<A>" + test::Pattern(10 * 256 - 4, 2);
    w.a.type(text);
    w.run(20.0f);
    EXPECT_EQ(test::ReceivedFrom(w.b, "<A>"), text);
    const auto sent = w.sentBy('A', IsI);
    ASSERT_EQ(sent.size(), 11u) << "ten frames and one resend";
    EXPECT_EQ(NsOf128(sent.back()), 2) << "the lost frame, N(S) 2, alone";
    const auto srejs = w.sentBy('B', [](const Bytes& f) { return Control(f) == kCtlSrej; });
    ASSERT_EQ(srejs.size(), 1u);
    EXPECT_EQ(srejs.front().back() >> 1, 2) << "the SREJ names the lost frame";
}

// Two frames lost in one window: each is asked for once, each sent again once.
TEST(Link22, TwoLostFramesAreEachAskedForOnce) {
    Wired w(Settings(32, true), Settings(32, true));
    int iFrames = 0;
    w.drop = [&](char from, const Bytes& f) {
        if (from != 'A' || !IsI(f)) return false;
        ++iFrames;
        return iFrames == 2 || iFrames == 5;
    };
    const std::string text = "<A>" + test::Pattern(8 * 256 - 4, 4);
    w.a.type(text);
    w.run(20.0f);
    EXPECT_EQ(test::ReceivedFrom(w.b, "<A>"), text);
    EXPECT_EQ(w.sentBy('A', IsI).size(), 10u);
    EXPECT_EQ(w.sentBy('B', [](const Bytes& f) { return Control(f) == kCtlSrej; }).size(), 2u);
}

// The lost frame's resend is lost too: the sender's T1 poll is answered with
// the SREJ again (F = 1), so it still sends that frame alone rather than going
// back over the frames the receiver holds.
TEST(Link22, APollWhileAFrameIsStillMissingAsksForItAlone) {
    Wired w(Settings(32, true), Settings(32, true));
    ASSERT_TRUE(w.a.linkUp());
    int iFrames = 0;
    w.drop = [&](char from, const Bytes& f) {
        if (from != 'A' || !IsI(f)) return false;
        ++iFrames;
        return iFrames == 3 || iFrames == 11;
    };
    const std::string text = "<A>" + test::Pattern(10 * 256 - 4, 6);
    w.a.type(text);
    w.run(40.0f);
    EXPECT_EQ(test::ReceivedFrom(w.b, "<A>"), text);
    const auto sent = w.sentBy('A', IsI);
    ASSERT_EQ(sent.size(), 12u) << "ten frames, the lost resend and one more";
    EXPECT_EQ(NsOf128(sent.back()), 2);
}

// ---- falling back to AX.25 2.0 ----------------------------------------------------------

TEST(Link22, SabmeRefusedByA20StationFallsBackToSabm) {
    Wired w(Settings(7, true), Settings(7, false));
    ASSERT_TRUE(w.a.linkUp());
    std::vector<std::uint8_t> opening;
    for (const auto& [from, f] : w.heard)
        if (from == 'A' && !IsI(f) && (Control(f) & 0x03) == 0x03) opening.push_back(Control(f));
    ASSERT_GE(opening.size(), 2u);
    EXPECT_EQ(opening[0], 0x7F) << "SABME first";
    EXPECT_EQ(opening[1], 0x3F) << "then SABM";
    const auto dms = w.sentBy('B', [](const Bytes& f) { return (Control(f) & 0xEF) == 0x0F; });
    EXPECT_EQ(dms.size(), 1u) << "the 2.0 station refuses SABME";
    // The link is modulo 8 now: one control byte, and the text arrives.
    w.heard.clear();
    w.a.type("<A>hello");
    w.run(2.0f);
    EXPECT_EQ(test::ReceivedFrom(w.b, "<A>"), "<A>hello");
    const auto iFrames = w.sentBy('A', IsI);
    ASSERT_EQ(iFrames.size(), 1u);
    EXPECT_EQ(DecodeFrame(iFrames[0])->pid(), 0xF0) << "one control byte, then the PID";
}

// A far station that never answers SABME (it ignores what it does not know)
// gets SABM once the SABME tries are spent.
TEST(Link22, UnansweredSabmeFallsBackToSabmAfterItsTries) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    ApplyLinkSettings(t.st, Settings(7, true));
    t.takeSent();
    t.type("C N0CALL-2");
    t.run(30.0f);
    std::vector<std::uint8_t> controls;
    for (const auto& f : t.takeSent()) controls.push_back(Control(f));
    ASSERT_GE(controls.size(), 7u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(controls[i], 0x7F) << i;
    EXPECT_EQ(controls[6], 0x3F);
    t.receive(test::UFrame("N0CALL", "N0CALL-2", 0x73, false));
    EXPECT_TRUE(t.linkUp());
}

// ---- XID ----------------------------------------------------------------------------

// The smaller window of the two stations is the one both use.
TEST(Link22, XidAgreesOnTheSmallerWindow) {
    Wired w(Settings(32, true), Settings(5, true));
    ASSERT_TRUE(w.a.linkUp());
    const auto xids = w.sentBy('A', [](const Bytes& f) { return (Control(f) & 0xEF) == kCtlXid; });
    ASSERT_EQ(xids.size(), 1u) << "the caller asks once, after the UA";
    ASSERT_EQ(w.sentBy('B', [](const Bytes& f) { return (Control(f) & 0xEF) == kCtlXid; }).size(), 1u);
    for (test::TestStation* s : {&w.a, &w.b}) {
        const std::size_t before = w.heard.size();
        // Nothing is delivered: what goes out at once is one window.
        w.drop = [](char, const Bytes&) { return true; };
        s->type("<X>" + test::Pattern(20 * 256, 3));
        int out = 0;
        for (std::size_t i = before; i < w.heard.size(); ++i) out += IsI(w.heard[i].second) ? 1 : 0;
        EXPECT_EQ(out, 5) << (s == &w.a ? "A" : "B");
    }
}

struct Peer22 {
    test::TestStation t;
    Peer22() {
        t.load();
        t.openTcp("N0CALL");
        ApplyLinkSettings(t.st, Settings(40, true));
        t.type("C N0CALL-2");
        t.takeSent();
        t.receive(test::UFrame("N0CALL", "N0CALL-2", 0x73, false));
    }
    std::vector<Bytes> xidsSent(std::vector<Bytes>& frames) {
        std::vector<Bytes> out;
        for (auto& f : frames)
            if ((Control(f) & 0xEF) == kCtlXid) out.push_back(f);
        return out;
    }
    int iFramesAtOnce() {
        t.takeSent();
        t.type(test::Pattern(50 * 256, 1));
        int n = 0;
        for (const auto& f : t.takeSent()) n += IsI(f) ? 1 : 0;
        return n;
    }
};

// A far station without XID: FRMR at once, or no answer to three tries.
// Either way the link stays and runs AX.25 2.2's defaults (window 32).
TEST(Link22, FarStationWithoutXidGetsTheDefaults) {
    {
        SCOPED_TRACE("FRMR");
        Peer22 p;
        ASSERT_TRUE(p.t.linkUp());
        auto frames = p.t.takeSent();
        ASSERT_EQ(p.xidsSent(frames).size(), 1u);
        p.t.receive(test::UFrame("N0CALL", "N0CALL-2", 0x97, false));
        p.t.run(10.0f);
        frames = p.t.takeSent();
        EXPECT_TRUE(p.xidsSent(frames).empty()) << "no XID again after FRMR";
        EXPECT_TRUE(p.t.linkUp());
        EXPECT_EQ(p.iFramesAtOnce(), 32);
    }
    {
        SCOPED_TRACE("no answer");
        Peer22 p;
        p.t.run(12.0f);
        auto frames = p.t.takeSent();
        EXPECT_EQ(p.xidsSent(frames).size(), 3u);
        EXPECT_TRUE(p.t.linkUp());
        EXPECT_EQ(p.iFramesAtOnce(), 32);
    }
}

// The caller's XID is answered with what both can do; a 2.0 station
// answers it with FRMR on a link, as before.
TEST(Link22, XidCommandIsAnsweredWithTheAgreedValues) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    ApplyLinkSettings(t.st, Settings(20, true));
    t.receive(test::UFrame("N0CALL", "N0CALL-2", 0x7F, true));  // SABME
    ASSERT_TRUE(t.linkUp());
    t.takeSent();
    XidParams theirs;
    theirs.srej = true;
    theirs.modulus = 128;
    theirs.iFieldRx = 128;
    theirs.windowRx = 63;
    theirs.retries = 6;
    Bytes xid = test::UFrame("N0CALL", "N0CALL-2", 0xBF, true);
    const Bytes info = EncodeXid(theirs);
    xid.insert(xid.end(), info.begin(), info.end());
    t.receive(xid);
    const auto out = t.takeSent();
    ASSERT_EQ(out.size(), 1u);
    auto reply = DecodeFrame(out[0]);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->control, 0xBF) << "an XID response, F = 1";
    EXPECT_FALSE(reply->command());
    const auto agreed = DecodeXid(ByteView(out[0]).subspan(reply->k + 1));
    ASSERT_TRUE(agreed);
    EXPECT_EQ(agreed->windowRx, 20);
    EXPECT_EQ(agreed->iFieldRx, 128);
    EXPECT_EQ(agreed->retries, 6);
    EXPECT_EQ(agreed->srej, true);
    EXPECT_EQ(agreed->modulus, 128);
    // The far station takes 128 bytes a frame: ours are cut to that.
    t.type(test::Pattern(300, 1));
    std::vector<std::size_t> sizes;
    for (const auto& f : t.takeSent())
        if (IsI(f)) sizes.push_back(f.size() - DecodeFrame(f)->k - 3);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{128, 128, 45})) << "300 characters and the line end";
}

TEST(Link22, Version20StillRefusesSabmeAndXid) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    t.takeSent();
    t.receive(test::UFrame("N0CALL", "N0CALL-2", 0x7F, true));
    auto out = t.takeSent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Control(out[0]), 0x1F) << "DM, F = 1";
    EXPECT_FALSE(t.linkUp());
}

// ---- the XID field itself ---------------------------------------------------------------

TEST(XidCodec, RoundTripsAndRefusesBrokenFields) {
    XidParams p = XidDefaults(128);
    p.windowRx = 127;
    p.iFieldRx = 2048;
    const auto back = DecodeXid(EncodeXid(p));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->windowRx, 127);
    EXPECT_EQ(back->iFieldRx, 2048);
    EXPECT_EQ(back->ackTimerMs, 3000);
    EXPECT_EQ(back->retries, 10);
    EXPECT_EQ(back->srej, true);
    EXPECT_EQ(back->modulus, 128);
    const std::vector<Bytes> broken = {
        {0x82},                                  // too short
        {0x81, 0x80, 0x00, 0x00},                // not the format indicator
        {0x82, 0x80, 0x00, 0x05, 0x08, 0x01},    // group longer than the field
        {0x82, 0x80, 0x00, 0x03, 0x08, 0x05, 0x01},  // parameter longer than the group
    };
    for (const auto& b : broken) EXPECT_FALSE(DecodeXid(b)) << test::Hex(b);
    // Unknown parameters are passed over.
    const Bytes unknown = {0x82, 0x80, 0x00, 0x06, 0x42, 0x01, 0x07, 0x08, 0x01, 0x10};
    const auto u = DecodeXid(unknown);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->windowRx, 16);
}


// ---- a scripted far station running AX.25 2.2 ----------------------------------------

// The terminal called by a 2.2 station, with `frames` I frames of its own sent.
struct CalledBy22 {
    test::TestStation t;
    std::vector<Bytes> iFrames;
    explicit CalledBy22(int frames, int maxFrame = 32) {
        t.load();
        t.openTcp("N0CALL");
        ApplyLinkSettings(t.st, Settings(maxFrame, true));
        t.receive(test::UFrame("N0CALL", "N0CALL-2", 0x7F, true));  // SABME
        t.takeSent();
        t.type(test::Pattern(static_cast<std::size_t>(frames) * 256 - 1, 6));
        for (auto& f : t.takeSent())
            if (IsI(f)) iFrames.push_back(f);
    }
    // An S frame of modulo 128: control, then N(R) and P/F.
    void s(std::uint8_t kind, int nr, bool pf, bool command) {
        Bytes f = test::UFrame("N0CALL", "N0CALL-2", kind, command);
        f.push_back(static_cast<std::uint8_t>((nr << 1) | (pf ? 1 : 0)));
        t.receive(f);
    }
};

// Interop: a 2.2 station answers a poll with SREJ, F = 1: everything before
// N(R) has arrived, and N(R) alone goes again, as it was first sent: the far
// station keeps the frames after it.
TEST(Link22Peer, SrejWithFinalAcknowledgesWhatCameBeforeAndResendsOneFrame) {
    CalledBy22 p(6);
    ASSERT_EQ(p.iFrames.size(), 6u);
    p.s(kCtlSrej, 2, true, false);
    auto out = p.t.takeSent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], p.iFrames[2]) << "the same frame, the same bytes";
    // Frames 0 and 1 are taken: an RR for 6 leaves nothing to poll for.
    p.s(0x01, 6, false, false);
    p.t.run(60.0f);
    for (const auto& f : p.t.takeSent()) EXPECT_FALSE(IsI(f)) << "nothing sent again";
    EXPECT_TRUE(p.t.linkUp());
}

// A SREJ command with P = 1 is also a poll: it is answered with F = 1.
TEST(Link22Peer, SrejCommandWithPollIsAnswered) {
    CalledBy22 p(4);
    p.s(kCtlSrej, 1, true, true);
    auto out = p.t.takeSent();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], p.iFrames[1]);
    EXPECT_EQ(Control(out[1]), 0x01);
    EXPECT_FALSE(DecodeFrame(out[1])->command());
    EXPECT_EQ(out[1].back(), 0x01) << "an RR response, N(R) 0, F = 1";
}

// A command the link cannot take gets FRMR with AX.25 2.2's five-byte field
// modulo 128: seven-bit V(S) and V(R), which modulo 8 would lose.
TEST(Link22Peer, FrmrOfAModulo128LinkCarriesItsFullNumbers) {
    CalledBy22 p(10);
    ASSERT_EQ(p.iFrames.size(), 10u);
    p.s(0x01, 10, false, false);
    for (int ns = 0; ns < 9; ++ns) {
        Bytes i = test::UFrame("N0CALL", "N0CALL-2", static_cast<std::uint8_t>(ns << 1), true);
        i.push_back(static_cast<std::uint8_t>(10 << 1));
        i.push_back(0xF0);
        i.push_back('x');
        p.t.receive(i);
    }
    p.t.takeSent();
    Bytes xid = test::UFrame("N0CALL", "N0CALL-2", 0xBF, true);
    for (std::uint8_t b : {0x82, 0x80, 0x00, 0x05, 0x08, 0x01}) xid.push_back(b);  // a group longer than its field
    p.t.receive(xid);
    const auto out = p.t.takeSent();
    ASSERT_EQ(out.size(), 1u);
    const auto frmr = DecodeFrame(out[0]);
    ASSERT_TRUE(frmr);
    EXPECT_EQ(frmr->control, 0x97) << "FRMR, F = 1";
    const Bytes field(out[0].begin() + static_cast<std::ptrdiff_t>(frmr->k + 1), out[0].end());
    EXPECT_EQ(field, (Bytes{0xBF, 0x00, 10 << 1, 9 << 1, 0x01}))
        << "the rejected control field and a zero byte, V(S) 10, V(R) 9 and a command rejected, W";
    EXPECT_TRUE(p.t.linkUp());
}

// Interop: a 2.2 station (Dire Wolf) splits a field longer than the agreed
// N1 into segments of PID 0x08 (a YAPP data packet of 256 bytes is 258):
// the whole field goes up, with its own PID, once its last segment is in.
// A segment out of its run is dropped with what was joined so far.
TEST(Link22Peer, SegmentedFieldsAreJoinedAndBrokenRunsDropped) {
    CalledBy22 p(1);
    p.s(0x01, 1, false, false);
    p.t.takeSent();
    int ns = 0;
    auto segment = [&](std::vector<std::uint8_t> head, const std::string& data) {
        Bytes i = test::UFrame("N0CALL", "N0CALL-2", static_cast<std::uint8_t>(ns++ << 1), true);
        i.push_back(static_cast<std::uint8_t>(1 << 1));
        i.push_back(0x08);
        i.insert(i.end(), head.begin(), head.end());
        i.insert(i.end(), data.begin(), data.end());
        p.t.receive(i);
    };
    const std::string first = "<" + test::Pattern(253, 1);
    const std::string second = test::Pattern(60, 2) + ">";
    segment({0x81, 0xF0}, first);
    segment({0x00}, second);
    // Broken runs: a later segment with no first, a count that skips, a
    // first cut short by a new first.
    segment({0x00}, "orphan");
    segment({0x82, 0xF0}, "skipped");
    segment({0x00}, "after a skip");
    segment({0x81, 0xF0}, "cut short");
    segment({0x80, 0xF0}, "[alone]");
    const std::string shown = test::ReceivedFrom(p.t, "<");
    EXPECT_EQ(shown, first + second + "[alone]");
    EXPECT_TRUE(p.t.linkUp());
}

// With 2.2 a full window asks for its acknowledgement with its last frame;
// the frames before it do not poll.
TEST(Link22Peer, AFullWindowPollsWithItsLastFrame) {
    CalledBy22 p(20, 8);
    ASSERT_EQ(p.iFrames.size(), 8u);
    auto pollBit = [](const Bytes& f) { return f[DecodeFrame(f)->k + 1] & 0x01; };
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(pollBit(p.iFrames[i]), 0) << i;
    EXPECT_EQ(pollBit(p.iFrames[7]), 1);
}

// Interop: an AX.25 2.2 station (aioax25) asks with XID before it connects.
TEST(Link22Peer, XidBeforeTheConnectIsAnsweredThenSabmeTaken) {
    test::TestStation t;
    t.load();
    t.openTcp("N0CALL");
    ApplyLinkSettings(t.st, Settings(7, true));
    t.takeSent();
    Bytes xid = test::UFrame("N0CALL", "N0CALL-2", 0xBF, true);
    const Bytes info = EncodeXid(XidDefaults(128));
    xid.insert(xid.end(), info.begin(), info.end());
    t.receive(xid);
    auto out = t.takeSent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Control(out[0]), 0xBF) << "an XID response";
    EXPECT_FALSE(DecodeFrame(out[0])->command());
    t.receive(test::UFrame("N0CALL", "N0CALL-2", 0x7F, true));
    out = t.takeSent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Control(out[0]), 0x73) << "UA";
    EXPECT_TRUE(t.linkUp());
}

// ---- settings ------------------------------------------------------------------------------

TEST(Link22Settings, VersionIsSetKeptAndBoundsTheWindow) {
    struct Case {
        std::vector<std::string> lines;
        std::string last;
    };
    const Case cases[] = {
        {{"/link version 2.2"}, "LINK: MaxFrame 1, PacLen 200 on channel 1, 256 on channels 2 to 5, YAPP block 256, "
                                "answer on free channels No, AX.25 2.2"},
        {{"/link version 2.2", "/link maxframe 127"}, "LINK: MaxFrame 127, PacLen 200 on channel 1, 256 on channels "
                                                      "2 to 5, YAPP block 256, answer on free channels No, AX.25 2.2"},
        {{"/link version 2.2", "/link maxframe 128"}, "BOX: Use /link maxframe N (1 to 127 with version 2.2)"},
        {{"/link version 2.1"}, "BOX: Use /link version 2.0 or /link version 2.2"},
        {{"/link maxframe 8"}, "BOX: Use /link, /link maxframe N (1 to 7), /link paclen N (32 to 256), /link "
                               "yappblock N (1 to 256) or /link answer yes|no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.back());
        test::TestStation t;
        t.load();
        struct Said : ActionReply {
            std::vector<std::string> said;
            void box(std::string_view text) override { said.push_back("BOX: " + std::string(text)); }
            void info(std::string_view tag, std::string_view text) override {
                said.push_back(std::string(tag) + ": " + std::string(text));
            }
        } reply;
        for (const auto& line : c.lines) ASSERT_TRUE(RunOperatorAction(t.st, line, reply));
        ASSERT_FALSE(reply.said.empty());
        EXPECT_EQ(reply.said.back(), c.last);
    }
}

// A window kept with 2.2 and the version set back to 2.0 by hand: 7 frames,
// said once.
TEST(Link22Settings, AStoredWideWindowWithVersion20IsUsedAsSeven) {
    test::TestStation t;
    t.mp.store.save(kStoreApp, "Link", "Version", "2.0");
    t.mp.store.save(kStoreApp, "Link", "MaxFrame", "32");
    t.load();
    const std::string said = "*** The stored MaxFrame 32 needs link version 2.2: 7 is used";
    const std::string pane = t.converse();
    ASSERT_NE(pane.find(said), std::string::npos) << pane;
    EXPECT_EQ(pane.find(said), pane.rfind(said)) << "said once";
    t.openTcp("N0CALL");
    t.receive(test::UFrame("N0CALL", "N0CALL-2", 0x3F, true));  // SABM
    t.takeSent();
    t.type(test::Pattern(20 * 256, 1));
    int out = 0;
    for (const auto& f : t.takeSent()) out += IsI(f) ? 1 : 0;
    EXPECT_EQ(out, 7);
}


// /link tells the window the links use, not the stored one they cannot use;
// the stored one is kept for version 2.2.
TEST(Link22Settings, LinkSaysTheWindowInUseWithVersion20) {
    test::TestStation t;
    t.mp.store.save(kStoreApp, "Link", "Version", "2.0");
    t.mp.store.save(kStoreApp, "Link", "MaxFrame", "32");
    t.load();
    struct Said : ActionReply {
        std::vector<std::string> said;
        void box(std::string_view text) override { said.push_back("BOX: " + std::string(text)); }
        void info(std::string_view tag, std::string_view text) override {
            said.push_back(std::string(tag) + ": " + std::string(text));
        }
    } reply;
    ASSERT_TRUE(RunOperatorAction(t.st, "/link", reply));
    ASSERT_FALSE(reply.said.empty());
    EXPECT_EQ(reply.said.back().rfind("LINK: MaxFrame 7, ", 0), 0u) << reply.said.back();
    ASSERT_TRUE(RunOperatorAction(t.st, "/link version 2.2", reply));
    EXPECT_EQ(reply.said.back().rfind("LINK: MaxFrame 32, ", 0), 0u) << reply.said.back();
}

// The TNC dialog's form carries the version, and a 2.2 window, through unchanged.
TEST(Link22Settings, TheTncFormKeepsVersionAndWideWindow) {
    test::TestStation t;
    t.load();
    ApplyLinkSettings(t.st, Settings(32, true));
    TncSettingsForm f = ReadTncSettingsForm(t.st);
    EXPECT_TRUE(f.version22);
    EXPECT_EQ(f.maxFrame, 32);
    f.kissHost = f.agwHost = "127.0.0.1";
    f.kissPort = "8100";
    f.agwPort = "8000";
    EXPECT_TRUE(ApplyTncSettingsForm(t.st, f).empty());
    EXPECT_TRUE(t.st.linkSettings.version22);
    EXPECT_EQ(t.st.linkSettings.maxFrame, 32);
    f.maxFrame = 128;
    EXPECT_EQ(ApplyTncSettingsForm(t.st, f), std::vector<std::string>{"MaxFrame must be 1..127"});
    f.maxFrame = 32;
    f.version22 = false;
    EXPECT_EQ(ApplyTncSettingsForm(t.st, f), std::vector<std::string>{"MaxFrame must be 1..7"});
}

}  // namespace
}  // namespace harbor
