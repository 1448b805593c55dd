// The link machine on its own, fed frames and a virtual clock by hand. Every
// behaviour runs under the primary connection's policy and the channels'.
#include <deque>

#include <gtest/gtest.h>

#include "ax25/link.h"
#include "support/frames.h"

namespace harbor {
namespace {

using test::IFrame;
using test::SFrame;
using test::UFrame;

// Control bytes of supervisory frames before N(R) goes into the top three bits and poll/final into
// 0x10. An RR with N(R)=1 is therefore 0x21, and 0x31 with the final bit.
constexpr std::uint8_t kRR = 0x01, kREJ = 0x09;
using Kind = LinkEvent::Kind;

struct PolicyCase {
    const char* name;
    LinkPolicy policy;
};

// Plays the far station and the clock for one Link. A test feeds frames or advances time, then
// drains what the link wants to send and report. Draining empties the queue, so each check sees
// only what happened since the one before.
class LinkTest : public testing::TestWithParam<PolicyCase> {
protected:
    LinkTest() : link(GetParam().policy) {}

    // Decodes a raw frame and passes it to the handler for its kind, as a receiver would. A failed
    // ASSERT here ends only this function, not the calling test.
    void feed(const Bytes& frame) {
        held.push_back(frame);
        auto f = DecodeFrame(held.back());
        ASSERT_TRUE(f.has_value());
        switch (ClassifyControl(f->control)) {
        case FrameKind::I: link.onIFrame(now, *f); break;
        case FrameKind::RR:
        case FrameKind::RNR:
        case FrameKind::REJ: link.onSFrame(now, *f); break;
        case FrameKind::UA: link.onUa(now, *f); break;
        case FrameKind::DM: link.onDm(now, *f); break;
        case FrameKind::DISC: link.onDisc(now, *f); break;
        // Used both for a new caller and for a SABM on a link that is already up; the link itself
        // tells the two apart.
        case FrameKind::SABM: link.accept(now, *f); break;
        default: break;
        }
    }
    // Runs the timer in 100 ms steps.
    void run(float seconds) {
        // The small margin keeps rounding in the summed float steps from adding one tick too many.
        for (float t = 0; t < seconds - 1e-4f; t += 0.1f) {
            now += 0.1f;
            link.tick(now);
        }
    }
    // Brings the link up as the calling side. The SABM and the Connected event are thrown away so
    // that tests start with empty queues.
    void up() {
        ASSERT_TRUE(link.connect(now, "PEER", "ME"));
        feed(UFrame("ME", "PEER", 0x73, false));
        link.takeFrames();
        link.takeEvents();
    }
    std::vector<Bytes> frames() { return link.takeFrames(); }
    std::vector<int> controls() {
        std::vector<int> out;
        // k is the position of the control byte, which moves back by seven bytes for each
        // digipeater in the address.
        for (const auto& f : frames()) out.push_back(f[DecodeFrame(f)->k]);
        return out;
    }
    std::vector<LinkEvent> events() { return link.takeEvents(); }
    static std::string Info(const Bytes& f) {
        auto d = DecodeFrame(f);
        return std::string(f.begin() + static_cast<long>(d->k) + 2, f.end());
    }

    Link link;
    float now = 1000.0f;
    // Keeps every fed frame alive for the whole test. A deque does not move its elements when it
    // grows at the end, so a view into an earlier frame stays valid.
    std::deque<Bytes> held;
};

TEST_P(LinkTest, ConnectTalkAndRelease) {
    ASSERT_TRUE(link.connect(now, "peer", "me"));
    // The call signs were given in lower case and go out in upper case. 0x3F is SABM with the poll
    // bit.
    EXPECT_EQ(test::Hex(frames().at(0)), test::Hex(UFrame("PEER", "ME", 0x3F, true)));
    feed(UFrame("ME", "PEER", 0x73, false));
    auto e = events();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, Kind::Connected);
    EXPECT_FALSE(e[0].accepted);

