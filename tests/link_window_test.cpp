// Two link machines on one simulated half-duplex radio channel: frames take
// air time, a transmission pays a keying delay, and transmissions are lost at
// random (seeded). Everything sent arrives once and in order, whatever the
// window, and no more frames are in flight than the window allows.
#include <cstdio>
#include <deque>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "ax25/link.h"
#include "support/frames.h"
#include "support/text_checks.h"

namespace harbor {
namespace {

using Kind = LinkEvent::Kind;

struct Air {
    double loss = 0.0;
    float keyUp = 0.0f;     // seconds before the first frame of a transmission
    float perByte = 0.0f;   // seconds of air per byte
    float latency = 0.0f;   // a fixed delay on top, e.g. a slow TNC
};

// The wire as A sends it: I frames outstanding as the far station could know them.
struct WindowWatch {
    int va = 0;
    int vs = 0;
    int most = 0;
    void sent(int ns) {
        if (((ns + 1 - va + 8) & 7) > ((vs - va + 8) & 7)) vs = (ns + 1) & 7;
        most = std::max(most, (vs - va + 8) & 7);
    }
    void acked(int nr) {
        if (((nr - va + 8) & 7) <= ((vs - va + 8) & 7)) va = nr;
    }
};

class LinkPair {
public:
    LinkPair(LinkPolicy policy, Air air, unsigned seed = 1) : LinkPair(policy, policy, air, seed) {}
    LinkPair(LinkPolicy policyA, LinkPolicy policyB, Air air, unsigned seed = 1)
        : a(policyA), b(policyB), air_(air), rng_(seed), lose_(air.loss) {}

    Link a, b;
    float now = 1000.0f;
    int transmissions = 0;
    int frames = 0;
    int lost = 0;
    WindowWatch watch;
    std::string receivedByB;
    std::string receivedByA;
    std::vector<LinkEvent> eventsOfA;
    std::vector<LinkEvent> eventsOfB;
    // Control bytes A sent, in order.
    std::vector<int> controlsOfA;

    void connect() {
        ASSERT_TRUE(a.connect(now, "BBB", "AAA"));
        runUntil([&] { return a.Connected() && b.Connected(); }, 120.0f);
    }
    // Steps 10 ms at a time until done() or the time is up; false when it ran out.
    bool runUntil(const std::function<bool()>& done, float limit) {
        const float until = now + limit;
        while (now < until) {
            pump();
            if (done()) return true;
            now += 0.01f;
            a.tick(now);
            b.tick(now);
        }
        pump();
        return done();
    }
    void run(float seconds) {
        runUntil([] { return false; }, seconds);
    }

private:
    struct InFlight {
        bool toB;
        Bytes bytes;
        float due;
        bool lost;
    };

