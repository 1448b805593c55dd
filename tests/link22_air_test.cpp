// Two link machines on simulated half-duplex 1200 bd air (frames take air
// time, a transmission keys up first and is lost whole or not), with AX.25
// 2.2 on both: everything arrives once and in order at any window, and a
// wide window takes fewer transmissions than 2.0's seven.
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "ax25/link.h"
#include "support/frames.h"
#include "support/text_checks.h"

namespace harbor {
namespace {

struct Air22 {
    double loss = 0.0;
    float keyUp = 0.3f;
    float perByte = 1.0f / 150.0f;
};

class AirPair {
public:
    AirPair(LinkPolicy policy, Air22 air, unsigned seed) : a(policy), b(policy), air_(air), rng_(seed), lose_(air.loss) {}
    Link a, b;
    float now = 1000.0f;
    int transmissions = 0;
    int iFramesOfA = 0;
    int sFramesOfB = 0;
    int xidsOfA = 0;
    std::string receivedByB;

    bool runUntil(const std::function<bool()>& done, float limit) {
        const float until = now + limit;
        while (now < until) {
            pump();
            if (done()) return true;
            now += 0.01f;
            a.tick(now);
            b.tick(now);
        }
        return done();
    }

private:
    struct Frame {
        bool toB;
        Bytes bytes;
        float due;
    };
    void take(Link& from, bool toB) {
        auto out = from.takeFrames();
        for (auto& f : out) {
            const std::uint8_t c = f[DecodeFrame(f)->k];
            if (toB && (c & 0x01) == 0) ++iFramesOfA;
            if (!toB && (c & 0x03) == 0x01) ++sFramesOfB;
            if (toB && (c & 0xEF) == kCtlXid) ++xidsOfA;
            waiting_.push_back({toB, std::move(f), 0.0f});
        }
    }
    // One transmission: every frame waiting from the same side, back to back.
    void key() {
        if (waiting_.empty() || channelFree_ > now) return;
        const bool toB = waiting_.front().toB;
        const bool gone = lose_(rng_);
        ++transmissions;
        float t = now + air_.keyUp;
        while (!waiting_.empty() && waiting_.front().toB == toB) {
            Frame f = std::move(waiting_.front());
            waiting_.pop_front();
                // The FCS, a flag and a little bit stuffing: 256-byte frames
                // came every 1.847 s from Dire Wolf at 1200 bd.
                t += air_.perByte * static_cast<float>(f.bytes.size() + 4);
            f.due = t;
            if (!gone) air_q_.push_back(std::move(f));
        }
        channelFree_ = t;
    }
    // A TNC keys up once the channel has been clear a moment, so what a
    // station hands over as the channel clears goes in the same transmission.
    void pump() {
        for (int guard = 0; guard < 10000; ++guard) {
            take(a, true);
            take(b, false);
            for (auto& e : b.takeEvents())
                if (e.kind == LinkEvent::Kind::Data) receivedByB.append(e.info.begin(), e.info.end());
            a.takeEvents();
            if (air_q_.empty() || air_q_.front().due > now) {
                key();
                return;
            }
            Frame next = std::move(air_q_.front());
            air_q_.pop_front();
            held_.push_back(std::move(next.bytes));
            auto f = DecodeFrame(held_.back());
            if (!f) continue;
            Link& to = next.toB ? b : a;
            switch (ClassifyControl(f->control)) {
            case FrameKind::I: to.onIFrame(now, *f); break;
            case FrameKind::RR:
            case FrameKind::RNR:
            case FrameKind::REJ:
            case FrameKind::OtherS: to.onSFrame(now, *f); break;
            case FrameKind::UA: to.onUa(now, *f); break;
            case FrameKind::DM: to.onDm(now, *f); break;
            case FrameKind::FRMR: to.onFrmr(now, *f); break;
            case FrameKind::XID: to.onXid(now, *f); break;
            case FrameKind::DISC: to.onDisc(now, *f); break;
            case FrameKind::SABM:
            case FrameKind::SABME: to.accept(now, *f); break;
            default: break;
            }
        }
    }
    Air22 air_;
    std::mt19937 rng_;
    std::bernoulli_distribution lose_;
    std::deque<Frame> waiting_;
    std::deque<Frame> air_q_;
    std::deque<Bytes> held_;
    float channelFree_ = 0.0f;
};

struct Result {
    bool ok = true;
    float seconds = 0;
    int transmissions = 0;
    int iFrames = 0;
    int acknowledgements = 0;
};

Result Send(LinkVersion version, int window, double loss, unsigned seed, std::size_t size) {
    LinkPolicy p = ChannelLinkPolicy();
    p.version = version;
    p.maxFrame = window;
    AirPair pair(p, {loss}, seed);
    EXPECT_TRUE(pair.a.connect(pair.now, "BBB", "AAA"));
    EXPECT_TRUE(pair.runUntil([&] { return pair.a.Connected() && pair.b.Connected(); }, 120.0f));
    EXPECT_EQ(pair.a.extended(), version == LinkVersion::V22);
    pair.runUntil([] { return false; }, 2.0f);  // XID
    const float start = pair.now;
    const int before = pair.transmissions, iBefore = pair.iFramesOfA, sBefore = pair.sFramesOfB;
    const std::string text = test::Letters(size);
    for (std::size_t at = 0; at < text.size(); at += 80) pair.a.send(pair.now, text.substr(at, 80));
    Result r;
    r.ok = pair.runUntil([&] { return pair.receivedByB.size() >= text.size() && pair.a.unsent() == 0; }, 3600.0f);
    EXPECT_EQ(pair.receivedByB, text) << "window " << window << " loss " << loss << " seed " << seed;
    EXPECT_TRUE(pair.a.Connected());
    r.seconds = pair.now - start;
    r.transmissions = pair.transmissions - before;
    r.iFrames = pair.iFramesOfA - iBefore;
    r.acknowledgements = pair.sFramesOfB - sBefore;
    return r;
}

TEST(Link22Air, EverythingArrivesOnceInOrderAtEveryWindowAndLoss) {
    for (int window : {1, 7, 32, 127})
        for (double loss : {0.0, 0.10})
            for (unsigned seed : {1u, 2u, 3u}) {
                SCOPED_TRACE("window " + std::to_string(window) + " loss " + std::to_string(loss) + " seed " +
                             std::to_string(seed));
                EXPECT_TRUE(Send(LinkVersion::V22, window, loss, seed, 12000).ok);
            }
}

// A window of sixteen full frames in one transmission is answered in one
// transmission, not with an RR for each frame as it arrives. The first
// window, while the far station's window is only our guess, is also
// acknowledged at its 4th and 8th frames; the later ones get one RR.
TEST(Link22Air, AWideWindowIsAnsweredInOneTransmission) {
    const Result r = Send(LinkVersion::V22, 16, 0.0, 1, 3 * 16 * 256);
    EXPECT_EQ(r.transmissions, 6);
    EXPECT_EQ(r.acknowledgements, 3 + 1 + 1);
}

// A radio slow to key up: the UA comes after 2.9 s, within the SABME's own
// wait, and the XID's answer, a longer frame each way, after 3.2 s. The XID
// is asked once, not again while its answer is on its way.
TEST(Link22Air, XidIsNotAskedAgainBeforeItsAnswerCanCome) {
    LinkPolicy p = ChannelLinkPolicy();
    p.version = LinkVersion::V22;
    p.maxFrame = 32;
    Air22 air;
    air.keyUp = 1.2f;
    AirPair pair(p, air, 1);
    ASSERT_TRUE(pair.a.connect(pair.now, "BBB", "AAA"));
    ASSERT_TRUE(pair.runUntil([&] { return pair.a.Connected() && pair.b.Connected(); }, 60.0f));
    pair.runUntil([] { return false; }, 30.0f);
    EXPECT_EQ(pair.xidsOfA, 1);
    EXPECT_TRUE(pair.a.extended());
    EXPECT_TRUE(pair.a.Connected());
}

LinkPolicy Policy22(int maxFrame) {
    LinkPolicy p = ChannelLinkPolicy();
    p.version = LinkVersion::V22;
    p.maxFrame = maxFrame;
    return p;
}

// A far station that sends full frames back to back at 1200 bd, 1.85 s
// each, and polls none of them (Dire Wolf), to one link at 2.2; the RRs
// the link gives, with their times.
class FarBursts {
public:
    explicit FarBursts(int maxFrame) : b(Policy22(maxFrame)) {
        b.accept(now, received(test::UFrame("BBB", "AAA", 0x7F, true)));
        b.takeFrames();
    }
    struct Rr {
        float at;
        int nr;
    };
    // Frames N(S) first, first + 1, ... then `quiet` seconds of nothing.
    // The RRs given meanwhile.
    std::vector<Rr> burst(int first, int frames, float quiet = 8.0f, std::size_t info = 256) {
        std::vector<Rr> rrs;
        for (int i = 0; i < frames; ++i) {
            const int ns = (first + i) % 128;
            Bytes f = test::UFrame("BBB", "AAA", static_cast<std::uint8_t>(ns << 1), true);
            f.push_back(0x00);
            f.push_back(0xF0);
            f.insert(f.end(), info, static_cast<std::uint8_t>('a' + ns % 26));
            b.onIFrame(now, received(std::move(f)));
            lastAt = now;
            // Back to back at 1200 bd: a full frame every 1.85 s.
            const float pace = 1.85f * static_cast<float>(info + 21) / 277.0f;
            run(i + 1 < frames ? pace : quiet, rrs);
        }
        return rrs;
    }
    Link b;
    float now = 1000.0f;
    float lastAt = 0.0f;

private:
    ReceivedFrame received(Bytes bytes) {
        held_.push_back(std::move(bytes));
        return *DecodeFrame(held_.back());
    }
    void run(float seconds, std::vector<Rr>& rrs) {
        for (const float until = now + seconds; now < until; now += 0.01f) {
            b.tick(now);
            for (const auto& f : b.takeFrames()) {
                const auto d = DecodeFrame(f);
                if ((f[d->k] & 0x0F) == 0x01) rrs.push_back({now, f[d->k + 1] >> 1});
            }
        }
    }
    std::deque<Bytes> held_;
};

// Interop: Dire Wolf, its poll crossed by our RR, sends its window again
// after our answer to the poll. Those frames were taken already; the window
// sent again is answered once, when it has ended, not frame by frame. (The
// first time, with the far station's window not yet seen, its 4th frame is
// acknowledged as well.)
TEST(Link22Air, AWindowSentAgainIsAnsweredOnce) {
    FarBursts far(8);
    EXPECT_EQ(far.burst(0, 8).size(), 2u);
    EXPECT_EQ(far.burst(0, 8).size(), 1u) << "the same eight frames again";
    EXPECT_EQ(far.b.VR(), 8);
}

// Interop: a YAPP sender behind Dire Wolf keeps eight frames outstanding
// while the link allows 32. The eighth is acknowledged as it arrives, not
// after waiting for a ninth that never comes, into the far station's T1
// (about 2.6 s after its transmission ends, Dire Wolf adapting it to our
// answers): an RR handed to the TNC then went out after its poll.
TEST(Link22Air, AFarWindowNarrowerThanOursIsAcknowledgedAsItEnds) {
    FarBursts far(32);
    const auto first = far.burst(0, 8);
    ASSERT_FALSE(first.empty());
    EXPECT_LE(first.size(), 2u) << "at most the 4th frame acknowledged early";
    EXPECT_EQ(first.back().nr, 8);
    EXPECT_LT(first.back().at - far.lastAt, 0.5f);
    // Its window now seen, the next is acknowledged once, as it ends.
    const auto second = far.burst(8, 8);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second.back().nr, 16);
    EXPECT_LT(second.back().at - far.lastAt, 0.5f);
    EXPECT_EQ(far.b.VR(), 16);
}

// A few short lines back to back (a far station's prompt or menu) say
// nothing of its window: the file it then sends in windows of 32 full
// frames is acknowledged at the 4th, 8th, 16th and 32nd, not frame by frame.
TEST(Link22Air, ShortLinesBackToBackAreNoWindow) {
    FarBursts far(32);
    far.burst(0, 5, 8.0f, 60);
    const auto file = far.burst(5, 32);
    EXPECT_LE(file.size(), 4u);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.back().nr, 37);
    EXPECT_EQ(far.b.VR(), 37);
}