    link.send(now, "one\r");
    auto f = frames();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(Info(f[0]), "one\r");
    link.send(now, "two\r");
    EXPECT_TRUE(frames().empty()) << "a window of one";
    feed(SFrame("ME", "PEER", kRR, 1, false, false));
    f = frames();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(Info(f[0]), "two\r");
    EXPECT_EQ(f[0][14], 0x02);
    // This frame also acknowledges "two" through its N(R) of 2. The window is then free with
    // nothing waiting, so WindowOpen is reported, ahead of the Data event. The earlier RR raised
    // no event because the queued text filled the window again at once.
    feed(IFrame("ME", "PEER", 0, 2, "back"));
    EXPECT_TRUE(controls().empty()) << "more may follow in the same burst";
    run(0.3f);
    EXPECT_EQ(controls(), std::vector<int>{0x21}) << "acknowledged after T2";
    e = events();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].kind, Kind::WindowOpen);
    EXPECT_EQ(e[1].kind, Kind::Data);
    EXPECT_EQ(std::string(e[1].info.begin(), e[1].info.end()), "back");

    link.disconnect(now);
    EXPECT_EQ(controls(), std::vector<int>{0x53});
    feed(UFrame("ME", "PEER", 0x73, false));
    e = events();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, Kind::Disconnected);
    EXPECT_EQ(e[0].end, LinkEnd::Released);
    EXPECT_FALSE(link.InUse());
}

// Each RR frees the window for one more piece. With a pacLen of 200, for example, 405 characters
// leave as 200, 200 and 5.
TEST_P(LinkTest, LongTextIsCutToThePolicysSize) {
    up();
    const std::size_t n = GetParam().policy.pacLen;
    link.send(now, std::string(2 * n + 5, 'z'));
    std::vector<std::size_t> sizes;
    for (int nr = 1; nr <= 3; ++nr) {
        for (const auto& f : frames()) sizes.push_back(Info(f).size());
        feed(SFrame("ME", "PEER", kRR, nr, false, false));
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{n, n, 5}));
}

// The first text goes out alone because the link is idle. "more " and "text" wait together and are
// joined into one frame, while a field is never merged with text or another field. A field over
// the size limit is still cut, here 300 bytes into 256 and 44.
TEST_P(LinkTest, FieldsGoOutAsFramesOfTheirOwn) {
    up();
    link.send(now, "text ");
    link.sendField(now, ToBytes(std::string("\x05\x01")));
    link.sendField(now, ToBytes(std::string("\x06\x02")));
    link.send(now, "more ");
    link.send(now, "text");
    link.sendField(now, Bytes(300, 0x02));
    std::vector<std::string> infos;
    for (int nr = 1; nr <= 7; ++nr) {
        for (const auto& f : frames()) infos.push_back(Info(f));
        feed(SFrame("ME", "PEER", kRR, nr & 7, false, false));
    }
    EXPECT_EQ(infos, (std::vector<std::string>{"text ", "\x05\x01", "\x06\x02", "more text",
                                               std::string(256, '\x02'), std::string(44, '\x02')}));
}

// With a window of one only the first field is outstanding. It has to come back with its exact
// bytes, not joined to the field waiting behind it.
TEST_P(LinkTest, RejResendsAFieldAsItWas) {
    up();
    link.sendField(now, ToBytes(std::string("\x06\x01")));
    link.sendField(now, ToBytes(std::string("\x06\x02")));
    frames();
    feed(SFrame("ME", "PEER", kREJ, 0, false, false));
    auto f = frames();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(Info(f[0]), "\x06\x01");
}

// One SABM goes out at once and five more follow within 17.5 seconds. No event may appear until
// the attempt is given up in the next two seconds.
TEST_P(LinkTest, UnansweredSabmIsRepeatedThenGivenUp) {
    ASSERT_TRUE(link.connect(now, "PEER", "ME"));
    int sabms = static_cast<int>(frames().size());
    run(17.5f);
    sabms += static_cast<int>(frames().size());
    EXPECT_EQ(sabms, 6);
    EXPECT_TRUE(events().empty());
    run(2.0f);
    auto e = events();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].end, LinkEnd::NoResponse);
    EXPECT_FALSE(link.InUse());
}

// The first DISC and three repeats fall within 7.5 seconds. The link then ends with
// ReleaseTimeout, so a silent peer cannot hold it open.
TEST_P(LinkTest, UnansweredDiscIsRepeatedThenGivenUp) {
    up();
    link.disconnect(now);
    run(7.5f);
    EXPECT_EQ(controls(), (std::vector<int>{0x53, 0x53, 0x53, 0x53}));
    run(1.0f);
    auto e = events();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].end, LinkEnd::ReleaseTimeout);
}