    // Frames handed to the TNC while its last transmission still waits for
    // the channel go out in that transmission, as a KISS TNC bundles them.
    void take(Link& from, bool toB) {
        auto out = from.takeFrames();
        if (out.empty()) return;
        for (auto& f : out) {
            if (toB) {
                auto d = DecodeFrame(f);
                const int c = f[d->k];
                controlsOfA.push_back(c);
                if ((c & 1) == 0) watch.sent((c >> 1) & 7);
            }
        }
        for (auto& w : waiting_)
            if (w.toB == toB) {
                for (auto& f : out) w.frames.push_back(std::move(f));
                return;
            }
        waiting_.push_back({toB, std::move(out)});
    }
    // The channel is free: the next waiting transmission keys up, its frames
    // back to back, lost whole or not.
    void key() {
        if (waiting_.empty() || channelFree_ > now) return;
        Waiting w = std::move(waiting_.front());
        waiting_.pop_front();
        ++transmissions;
        const bool gone = lose_(rng_);
        lost += gone ? 1 : 0;
        float t = now + air_.keyUp;
        for (auto& f : w.frames) {
            ++frames;
            t += air_.perByte * static_cast<float>(f.size());
            air_q_.push_back({w.toB, std::move(f), t + air_.latency, gone});
        }
        channelFree_ = t;
    }
    void pump() {
        for (int guard = 0; guard < 10000; ++guard) {
            take(a, true);
            take(b, false);
            key();
            for (auto& e : a.takeEvents()) eventsOfA.push_back(std::move(e));
            for (auto& e : b.takeEvents()) {
                if (e.kind == Kind::Data) receivedByB.append(e.info.begin(), e.info.end());
                eventsOfB.push_back(std::move(e));
            }
            if (air_q_.empty() || air_q_.front().due > now) return;
            InFlight next = std::move(air_q_.front());
            air_q_.pop_front();
            if (next.lost) continue;
            held_.push_back(std::move(next.bytes));
            auto f = DecodeFrame(held_.back());
            if (!f) continue;
            if (!next.toB && (f->control & 0x03) != 0x03) watch.acked(f->control >> 5);
            Dispatch(next.toB ? b : a, *f);
            if (!next.toB)
                for (auto& e : a.takeEvents()) {
                    if (e.kind == Kind::Data) receivedByA.append(e.info.begin(), e.info.end());
                    eventsOfA.push_back(std::move(e));
                }
        }
    }
    void Dispatch(Link& link, const ReceivedFrame& f) {
        switch (ClassifyControl(f.control)) {
        case FrameKind::I: link.onIFrame(now, f); break;
        case FrameKind::RR:
        case FrameKind::RNR:
        case FrameKind::REJ: link.onSFrame(now, f); break;
        case FrameKind::UA: link.onUa(now, f); break;
        case FrameKind::DM: link.onDm(now, f); break;
        case FrameKind::DISC: link.onDisc(now, f); break;
        case FrameKind::SABM: link.accept(now, f); break;
        default: break;
        }
    }