// Our link after a 2.2 connect (SABME answered in 2 s, XID at the 2.2
// defaults), as the caller.
struct Caller22 {
    explicit Caller22(int maxFrame) : a(Policy22(maxFrame)) {
        EXPECT_TRUE(a.connect(now, "BBB", "AAA"));
        a.takeFrames();
        now += 2.0f;
        a.onUa(now, received(test::UFrame("AAA", "BBB", 0x73, false)));
        Bytes xid = test::UFrame("AAA", "BBB", 0xBF, false);
        const Bytes info = EncodeXid(XidDefaults(128));
        xid.insert(xid.end(), info.begin(), info.end());
        a.onXid(now, received(std::move(xid)));
    }
    ReceivedFrame received(Bytes bytes) {
        held.push_back(std::move(bytes));
        return *DecodeFrame(held.back());
    }
    float now = 1000.0f;
    Link a;
    std::deque<Bytes> held;
};

// A poll that goes unanswered (lost on the air) is sent again after about
// the round trip this link's SABME took, which was answered at once as a
// poll is, not after the 6 s T1 of a link that has measured nothing.
TEST(Link22Air, ALostPollIsAskedAgainAfterTheConnectsRoundTrip) {
    Caller22 c(8);
    Link& a = c.a;
    float& now = c.now;
    a.send(now, std::string(4 * 256, 'x'));
    std::vector<float> polls;
    for (const float until = now + 120.0f; now < until && polls.size() < 2; now += 0.01f) {
        a.tick(now);
        for (const auto& f : a.takeFrames()) {
            const auto d = DecodeFrame(f);
            if (f[d->k] == 0x01 && d->command() && (f[d->k + 1] & 0x01)) polls.push_back(now);
        }
    }
    ASSERT_EQ(polls.size(), 2u);
    EXPECT_LT(polls[1] - polls[0], 3.5f);
    EXPECT_GE(polls[1] - polls[0], 2.0f) << "not before its answer could have come";
}