TEST_P(LinkTest, LostFrameIsResentPolledThenTheLinkFails) {
    up();
    link.send(now, "hello\r");
    frames();
    link.send(now, "queued");
    frames();
    int resends = 0;
    // T1 doubles with each expiry in a row, up to its bound.
    for (int i = 0; i < 100 && link.InUse(); ++i) {
        run(6.0f);
        for (const auto& f : frames()) {
            EXPECT_EQ(f[14], 0x10) << "same N(S) and N(R), polled";
            EXPECT_EQ(Info(f), "hello\r");
            ++resends;
        }
    }
    EXPECT_EQ(resends, 10);
    auto e = events();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].end, LinkEnd::LinkFailure);
    // "hello\r" and "queued" are six characters each. Text that was sent but not acknowledged
    // counts as unsent.
    EXPECT_EQ(e[0].unsent, 12u) << "the unacknowledged and the queued text";
}

TEST_P(LinkTest, RejOfTheOutstandingFrameResendsItAheadOfTheQueue) {
    up();
    link.send(now, "first\r");
    link.send(now, "second\r");
    frames();
    feed(SFrame("ME", "PEER", kREJ, 0, false, false));
    auto f = frames();
    ASSERT_EQ(f.size(), 1u);
    // Unlike a field, resent text may take on text that was waiting: six and seven characters make
    // one frame of 13 if pacLen allows it. The outstanding text must come first, under its old
    // N(S) of 0.
    EXPECT_EQ(Info(f[0]), std::string("first\rsecond\r").substr(0, std::min<std::size_t>(13, GetParam().policy.pacLen)));
    EXPECT_EQ(f[0][14] & 0x0E, 0x00);
}

// The reset clears the sequence numbers but not the text: the unacknowledged part goes out again
// right behind the UA, followed by what was still queued.
TEST_P(LinkTest, ASabmOnALinkThatIsUpResetsItAndResendsWhatWasNotAcknowledged) {
    up();
    link.send(now, "first\r");
    link.send(now, "second\r");
    frames();
    feed(UFrame("ME", "PEER", 0x3F, true));
    auto f = frames();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0][14], 0x73);  // UA
    EXPECT_EQ(f[1][14] & 0x0E, 0x00) << "N(S) starts again at 0";
    EXPECT_TRUE(link.Connected());
    EXPECT_TRUE(events().empty()) << "the same session goes on";
    // Everything arrives again, in order, as the far station acknowledges it.
    std::string again = Info(f[1]);
    while (link.unsent() > 0) {
        // V(S) is the number of the next new frame, so using it as N(R) acknowledges everything
        // sent so far and lets the next piece out.
        feed(SFrame("ME", "PEER", kRR, link.VS(), false, false));
        for (const auto& frame : frames()) again += Info(frame);
    }
    EXPECT_EQ(again, "first\rsecond\r");

    // Once everything is acknowledged, a reset has nothing to send again.
    frames();
    feed(UFrame("ME", "PEER", 0x3F, true));
    EXPECT_EQ(controls(), std::vector<int>{0x73});
}

TEST_P(LinkTest, PollsAreAnsweredWithFinal) {
    up();
    feed(SFrame("ME", "PEER", kRR, 0, true, true));
    auto f = frames();
    ASSERT_EQ(f.size(), 1u);
    // 0x11 is RR with the final bit and N(R)=0. It has to be there without any run of the clock,
    // since a poll does not wait for T2.
    EXPECT_EQ(f[0][14], 0x11);
    // Bit 0x80 in the last byte of the destination address is set in commands and clear in
    // responses.
    EXPECT_EQ(f[0][6] & 0x80, 0) << "a response";
    feed(IFrame("ME", "PEER", 0, 0, "x", true));
    EXPECT_EQ(controls(), std::vector<int>{0x31}) << "one RR F=1 for a polled I frame";
}

// The second frame repeats N(S)=0 and the third skips N(S)=1, so neither is delivered. The single
// RR carries N(R)=1, which tells the peer to go on from the missing frame.
TEST_P(LinkTest, OutOfSequenceFrameIsAnsweredAndDropped) {
    up();
    feed(IFrame("ME", "PEER", 0, 0, "a"));
    feed(IFrame("ME", "PEER", 0, 0, "a"));
    feed(IFrame("ME", "PEER", 2, 0, "c"));
    run(0.3f);
    EXPECT_EQ(controls(), (std::vector<int>{0x21})) << "one RR after the burst";
    int data = 0;
    for (const auto& e : events()) data += e.kind == Kind::Data;
    EXPECT_EQ(data, 1);
}