    Air air_;
    std::mt19937 rng_;
    std::bernoulli_distribution lose_;
    struct Waiting {
        bool toB;
        std::vector<Bytes> frames;
    };
    std::deque<Waiting> waiting_;
    std::deque<InFlight> air_q_;
    std::deque<Bytes> held_;
    float channelFree_ = 0.0f;
};

LinkPolicy WithWindow(LinkPolicy p, int k) {
    p.maxFrame = k;
    return p;
}

// 1200 bd: 150 bytes a second, keyed up in 300 ms.
constexpr Air kClean{0.0, 0.3f, 1.0f / 150.0f, 0.0f};
constexpr Air kLossy{0.10, 0.3f, 1.0f / 150.0f, 0.0f};
constexpr Air kSlow{0.0, 0.3f, 1.0f / 150.0f, 1.5f};

struct TransferCase {
    const char* name;
    bool primary;
    int window;
    Air air;
};

class LinkWindow : public testing::TestWithParam<TransferCase> {};

TEST_P(LinkWindow, EverythingArrivesOnceInOrderWithinTheWindow) {
    const auto& c = GetParam();
    LinkPair pair(WithWindow(c.primary ? PrimaryLinkPolicy() : ChannelLinkPolicy(), c.window), c.air, 7);
    pair.connect();
    ASSERT_TRUE(pair.a.Connected());
    const std::string text = test::Letters(4000);
    // Typed in lines, as an operator would.
    for (std::size_t at = 0; at < text.size(); at += 80) pair.a.send(pair.now, text.substr(at, 80));
    pair.b.send(pair.now, "answer from b\r");
    ASSERT_TRUE(pair.runUntil([&] { return pair.receivedByB.size() >= text.size() && pair.a.unsent() == 0; }, 3600.0f))
        << pair.receivedByB.size() << " of " << text.size();
    EXPECT_EQ(pair.receivedByB, text);
    EXPECT_EQ(pair.receivedByA, "answer from b\r");
    EXPECT_LE(pair.watch.most, c.window);
    if (c.window > 1 && c.air.loss == 0.0) {
        EXPECT_EQ(pair.watch.most, c.window) << "the window is used";
    }
    for (const auto& e : pair.eventsOfA) EXPECT_NE(e.kind, Kind::Disconnected);
}

INSTANTIATE_TEST_SUITE_P(
    PolicyWindowAir, LinkWindow,
    testing::Values(TransferCase{"Primary1Clean", true, 1, kClean}, TransferCase{"Primary4Clean", true, 4, kClean},
                    TransferCase{"Primary7Clean", true, 7, kClean}, TransferCase{"Primary1Loss", true, 1, kLossy},
                    TransferCase{"Primary4Loss", true, 4, kLossy}, TransferCase{"Primary7Loss", true, 7, kLossy},
                    TransferCase{"Primary1Latency", true, 1, kSlow}, TransferCase{"Primary4Latency", true, 4, kSlow},
                    TransferCase{"Primary7Latency", true, 7, kSlow}, TransferCase{"Channel1Clean", false, 1, kClean},
                    TransferCase{"Channel4Clean", false, 4, kClean}, TransferCase{"Channel7Clean", false, 7, kClean},
                    TransferCase{"Channel1Loss", false, 1, kLossy}, TransferCase{"Channel4Loss", false, 4, kLossy},
                    TransferCase{"Channel7Loss", false, 7, kLossy}, TransferCase{"Channel1Latency", false, 1, kSlow},
                    TransferCase{"Channel4Latency", false, 4, kSlow},
                    TransferCase{"Channel7Latency", false, 7, kSlow}),
    [](const auto& info) { return std::string(info.param.name); });

struct Measure {
    float seconds = 0;
    int transmissions = 0;
    int lost = 0;
};

// 4,000 characters typed in lines of 80, on a channel's link, averaged over seeds.
Measure Send4000(int window, Air air, int seeds) {
    Measure m;
    for (int seed = 1; seed <= seeds; ++seed) {
        LinkPair pair(WithWindow(ChannelLinkPolicy(), window), air, static_cast<unsigned>(seed));
        pair.connect();
        const float start = pair.now;
        const int before = pair.transmissions, lostBefore = pair.lost;
        const std::string text = test::Letters(4000);
        for (std::size_t at = 0; at < text.size(); at += 80) pair.a.send(pair.now, text.substr(at, 80));
        pair.runUntil([&] { return pair.receivedByB == text && pair.a.unsent() == 0; }, 3600.0f);
        EXPECT_EQ(pair.receivedByB, text);
        m.seconds += (pair.now - start) / static_cast<float>(seeds);
        m.transmissions += pair.transmissions - before;
        m.lost += pair.lost - lostBefore;
    }
    m.transmissions /= seeds;
    m.lost /= seeds;
    return m;
}

// The figures in virtual time on simulated 1200 bd air; printed for the record.
TEST(LinkWindowMeasure, AWindowOfFourTakesFewerTransmissionsAndLessTime) {
    for (const Air& air : {kClean, kLossy}) {
        const int seeds = air.loss > 0 ? 20 : 1;
        const Measure one = Send4000(1, air, seeds), four = Send4000(4, air, seeds);
        std::printf("4000 characters, %s: MaxFrame 1 %.1f s %d transmissions (%d lost); MaxFrame 4 %.1f s %d "
                    "transmissions (%d lost)\n",
                    air.loss > 0 ? "10 % lost, mean of 20" : "clean", one.seconds, one.transmissions, one.lost,
                    four.seconds, four.transmissions, four.lost);
        EXPECT_LT(four.transmissions, one.transmissions);
        EXPECT_LT(four.seconds, one.seconds);
    }
}

// The receiving side on 1200 bd air, where a full frame takes far longer
// than T2: once the far station's windows are known, each gets one RR.
struct BurstCase {
    const char* name;
    int window;
    float mostSeconds;  // the whole transfer, in virtual time
    int mostRrs;
    int ourWindow = 0;  // the receiving side's own MaxFrame; 0: the far station's
};

class ReceivedBursts : public testing::TestWithParam<BurstCase> {};

TEST_P(ReceivedBursts, EachWindowOfFullFramesGetsOneAcknowledgementOnceItsSizeIsKnown) {
    const auto& c = GetParam();
    LinkPolicy p = WithWindow(ChannelLinkPolicy(), c.window);
    p.pacLen = 256;
    LinkPolicy ours = WithWindow(ChannelLinkPolicy(), c.ourWindow > 0 ? c.ourWindow : c.window);
    ours.pacLen = 256;
    LinkPair pair(ours, p, kClean);
    pair.connect();
    const float start = pair.now;
    constexpr int kFrames = 32;
    const std::string text = test::Letters(kFrames * 256);
    pair.b.send(pair.now, text);
    ASSERT_TRUE(pair.runUntil([&] { return pair.receivedByA == text && pair.b.unsent() == 0; }, 900.0f));
    int rrs = 0;
    for (int control : pair.controlsOfA) rrs += (control & 0x0F) == 0x01 ? 1 : 0;
    EXPECT_LE(rrs, c.mostRrs);
    EXPECT_LE(pair.now - start, c.mostSeconds) << "no acknowledgement waits longer than the air needs";
    std::printf("window %d: %d RRs, %.1f s\n", c.window, rrs, pair.now - start);
}

// A window of 1: each of 32 rounds is a key-up, a 256-byte frame, T2, a
// key-up and an RR (2.85 s). A window of 4: 8 rounds of 8.4 s. A window of 7:
// four rounds of 14.3 s and one of four frames, which waits once for a fifth.
// A far station with a window of our own MaxFrame gets one RR a window from
// the start; one with a smaller window costs a frame's air time once, and
// after two windows its own size is known.
INSTANTIATE_TEST_SUITE_P(Windows, ReceivedBursts,
                         testing::Values(BurstCase{"One", 1, 93.0f, 32}, BurstCase{"Four", 4, 70.0f, 8},
                                         BurstCase{"Seven", 7, 70.0f, 6},
                                         BurstCase{"OneToOurFour", 1, 95.0f, 32, 4},
                                         BurstCase{"ThreeToOurSeven", 3, 75.0f, 14, 7},
                                         BurstCase{"SevenToOurFour", 7, 72.0f, 12, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- one link fed by hand ----

class OneLink : public testing::Test {
protected:
    void up(int window, std::size_t pacLen = 10) {
        LinkPolicy p = ChannelLinkPolicy();
        p.maxFrame = window;
        p.pacLen = pacLen;
        p.fieldLen = pacLen;
        link = Link(p);
        ASSERT_TRUE(link.connect(now, "PEER", "ME"));
        feed(test::UFrame("ME", "PEER", 0x73, false));
        link.takeFrames();
        link.takeEvents();
    }
    void feed(const Bytes& frame) {
        held.push_back(frame);
        auto f = DecodeFrame(held.back());
        ASSERT_TRUE(f.has_value());
        switch (ClassifyControl(f->control)) {
        case FrameKind::I: link.onIFrame(now, *f); break;
        case FrameKind::UA: link.onUa(now, *f); break;
        default: link.onSFrame(now, *f); break;
        }
    }
    void run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.1f) {
            now += 0.1f;
            link.tick(now);
        }
    }
    struct Sent {
        int control;
        std::string info;
    };
    std::vector<Sent> sent() {
        std::vector<Sent> out;
        for (const auto& f : link.takeFrames()) {
            auto d = DecodeFrame(f);
            out.push_back({f[d->k], f.size() > d->k + 2 ? std::string(f.begin() + static_cast<long>(d->k) + 2, f.end()) : ""});
        }
        return out;
    }
    static int Ns(const Sent& s) { return (s.control >> 1) & 7; }

    Link link;
    float now = 1000.0f;
    std::deque<Bytes> held;
};

TEST_F(OneLink, AWindowOfFourSendsFourFullFramesThenWaits) {
    up(4);
    link.send(now, std::string(25, 'a'));
    link.send(now, std::string(25, 'b'));
    auto s = sent();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].info, "aaaaaaaaaa");
    EXPECT_EQ(s[2].info, "aaaaabbbbb") << "text fills the frame across the lines";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Ns(s[static_cast<std::size_t>(i)]), i);
    // N(R) = 2 frees two frames: the last full one goes.
    feed(test::SFrame("ME", "PEER", 0x01, 2, false, false));
    s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(Ns(s[0]), 4);
    EXPECT_EQ(s[0].info, "bbbbbbbbbb");
    // A frame that is not full waits until nothing is outstanding.
    link.send(now, "cc");
    feed(test::SFrame("ME", "PEER", 0x01, 4, false, false));
    EXPECT_TRUE(sent().empty());
    link.send(now, "ccc");
    feed(test::SFrame("ME", "PEER", 0x01, 5, false, false));
    s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].info, "ccccc");
}