// A wide window lost whole on the air: its last frame polled, and the far
// station answers a poll at once. T1 waits for the window's air time, a
// little more for flags and bit stuffing, and a poll's round trip (the
// SABME's): not a tenth of the air time more, 3 s at 1200 bd.
TEST(Link22Air, ALostWindowIsPolledAfterItsAirTimeAndARoundTrip) {
    Caller22 c(32);
    Link& a = c.a;
    float& now = c.now;
    a.send(now, std::string(16 * 256, 'x'));
    const float start = now;
    // Sixteen full frames at 1200 bd: 16 * 277 bytes, 29.5 s.
    const float air = 16.0f * 277.0f * 8.0f / 1200.0f;
    std::optional<float> poll;
    for (const float until = now + 120.0f; now < until && !poll; now += 0.01f) {
        a.tick(now);
        for (const auto& f : a.takeFrames()) {
            const auto d = DecodeFrame(f);
            if (f[d->k] == 0x01 && d->command() && (f[d->k + 1] & 0x01)) poll = now;
        }
    }
    ASSERT_TRUE(poll);
    EXPECT_GE(*poll - start, 1.02f * air + 2.0f) << "not before the answer could have come";
    EXPECT_LT(*poll - start, 1.05f * air + 3.0f);
}

// Once a round trip is known, T1 still waits out a wide window's own air
// time: 32 full frames take 59 s at 1200 bd, more than T1's 30 s bound for
// the far station's part, which once polled every such window halfway.
TEST(Link22Air, AWideWindowIsNotPolledWhileItIsStillGoingOut) {
    Caller22 c(32);
    Link& a = c.a;
    float& now = c.now;
    const float frameAir = 277.0f * 8.0f / 1200.0f;
    // A first window of four, acknowledged after its air time and a turn.
    a.send(now, std::string(4 * 256, 'x'));
    a.takeFrames();
    now += 4.0f * frameAir + 1.0f;
    Bytes rr = test::UFrame("AAA", "BBB", 0x01, false);
    rr.push_back(4 << 1);
    a.onSFrame(now, c.received(std::move(rr)));
    ASSERT_EQ(a.Unacked(), 0);
    a.send(now, std::string(32 * 256, 'y'));
    const float start = now;
    std::optional<float> poll;
    for (const float until = now + 200.0f; now < until && !poll; now += 0.01f) {
        a.tick(now);
        for (const auto& f : a.takeFrames()) {
            const auto d = DecodeFrame(f);
            if (f[d->k] == 0x01 && d->command() && (f[d->k + 1] & 0x01)) poll = now;
        }
    }
    ASSERT_TRUE(poll);
    EXPECT_GE(*poll - start, 32.0f * frameAir + 1.0f);
}