// Each way the peer can end things has its own LinkEnd. Only the DISC is answered, with a UA
// carrying the final bit; a DM gets no reply.
TEST_P(LinkTest, RefusalPeerDiscAndDm) {
    struct Case {
        const char* name;
        bool connected;
        std::uint8_t control;
        LinkEnd end;
        std::vector<int> answer;
    };
    const Case cases[] = {
        {"DM to our SABM", false, 0x1F, LinkEnd::Refused, {}},
        {"DISC while up", true, 0x53, LinkEnd::PeerDisconnected, {0x73}},
        {"DM while up", true, 0x1F, LinkEnd::DroppedByPeer, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One link serves all the cases, so what the last one left behind has to go before the
        // next connect.
        link.reset();
        if (c.connected) up();
        else link.connect(now, "PEER", "ME");
        frames();
        events();
        feed(UFrame("ME", "PEER", c.control, c.control == 0x53));
        EXPECT_EQ(controls(), c.answer);
        auto e = events();
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].end, c.end);
    }
}

TEST_P(LinkTest, LinkAcceptedThroughADigipeaterAnswersThroughIt) {
    Bytes sabm = UFrame("ME", "CALLER", 0x3F, true, {"RELAY"});
    // Byte 20 is the last byte of the digipeater's address, and 0x80 there marks the frame as
    // already repeated.
    sabm[20] |= 0x80;
    feed(sabm);
    ASSERT_EQ(events().at(0).accepted, true);
    Bytes i = IFrame("ME", "CALLER", 0, 0, "hi");
    // Copies the seven address bytes of the digipeater in behind the source. The source was the
    // last address until now, so its end marker, the lowest bit of byte 13, has to be cleared.
    i.insert(i.begin() + 14, sabm.begin() + 14, sabm.begin() + 21);
    i[13] &= 0xFE;
    feed(i);
    run(0.3f);
    link.send(now, "hello");
    auto f = frames();
    ASSERT_EQ(f.size(), 3u) << "UA, RR, I";
    for (const auto& frame : f) {
        ASSERT_GE(frame.size(), 22u);
        EXPECT_EQ(Ax25DecodeCall(frame, 14), "RELAY");
        // The link's own frames have yet to be repeated, so the 0x80 mark must be clear, while the
        // end marker is set because the path has one hop.
        EXPECT_EQ(frame[20] & 0x81, 0x01);
    }
}

// The next caller comes in directly on the same link object, so a path left from the failed
// attempt would send the replies through RELAY. 15 bytes are two addresses and a control byte.
TEST_P(LinkTest, FailedDigipeatedAttemptLeavesNoPathBehind) {
    ASSERT_TRUE(link.connect(now, "PEER", "ME", {"RELAY"}));
    run(80.0f);
    ASSERT_FALSE(link.InUse());
    frames();
    feed(UFrame("ME", "CALLER", 0x3F, true));
    feed(IFrame("ME", "CALLER", 0, 0, "hi"));
    run(0.3f);
    for (const auto& frame : frames()) EXPECT_EQ(frame.size(), 15u) << "direct, no path";
}

TEST_P(LinkTest, EveryFrameOfALinkGoesThroughTheWholePath) {
    // A refused connect must leave the link free, as the next call uses it again.
    EXPECT_FALSE(link.connect(now, "PEER", "ME", {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"}))
        << "an address field holds eight digipeaters";
    ASSERT_TRUE(link.connect(now, "PEER", "ME", {"D1", "D2-3", "D3"}));
    // The answer comes back through the path walked back, every hop done.
    Bytes ua = UFrame("ME", "PEER", 0x73, true, {"D3", "D2-3", "D1"});
    // The last bytes of the three path addresses, which start at 14, 21 and 28.
    for (std::size_t at : {20u, 27u, 34u}) ua[at] |= 0x80;
    feed(ua);
    link.send(now, "hello");
    run(0.3f);
    auto f = frames();
    ASSERT_EQ(f.size(), 2u) << "SABM, I";
    for (const auto& frame : f) {
        // Five addresses take 35 bytes, and the control byte makes 36.
        ASSERT_GE(frame.size(), 36u);
        EXPECT_EQ(Ax25DecodeCall(frame, 14), "D1");
        EXPECT_EQ(Ax25DecodeCall(frame, 21), "D2-3");
        EXPECT_EQ(Ax25DecodeCall(frame, 28), "D3");
        EXPECT_EQ(frame[20] & 0x81, 0x00) << "not repeated, not last";
        EXPECT_EQ(frame[34] & 0x81, 0x01) << "not repeated, last";
    }
}

// Runs every test above once for each policy, so expectations that depend on the frame size read
// it from the parameter.
INSTANTIATE_TEST_SUITE_P(Policies, LinkTest,
                         testing::Values(PolicyCase{"Primary", PrimaryLinkPolicy()},
                                         PolicyCase{"Channel", ChannelLinkPolicy()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace harbor