TEST_F(OneLink, RejResendsFromItsNumberAndRepacks) {
    up(4);
    link.send(now, std::string(40, 'x'));
    sent();
    // The far station took frame 0 and lost frame 1.
    feed(test::SFrame("ME", "PEER", 0x09, 1, false, false));
    auto s = sent();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(Ns(s[0]), 1);
    EXPECT_EQ(Ns(s[2]), 3);
    EXPECT_EQ(link.unsent(), 30u);
    feed(test::SFrame("ME", "PEER", 0x01, 4, false, false));
    EXPECT_EQ(link.unsent(), 0u);
}

TEST_F(OneLink, T1PollsAWindowWithAnRrAndGoesOnFromTheAnswer) {
    up(4);
    link.send(now, std::string(40, 'y'));
    sent();
    run(6.05f);  // the first T1: no round trip measured yet
    auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].control, 0x11) << "RR, N(R) 0, polled: the window is not sent again blind";
    link.send(now, "more");
    EXPECT_TRUE(sent().empty()) << "nothing new while the poll is unanswered";
    // The answer: frames 0 and 1 arrived, 2 and 3 were lost.
    feed(test::SFrame("ME", "PEER", 0x01, 2, true, false));
    s = sent();
    ASSERT_EQ(s.size(), 3u) << "the two lost frames, and the text queued meanwhile behind them";
    EXPECT_EQ(Ns(s[0]), 2);
    EXPECT_EQ(s[1].info, "yyyyyyyyyy");
    EXPECT_EQ(s[2].info, "more");
    feed(test::SFrame("ME", "PEER", 0x01, 5, false, false));
    EXPECT_TRUE(sent().empty());
}