// Figures in virtual time, printed for the record, over ten seeds.
TEST(Link22Air, AWideWindowTakesFewerTransmissionsThanSeven) {
    for (double loss : {0.0, 0.10}) {
        Result old20, wide;
        for (unsigned seed = 1; seed <= 10; ++seed) {
            const Result r20 = Send(LinkVersion::V20, 7, loss, seed, 4000);
            const Result r22 = Send(LinkVersion::V22, 32, loss, seed, 4000);
            old20.seconds += r20.seconds / 10;
            old20.transmissions += r20.transmissions;
            old20.iFrames += r20.iFrames;
            wide.seconds += r22.seconds / 10;
            wide.transmissions += r22.transmissions;
            wide.iFrames += r22.iFrames;
        }
        std::printf("4000 characters, loss %.0f %%: 2.0 MaxFrame 7 %.1f s, %d transmissions, %d I frames; "
                    "2.2 MaxFrame 32 %.1f s, %d transmissions, %d I frames (ten seeds)\n",
                    loss * 100, old20.seconds, old20.transmissions, old20.iFrames, wide.seconds, wide.transmissions,
                    wide.iFrames);
        EXPECT_LT(wide.transmissions, old20.transmissions);
        EXPECT_LE(wide.iFrames, old20.iFrames);
    }
}

}  // namespace
}  // namespace harbor