TEST_F(OneLink, T1PollsWithALoneShortFrameItself) {
    up(4, 256);
    link.send(now, "a typed line\r");
    sent();
    run(6.05f);
    auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].control, 0x10) << "N(S) 0, polled";
    EXPECT_EQ(s[0].info, "a typed line\r");
    link.send(now, std::string(200, 'z'));
    EXPECT_TRUE(sent().empty()) << "nothing new while the poll is unanswered";
    feed(test::SFrame("ME", "PEER", 0x01, 1, true, false));
    s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(Ns(s[0]), 1);
    run(12.0f);
    s = sent();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s[0].control, 0x11) << "a long frame is polled with an RR";
}

TEST_F(OneLink, PollsAnsweredWithoutProgressFailTheLinkAsSilenceWould) {
    up(4, 256);
    link.send(now, std::string(600, 'p'));
    sent();
    // The path drops our long frames but carries the short polls and answers.
    bool failed = false;
    for (int i = 0; i < 400 && !failed; ++i) {
        run(1.0f);
        for (const auto& f : sent())
            if (f.control == 0x11) feed(test::SFrame("ME", "PEER", 0x01, 0, true, false));
        for (const auto& e : link.takeEvents()) failed = failed || e.end == LinkEnd::LinkFailure;
    }
    EXPECT_TRUE(failed) << "the link must not go round for ever";
}

TEST_F(OneLink, AFarStationThatPollsIsNotHeldForAWindowOfOurSize) {
    up(4, 256);
    // A far station with MaxFrame 1 and a short T1: it polls before our wait runs out.
    feed(test::IFrame("ME", "PEER", 0, 0, std::string(256, 'a')));
    run(0.5f);
    EXPECT_TRUE(sent().empty()) << "held for a window of our size";
    feed(test::SFrame("ME", "PEER", 0x01, 0, true, true));
    auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].control, 0x31) << "RR F=1, N(R) 1";
    feed(test::IFrame("ME", "PEER", 1, 0, std::string(256, 'b')));
    run(0.4f);
    s = sent();
    ASSERT_EQ(s.size(), 1u) << "no longer held: T2 alone";
    EXPECT_EQ(s[0].control, 0x41);
}

TEST_F(OneLink, TheEndOfATextGoesWithItsFullFramesButATypedLineWaitsToBeFilled) {
    up(4);
    link.send(now, std::string(25, 't'));
    auto s = sent();
    ASSERT_EQ(s.size(), 3u) << "two full frames and the end of the same text";
    EXPECT_EQ(s[2].info, "ttttt");
    link.send(now, "abc");
    EXPECT_TRUE(sent().empty()) << "a short line waits while frames are out, for more to fill it";
    link.send(now, "defghij");
    s = sent();
    ASSERT_EQ(s.size(), 1u) << "full now";
    EXPECT_EQ(s[0].info, "abcdefghij");
}

TEST_F(OneLink, BusyPeerGetsNoIFramesButPollsUntilReady) {
    up(4);
    feed(test::SFrame("ME", "PEER", 0x05, 0, false, false));  // RNR
    link.send(now, "hello");
    EXPECT_TRUE(sent().empty());
    run(6.05f);
    auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].control, 0x11) << "RR, P = 1";
    feed(test::SFrame("ME", "PEER", 0x01, 0, true, false));  // RR F=1: ready
    s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].info, "hello");
}

TEST_F(OneLink, SequenceNumbersWrapModuloEight) {
    up(7);
    link.send(now, std::string(200, 'w'));
    int acked = 0;
    std::string all;
    for (int round = 0; round < 10 && link.unsent() > 0; ++round) {
        auto s = sent();
        ASSERT_LE(s.size(), 7u);
        for (const auto& f : s) all += f.info;
        acked = (acked + static_cast<int>(s.size())) & 7;
        feed(test::SFrame("ME", "PEER", 0x01, acked, false, false));
    }
    EXPECT_EQ(all, std::string(200, 'w'));
    EXPECT_EQ(link.unsent(), 0u);
}

TEST_F(OneLink, ABurstIsAcknowledgedOnceAfterT2AndAPollAtOnce) {
    up(1);
    feed(test::IFrame("ME", "PEER", 0, 0, "a"));
    feed(test::IFrame("ME", "PEER", 1, 0, "b"));
    feed(test::IFrame("ME", "PEER", 2, 0, "c"));
    EXPECT_TRUE(sent().empty());
    run(0.5f);
    auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].control, 0x61) << "one RR, N(R) 3";
    feed(test::IFrame("ME", "PEER", 3, 0, "d", true));
    s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].control, 0x91) << "RR F=1 at once";
    feed(test::IFrame("ME", "PEER", 4, 0, "e"));
    link.send(now, "reply");
    s = sent();
    ASSERT_EQ(s.size(), 1u) << "our I frame carries the acknowledgement";
    EXPECT_EQ(s[0].control >> 5, 5);
    run(1.0f);
    EXPECT_TRUE(sent().empty());
}

TEST_F(OneLink, FieldsNeverShareAFrameWithTextAndJoiningFieldsFillFrames) {
    up(7);
    link.send(now, "hi");
    link.sendField(now, ToBytes(std::string("\x05\x01")));
    link.sendField(now, ToBytes(std::string("\x02\x05" "12345")), true);
    link.sendField(now, ToBytes(std::string("\x02\x05" "67890")), true);
    link.send(now, "bye");
    std::vector<std::string> infos;
    for (int round = 0; round < 8 && link.unsent() > 0; ++round) {
        for (const auto& f : sent()) infos.push_back(f.info);
        feed(test::SFrame("ME", "PEER", 0x01, link.VS(), false, false));
    }
    EXPECT_EQ(infos, (std::vector<std::string>{"hi", "\x05\x01", std::string("\x02\x05" "12345\x02\x05" "6"), "7890",
                                               "bye"}));
}

TEST_F(OneLink, AfterAChatALongLineIsStillAcknowledgedAfterT2) {
    up(1, 256);
    // Lines seconds apart, each answered by our RR: pauses, not a window's frames.
    const float gaps[] = {12.0f, 3.0f, 30.0f, 1.5f, 8.0f, 1.2f, 20.0f};
    int ns = 0;
    for (float gap : gaps) {
        run(gap);
        feed(test::IFrame("ME", "PEER", ns, 0, std::string(20 + 25 * ns, 'c')));
        ns = (ns + 1) & 7;
        run(0.4f);
        ASSERT_EQ(sent().size(), 1u) << "one RR after T2, after a pause of " << gap;
    }
    run(2.0f);
    feed(test::IFrame("ME", "PEER", ns, 0, std::string(200, 'L')));
    run(0.4f);
    auto s = sent();
    ASSERT_EQ(s.size(), 1u) << "no wait for a window that was never seen";
    EXPECT_EQ(s[0].control & 0x0F, 0x01);
}

TEST_F(OneLink, TextQueuedJustBeforeADisconnectGoesAheadOfTheDisc) {
    up(4);
    link.send(now, "73 de me");
    link.disconnect(now);
    auto s = sent();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].info, "73 de me");
    EXPECT_EQ(s[1].control, 0x53) << "then DISC";
}

TEST_F(OneLink, ADisconnectAcknowledgesWhatArrivedFirst) {
    up(1);
    feed(test::IFrame("ME", "PEER", 0, 0, "last words"));
    link.disconnect(now);
    auto s = sent();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].control, 0x21) << "RR, N(R) 1";
    EXPECT_EQ(s[1].control, 0x53) << "then DISC";
}

// Time from now until the first frame goes out, ticking; -1 when none does within `limit`.
float FirstSendWithin(Link& link, float& now, float limit) {
    for (float t = 0.1f; t <= limit + 1e-4f; t += 0.1f) {
        now += 0.1f;
        link.tick(now);
        if (link.hasOutput() && !link.takeFrames().empty()) return t;
    }
    return -1.0f;
}

TEST_F(OneLink, T1FollowsTheMeasuredRoundTrip) {
    up(1);
    for (int i = 0; i < 20; ++i) {
        link.send(now, "x");
        sent();
        run(0.5f);
        feed(test::SFrame("ME", "PEER", 0x01, link.VS(), false, false));
    }
    EXPECT_FALSE(link.nextDeadline(now).has_value()) << "nothing timed while nothing is outstanding";
    link.send(now, "x");
    sent();
    const auto deadline = link.nextDeadline(now);
    ASSERT_TRUE(deadline.has_value());
    const float poll = FirstSendWithin(link, now, 6.0f);
    EXPECT_GE(poll, 1.0f) << "not before the round trip and room for the far station's turn";
    EXPECT_LE(poll, 2.1f) << "long before the 6 s of a link that measured nothing";
    EXPECT_NEAR(poll, *deadline, 0.11f) << "the deadline said when";
}

// A 1200 bd channel as a TNC makes it: the frames handed over go out one
// after another, so the answer to the last of a window comes after the whole
// window's air time.
TEST_F(OneLink, AWindowIsNotPolledWhileItIsOnTheAirAndALostOneSoonAfter) {
    up(4, 256);
    constexpr float kPerByte = 8.0f / 1200.0f, kTurn = 0.8f;
    auto airTime = [&](std::size_t frames, std::size_t info) {
        return kTurn + kPerByte * static_cast<float>(frames * (info + 20));
    };
    // Learn the channel: lone frames and whole windows, each answered after its air time.
    for (int round = 0; round < 6; ++round) {
        const std::size_t frames = round % 2 == 0 ? 1 : 4;
        link.send(now, std::string(frames * 256, 'a'));
        ASSERT_EQ(sent().size(), frames);
        EXPECT_LT(FirstSendWithin(link, now, airTime(frames, 256)), 0.0f) << "round " << round << ": polled on the air";
        feed(test::SFrame("ME", "PEER", 0x01, link.VS(), false, false));
    }
    // A window lost on the air: polled soon after its air time, not a whole
    // second window's time later.
    link.send(now, std::string(4 * 256, 'b'));
    ASSERT_EQ(sent().size(), 4u);
    const float poll = FirstSendWithin(link, now, 30.0f);
    EXPECT_GT(poll, airTime(4, 256));
    EXPECT_LT(poll, airTime(4, 256) + 3.0f);
}

}  // namespace
}  // namespace harbor
