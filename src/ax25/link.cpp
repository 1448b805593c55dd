#include "ax25/link.h"

#include <algorithm>
#include <utility>

#include "ax25/address_line.h"
#include "core/callsign.h"
#include "core/elapsed.h"
#include "core/utf8.h"

namespace harbor {

namespace {
// The far station can have at most seven frames outstanding.
constexpr int kMaxUnackedReceived = 7;
// T1 and T2 fire on the tick that reaches them, not one tick late for the
// rounding of a time of day held in a float.
constexpr float kSlack = 0.01f;
// The least room T1 leaves beyond the expected round trip: a fit with no
// fixed part would poll a frame still on its way back.
constexpr float kMinMargin = 0.5f;
// A frame this short costs about what a poll and its round trip cost at
// 1200 bd, so it can be its own poll.
constexpr std::size_t kShortPollInfo = 64;
constexpr std::uint8_t kRej = 0x09;
// An XID command goes this often, this far apart (or twice the SABME's round
// trip, on a slower channel), before the far station is taken to run AX.25
// 2.2's defaults.
constexpr int kXidTries = 3;
constexpr float kXidInterval = 3.0f;
// Air time per byte at 1200 bd, the slow case, before a rate is known.
constexpr float kSlowAirPerByte = 8.0f / 1200.0f;
}  // namespace

LinkPolicy PrimaryLinkPolicy() { return LinkPolicy{}; }

LinkPolicy ChannelLinkPolicy() {
    LinkPolicy p;
    // AX.25's default N1; Dire Wolf drops information fields above 2048 bytes.
    p.pacLen = 256;
    return p;
}

LinkState Link::state() const {
    switch (phase_) {
    case Phase::Disconnected: return LinkState::Disconnected;
    case Phase::AwaitingConnection:
    case Phase::AwaitingV22Connection: return LinkState::Connecting;
    case Phase::Connected:
    case Phase::TimerRecovery: return LinkState::Connected;
    case Phase::AwaitingRelease: return LinkState::Disconnecting;
    }
    return LinkState::Disconnected;
}

int Link::window() const {
    const int wanted = window_ > 0 ? std::min(window_, policy_.maxFrame) : policy_.maxFrame;
    return std::clamp(wanted, 1, mod_.maxWindow());
}

int Link::receiveWindow() const {
    return mod_.extended() ? std::clamp(policy_.maxFrame, 1, mod_.maxWindow()) : kMaxUnackedReceived;
}

XidParams Link::offeredXid() const {
    XidParams p;
    p.srej = true;
    p.modulus = 128;
    p.iFieldRx = static_cast<int>(std::max(policy_.pacLen, policy_.fieldLen));
    p.windowRx = std::clamp(policy_.maxFrame, 1, kModulo128.maxWindow());
    p.ackTimerMs = static_cast<int>(policy_.t1 * 1000.0f);
    p.retries = policy_.iFrameRetries;
    return p;
}

std::vector<Bytes> Link::takeFrames() {
    if (queuedSince_) {
        const float now = *queuedSince_;
        queuedSince_.reset();
        if (phase_ == Phase::Connected) flush(now);
    }
    return std::exchange(frames_, {});
}

std::vector<LinkEvent> Link::takeEvents() { return std::exchange(events_, {}); }

std::size_t Link::unsent() const {
    std::size_t n = queuedBytes_;
    for (int i = 0, ns = va_; i < unacked_; ++i, ns = mod_.next(ns)) n += sent_[static_cast<std::size_t>(ns)].info.size();
    return n;
}

// ---- operator requests -------------------------------------------------------

bool Link::connect(float now, std::string_view remote, std::string_view local, const std::vector<std::string>& path) {
    if (phase_ != Phase::Disconnected) return false;
    if (Trim(remote).empty() || Trim(local).empty()) return false;
    if (path.size() > kMaxDigipeaters) return false;
    remote_ = NormalCall(remote);
    local_ = NormalCall(local);
    header_.build(remote_, local_, path);
    const bool v22 = policy_.version == LinkVersion::V22;
    mod_ = v22 ? kModulo128 : kModulo8;
    clearTransfer();
    phase_ = v22 ? Phase::AwaitingV22Connection : Phase::AwaitingConnection;
    discTimer_.stop();
    connectTimer_.start(now);
    sendSabm();
    return true;
}

void Link::disconnect(float now) {
    if (phase_ != Phase::Connected && phase_ != Phase::TimerRecovery) return;
    // Text queued just before goes out ahead of the DISC, as far as the window lets it.
    if (queuedSince_) {
        flush(*queuedSince_);
        queuedSince_.reset();
    }
    phase_ = Phase::AwaitingRelease;
    connectTimer_.stop();
    xidTimer_.stop();
    t1_.stop();
    // What arrived is acknowledged first: the far station would count it as
    // never delivered.
    if (ackHold_.due()) sendRr(false, false);
    discTimer_.start(now);
    sendDisc(now);
}

void Link::cancel() {
    if (phase_ != Phase::AwaitingConnection && phase_ != Phase::AwaitingV22Connection) return;
    phase_ = Phase::Disconnected;
    connectTimer_.stop();
}

void Link::reset() {
    phase_ = Phase::Disconnected;
    mod_ = kModulo8;
    connectTimer_.stop();
    discTimer_.stop();
    clearTransfer();
    header_.clear();
}

void Link::send(float now, std::string_view text, TextCut cut) {
    if (!Connected() || Disconnecting() || text.empty()) return;
    if (!queue_.empty() && queue_.back().kind == PieceKind::Text && queue_.back().cut == cut) {
        queue_.back().bytes.append(text);
        queuedBytes_ += text.size();
        queuedTotal_ += text.size();
    } else {
        queuePiece(std::string(text), PieceKind::Text, cut);
    }
    cutLater(now);
}

void Link::sendField(float now, ByteView field, bool joins) {
    if (!Connected() || Disconnecting() || field.empty()) return;
    queuePiece(std::string(field.begin(), field.end()), joins ? PieceKind::Joined : PieceKind::Field);
    cutLater(now);
}

// Frames are cut when the caller takes them, so that what is queued in one
// go (lines of a paste, a script's input) fills frames instead of the first
// line going out alone.
void Link::cutLater(float now) {
    if (!queuedSince_) queuedSince_ = now;
}

void Link::queuePiece(std::string bytes, PieceKind kind, TextCut cut) {
    queuedBytes_ += bytes.size();
    queuedTotal_ += bytes.size();
    queue_.push_back({std::move(bytes), kind, true, cut});
}

// ---- received frames -----------------------------------------------------------

void Link::accept(float now, const ReceivedFrame& sabm) {
    const bool sabme = ClassifyControl(sabm.control) == FrameKind::SABME;
    if (sabme && policy_.version != LinkVersion::V22) {
        frames_.push_back(DmReplyTo(sabm));
        return;
    }
    // The same station resetting a link that is up (most often: our UA was
    // lost and it asks again) has not taken what it did not acknowledge;
    // that and the queue go out again after the reset instead of vanishing.
    std::deque<Piece> again;
    const bool reset = (phase_ == Phase::Connected || phase_ == Phase::TimerRecovery) &&
                       remote_ == Canon(sabm.source) && local_ == Canon(sabm.destination);
    const std::uint64_t total = queuedTotal_, acked = acknowledged_;
    if (reset) {
        requeueFrom(va_);
        again = std::move(queue_);
    }
    header_.reverseOf(sabm);
    remote_ = Canon(sabm.source);
    local_ = Canon(sabm.destination);
    mod_ = sabme ? kModulo128 : kModulo8;
    clearTransfer();
    connectTimer_.stop();
    discTimer_.stop();
    frames_.push_back(UaReplyTo(sabm));
    // A reset goes on with the same session: no second "connected".
    if (!reset) enterConnected(true);
    else phase_ = Phase::Connected;
    for (auto& p : again) {
        queuedBytes_ += p.bytes.size();
        queue_.push_back(std::move(p));
    }
    if (reset) {
        queuedTotal_ = total;
        acknowledged_ = acked;
    }
    flush(now);
}

void Link::onIFrame(float now, const ReceivedFrame& f) {
    // I and S frames belong to a link that is up (or being released).
    if (!Connected()) return;
    const Sequenced s = f.sequenced(mod_.extended());
    if (!s.valid) return;
    acceptNr(now, s.nr, false);
    // Interop: Dire Wolf polls with P = 1 and drops a link whose polls go
    // unanswered, so a polled frame is acknowledged at once by an RR
    // response, F = 1. Others wait for the end of the burst (T2).
    const bool polled = f.command() && s.pf;
    if (srej_) {
        receiveSelective(now, s, polled);
        flush(now);
        return;
    }
    const bool inSequence = s.ns == vr_;
    if (inSequence) {
        vr_ = mod_.next(vr_);
        rejectSent_ = false;
    }
    ackHold_.frame(now, s.info.size(), wireBytes(s.info.size()), inSequence);
    if (polled) ackHold_.ranOut();
    // One REJ per gap, so the far station goes back at once rather than
    // after its T1. A link of single frames answers a gap with an RR.
    if (!inSequence && !rejectSent_ && policy_.maxFrame > 1) {
        rejectSent_ = true;
        sendS(kRej, polled, polled);
    } else if (polled || (inSequence && ackHold_.pending() >= receiveWindow())) {
        sendRr(polled, polled);
    }
    if (inSequence) receiveInSequence(s.pid, s.hasPid, s.info);
    flush(now);
}

void Link::receiveInSequence(std::uint8_t pid, bool hasPid, ByteView info) {
    if (!hasPid || info.empty()) return;
    LinkEvent e = LinkEvent::of(LinkEvent::Kind::Data);
    if (pid == kPidSegment) {
        std::optional<JoinedField> whole = segments_.take(info);
        if (!whole || whole->info.empty()) return;
        e.pid = whole->pid;
        e.info = std::move(whole->info);
    } else {
        e.pid = pid;
        e.info.assign(info.begin(), info.end());
    }
    raise(std::move(e));
}

// The far station resends only what we ask for, so what comes after a gap is
// kept, each gap asked for once with its own SREJ, and the kept frames go up
// in order as soon as the gap is filled.
void Link::receiveSelective(float now, const Sequenced& s, bool polled) {
    const int ahead = mod_.distance(vr_, s.ns);
    const bool inSequence = ahead == 0;
    // Beyond the far station's window (AX.25 2.2's default until XID agrees
    // on one) a frame is one already taken, sent again: our acknowledgement
    // was lost or crossed its poll. It opens no gap; a window sent again is
    // answered once, at its end, as a new one is.
    const bool taken = !inSequence && ahead >= std::max(receiveWindow(), window_);
    ackHold_.frame(now, s.info.size(), wireBytes(s.info.size()), inSequence || taken);
    if (polled) ackHold_.ranOut();
    bool gapClosed = false;
    if (inSequence) {
        const bool hadHeld = std::any_of(held_.begin(), held_.end(), [](const Held& h) { return h.present; });
        receiveInSequence(s.pid, s.hasPid, s.info);
        asked_[static_cast<std::size_t>(vr_)] = false;
        vr_ = mod_.next(vr_);
        while (held_[static_cast<std::size_t>(vr_)].present) {
            Held& h = held_[static_cast<std::size_t>(vr_)];
            receiveInSequence(h.pid, true, h.info);
            h = {};
            asked_[static_cast<std::size_t>(vr_)] = false;
            vr_ = mod_.next(vr_);
        }
        const bool stillHeld = std::any_of(held_.begin(), held_.end(), [](const Held& h) { return h.present; });
        gapClosed = hadHeld && !stillHeld;
        if (stillHeld && !asked_[static_cast<std::size_t>(vr_)]) {
            asked_[static_cast<std::size_t>(vr_)] = true;
            sendS(kCtlSrej, false, true, vr_);
        }
    } else if (!taken) {
        // A frame beyond a gap: kept, and every frame missing before it asked for.
        Held& h = held_[static_cast<std::size_t>(s.ns)];
        if (!h.present && s.hasPid) {
            h.present = true;
            h.pid = s.pid;
            h.info.assign(s.info.begin(), s.info.end());
        }
        for (int ns = vr_; ns != s.ns; ns = mod_.next(ns)) {
            const auto at = static_cast<std::size_t>(ns);
            if (held_[at].present || asked_[at]) continue;
            asked_[at] = true;
            sendS(kCtlSrej, false, true, ns);
        }
    }
    // A frame already taken, sent again, changes nothing but a poll's answer.
    // The poll on a burst's last frame has just been told of its gaps.
    if (polled || gapClosed || (inSequence && ackHold_.pending() >= receiveWindow())) sendRr(polled, polled);
}

// A poll of the far station's timer recovery while frames are kept beyond a
// gap: the answer names the first missing frame (SREJ, F = 1, which also
// acknowledges everything before it). An RR would send the far station back
// over the frames already here; the SREJ asks again for a resend that was lost.
void Link::answerPoll() {
    const bool gap = srej_ && std::any_of(held_.begin(), held_.end(), [](const Held& h) { return h.present; });
    if (!gap) {
        sendRr(true, true);
        return;
    }
    asked_[static_cast<std::size_t>(vr_)] = true;
    sendS(kCtlSrej, true, true, vr_);
}

void Link::onSFrame(float now, const ReceivedFrame& f) {
    // I and S frames belong to a link that is up (or being released).
    if (!Connected()) return;
    const Sequenced s = f.sequenced(mod_.extended());
    if (!s.valid) return;
    const int nr = s.nr;
    const bool answer = !f.command() && s.pf;
    const bool recovery = inRecovery();
    switch (ClassifyControl(f.control)) {
    case FrameKind::RR: {
        peerBusy_ = false;
        if (recovery && answer) pollRtt_.add(pollBytes_, ElapsedSeconds(pollSentAt_, now));
        const bool progress = acceptNr(now, nr, recovery && answer) > 0;
        // The answer to our poll says where the far station goes on from.
        if (recovery && answer && nrInWindow(nr)) {
            resendFrom(now, nr);
            leaveRecovery();
        } else if (recovery && !f.command() && !s.pf && !progress && unacked_ > 0 && nr == va_ &&
                   ++staleAnswers_ >= 2) {
            // Interop: a far station that answers polls with F = 0 (aioax25)
            // says the same N(R) again and again; it is where to go on from.
            resendFrom(now, nr);
            leaveRecovery();
        }
        if (unacked_ == 0 && !inRecovery()) t1_.stop();
        break;
    }
    case FrameKind::RNR:
        peerBusy_ = true;
        acceptNr(now, nr, recovery && answer);
        if (recovery && answer && nrInWindow(nr)) {
            resendFrom(now, nr);
            leaveRecovery();
        }
        // Polled when T1 runs out, until it is ready again.
        if (!t1_.armed) t1_.start(now);
        break;
    case FrameKind::REJ:
        // An N(R) naming a frame never sent is ignored.
        if (!nrInWindow(nr)) break;
        peerBusy_ = false;
        acceptNr(now, nr, recovery && answer);
        resendFrom(now, nr);
        leaveRecovery();
        break;
    case FrameKind::OtherS:
        // SREJ: the one frame N(R) goes again. With P/F = 1 it also says
        // everything before N(R) arrived.
        if (!mod_.extended() || !nrInWindow(nr) || nr == vs_) break;
        peerBusy_ = false;
        if (s.pf) acceptNr(now, nr, recovery && answer);
        if (unacked_ > 0 && mod_.distance(va_, nr) < unacked_) resendOne(now, nr);
        if (recovery && answer) leaveRecovery();
        break;
    default:
        break;
    }
    // Whatever poll was out has its answer.
    if (answer)
        for (auto& sent : sent_) sent.polled = false;
    // Interop: Dire Wolf polls with RR P = 1 when its T1 runs out and drops
    // the link after ten unanswered polls.
    if (f.command() && s.pf) {
        // A far station that polls is not sending more of a window.
        ackHold_.ranOut();
        answerPoll();
    }
    flush(now);
}

void Link::onUa(float now, const ReceivedFrame& /*f*/) {
    switch (phase_) {
    case Phase::AwaitingConnection:
    case Phase::AwaitingV22Connection: {
        const bool v22 = phase_ == Phase::AwaitingV22Connection;
        // The XID's answer takes the channel's turns as the UA did: asked
        // again before it can come, it costs a transmission of each side.
        const float turn = connectTimer_.tries == 0 ? ElapsedSeconds(connectTimer_.since, now) : 0.0f;
        connectTimer_.stop();
        clearTransfer();
        enterConnected(false);
        // Our SABME was taken: the parameters are agreed before data flows far.
        if (v22) {
            xidWait_ = std::max(kXidInterval, 2.0f * turn);
            // A SABME is answered at once, as a poll is: its round trip is the
            // first a poll of this link waits for, instead of T1's default.
            if (turn > 0.0f) pollRtt_.add(wireBytes(0), turn);
            xidTimer_.start(now);
            sendXid(now);
        }
        break;
    }
    case Phase::AwaitingRelease:
        end(LinkEnd::Released);
        break;
    case Phase::Connected:
    case Phase::TimerRecovery:
    case Phase::Disconnected:
        break;
    }
}

void Link::onDm(float now, const ReceivedFrame& /*f*/) {
    switch (phase_) {
    case Phase::AwaitingV22Connection: fallBackToSabm(now); break;
    case Phase::AwaitingConnection: end(LinkEnd::Refused); break;
    case Phase::Connected:
    case Phase::TimerRecovery: end(LinkEnd::DroppedByPeer); break;
    case Phase::AwaitingRelease: end(LinkEnd::Released); break;
    case Phase::Disconnected: break;
    }
}

void Link::onFrmr(float now, const ReceivedFrame& /*f*/) {
    switch (phase_) {
    case Phase::AwaitingV22Connection: fallBackToSabm(now); break;
    case Phase::Connected:
    case Phase::TimerRecovery:
        // A station that does not know XID runs AX.25 2.2's defaults.
        if (xidPending_) applyXid(XidDefaults(mod_.size()));
        break;
    case Phase::AwaitingConnection:
    case Phase::AwaitingRelease:
    case Phase::Disconnected:
        break;
    }
}

void Link::onXid(float now, const ReceivedFrame& f) {
    // An XID field follows the control byte: there is no PID.
    const std::optional<XidParams> theirs = DecodeXid(f.bytes.subspan(f.k + 1));
    switch (phase_) {
    case Phase::Connected:
    case Phase::TimerRecovery:
    case Phase::AwaitingRelease:
        if (!mod_.extended()) {
            if (f.command()) onUnknownCommand(now, f);
            break;
        }
        if (!f.command()) {
            if (xidPending_) applyXid(theirs ? *theirs : XidDefaults(mod_.size()));
            break;
        }
        if (!theirs) {
            frames_.push_back(FrmrReplyTo(f, vs_, vr_, mod_));
            break;
        }
        applyXid(*theirs);
        frames_.push_back(XidReplyTo(f, EncodeXid(NegotiateXid(offeredXid(), *theirs))));
        break;
    case Phase::AwaitingConnection:
    case Phase::AwaitingV22Connection:
    case Phase::Disconnected:
        if (!f.command()) break;
        // A 2.2 station may ask before it connects; a 2.0 one refuses.
        if (policy_.version == LinkVersion::V22 && theirs)
            frames_.push_back(XidReplyTo(f, EncodeXid(NegotiateXid(offeredXid(), *theirs))));
        else
            frames_.push_back(DmReplyTo(f));
        break;
    }
}

void Link::onDisc(float /*now*/, const ReceivedFrame& f) {
    switch (phase_) {
    case Phase::Connected:
    case Phase::TimerRecovery:
    case Phase::AwaitingRelease:
        frames_.push_back(UaReplyTo(f));
        end(LinkEnd::PeerDisconnected);
        break;
    case Phase::AwaitingConnection:
    case Phase::AwaitingV22Connection:
    case Phase::Disconnected:
        frames_.push_back(DmReplyTo(f));
        break;
    }
}

void Link::onUnknownCommand(float /*now*/, const ReceivedFrame& f) {
    switch (phase_) {
    case Phase::Connected:
    case Phase::TimerRecovery:
    case Phase::AwaitingRelease:
        frames_.push_back(FrmrReplyTo(f, vs_, vr_, mod_));
        break;
    case Phase::AwaitingConnection:
    case Phase::AwaitingV22Connection:
    case Phase::Disconnected:
        frames_.push_back(DmReplyTo(f));
        break;
    }
}

// ---- timers ----------------------------------------------------------------------

void Link::tick(float now) {
    const bool via = header_.pathLength() > 0;
    switch (phase_) {
    case Phase::Disconnected:
        return;
    case Phase::AwaitingConnection:
    case Phase::AwaitingV22Connection: {
        const float interval = via ? policy_.sabmIntervalVia : policy_.sabmInterval;
        const int limit = via ? policy_.sabmRetriesVia : policy_.sabmRetries;
        if (ElapsedSeconds(connectTimer_.since, now) < interval) return;
        if (++connectTimer_.tries > limit) {
            // Unanswered SABMEs may mean a station that ignores them: SABM gets its own tries.
            if (phase_ == Phase::AwaitingV22Connection) fallBackToSabm(now);
            else end(LinkEnd::NoResponse);
            return;
        }
        connectTimer_.restart(now);
        sendSabm();
        return;
    }
    case Phase::AwaitingRelease:
        ackIfDue(now);
        if (ElapsedSeconds(discTimer_.since, now) < policy_.discInterval) return;
        if (++discTimer_.tries > policy_.discRetries) {
            end(LinkEnd::ReleaseTimeout);
            return;
        }
        sendDisc(now);
        return;
    case Phase::Connected:
    case Phase::TimerRecovery:
        if (xidPending_ && ElapsedSeconds(xidTimer_.since, now) + kSlack >= xidWait_) {
            if (++xidTimer_.tries >= kXidTries) applyXid(XidDefaults(mod_.size()));
            else sendXid(now);
        }
        if (t1_.armed && ElapsedSeconds(t1_.since, now) + kSlack >= t1Now()) {
            t1Expired(now);
            if (!Connected() || Disconnecting()) return;
        }
        ackIfDue(now);
        flush(now);
        return;
    }
}

std::optional<float> Link::nextDeadline(float now) const {
    const bool via = header_.pathLength() > 0;
    std::optional<float> soonest;
    auto consider = [&](float since, float interval) {
        const float left = std::max(0.0f, interval - ElapsedSeconds(since, now));
        if (!soonest || left < *soonest) soonest = left;
    };
    switch (phase_) {
    case Phase::Disconnected:
        break;
    case Phase::AwaitingConnection:
    case Phase::AwaitingV22Connection:
        consider(connectTimer_.since, via ? policy_.sabmIntervalVia : policy_.sabmInterval);
        break;
    case Phase::AwaitingRelease:
        consider(discTimer_.since, policy_.discInterval);
        if (ackHold_.due()) consider(ackHold_.since(), ackHold_.wait(policy_.t2) - kSlack);
        break;
    case Phase::Connected:
    case Phase::TimerRecovery:
        if (xidPending_) consider(xidTimer_.since, xidWait_ - kSlack);
        if (t1_.armed) consider(t1_.since, t1Now() - kSlack);
        if (ackHold_.due()) consider(ackHold_.since(), ackHold_.wait(policy_.t2) - kSlack);
        break;
    }
    return soonest;
}

float Link::wireBytes(std::size_t info) const {
    return static_cast<float>(info + (mod_.extended() ? 21 : 20) + kAddressLength * header_.pathLength());
}

float Link::t1For(float bytes) const {
    if (!rtt_.measured()) {
        // 1200 bd is the slow case: a long window is not polled while it is still going out.
        const float base = std::max(header_.pathLength() > 0 ? policy_.t1Via : policy_.t1, t1Start_);
        const float air = bytes * 8.0f / 1200.0f;
        // With 2.2 a burst's last frame polls and is answered at once: after
        // the burst's air time (a flag between frames and random data's bit
        // stuffing make it 2 % longer), a poll's round trip, once one is
        // known. Dire Wolf, which sees its own transmitter, polls a window
        // lost whole about 3.5 s after it ended; so does this.
        if (mod_.extended() && pollRtt_.measured())
            return std::max(base, std::min(1.25f * air, 1.03f * air + waitFor(pollRtt_, wireBytes(0), 0.0f)));
        return std::max(base, 1.25f * air);
    }
    // Room for the far station's own turn on the channel.
    return waitFor(rtt_, bytes, 2.0f * rtt_.fixed());
}

// The expected round trip with room for a slower one than usual: at least as
// much as the latest answers lately needed, within the policy's bounds.
// The bounds are for the far station's part; a wide window's own air time
// (a minute of 2.2's 32 full frames at 1200 bd) comes on top.
float Link::waitFor(const RoundTripModel& model, float bytes, float turn) const {
    const float expected = model.expected(bytes);
    const float margin = std::max({turn, 0.25f * expected, kMinMargin, model.lateness() + kMinMargin});
    return std::clamp(expected + margin, policy_.t1Min * hopsFactor(),
                      policy_.t1Max * hopsFactor() + bytes * model.perByte());
}

// A poll is answered at once, without the far station's T2: its own round
// trips say how long to wait, once there are any.
float Link::pollWait() const {
    return pollRtt_.measured() ? waitFor(pollRtt_, pollBytes_, 0.0f) : t1For(pollBytes_);
}

void Link::t1Expired(float now) {
    // A far station that answers every poll but never takes our frames (a
    // path that drops long ones) fails the link as silence would. One that
    // says it is busy is waited for.
    const int retries = retries_ > 0 ? retries_ : policy_.iFrameRetries;
    if (t1_.tries >= retries || (unacked_ > 0 && unanswered_ >= retries)) {
        end(LinkEnd::LinkFailure);
        return;
    }
    ++t1_.tries;
    if (unacked_ > 0) ++unanswered_;
    t1_.restart(now);
    if (!inRecovery()) recoveryAt_ = now;
    phase_ = Phase::TimerRecovery;
    pollSentAt_ = now;
    // A lone short frame goes again as the poll: lost, it is replaced at once;
    // taken, the answer's N(R) says so. Anything longer is polled with an RR,
    // as the acknowledgement is as likely to have been lost as the frames,
    // and a window resent whole as the poll would cost its air time again.
    // Interop: a peer that has sent REJ (Dire Wolf) ignores a repeated I frame
    // unless it is polled.
    if (peerBusy_ || unacked_ != 1 || sent_[static_cast<std::size_t>(va_)].info.size() > kShortPollInfo) {
        pollBytes_ = wireBytes(0);
        sendRr(true, false);
        return;
    }
    SentFrame& oldest = sent_[static_cast<std::size_t>(va_)];
    oldest.resent = true;
    oldest.sentAt = now;
    pollBytes_ = wireBytes(oldest.info.size());
    sendIFrame(oldest.info, va_, true);
}

float Link::t1() const {
    if (unacked_ > 0) return t1For(sent_[static_cast<std::size_t>(mod_.prev(vs_))].ahead);
    return t1For(wireBytes(policy_.pacLen));
}

// A poll waits for its own round trip, doubled with each poll in a row, up
// to the bound; otherwise T1 waits for the newest frame sent.
float Link::t1Now() const {
    if (t1_.tries == 0) return t1();
    const float upper = policy_.t1Max * hopsFactor();
    const float base = pollWait();
    return std::min(std::max(base, upper), base * static_cast<float>(1 << std::min(t1_.tries - 1, 5)));
}

// ---- inner steps -----------------------------------------------------------------

void Link::sendSabm() {
    frames_.push_back(
        header_.frame(true, phase_ == Phase::AwaitingV22Connection ? kCtlSabme | kPfBit : kCtlSabm));
}

// Interop: as Dire Wolf does, a station that refuses SABME (DM, FRMR) or
// never answers it is called again with SABM, modulo 8.
void Link::fallBackToSabm(float now) {
    phase_ = Phase::AwaitingConnection;
    mod_ = kModulo8;
    clearTransfer();
    connectTimer_.start(now);
    sendSabm();
}

void Link::sendXid(float now) {
    xidPending_ = true;
    xidTimer_.restart(now);
    Bytes frame = header_.frame(true, kCtlXid | kPfBit);
    const Bytes info = EncodeXid(offeredXid());
    frame.insert(frame.end(), info.begin(), info.end());
    frames_.push_back(std::move(frame));
}

// What the far station takes bounds what we send; the rest is the smaller,
// or for T1 the longer, of both sides.
void Link::applyXid(const XidParams& theirs) {
    const XidParams agreed = NegotiateXid(offeredXid(), theirs);
    xidPending_ = false;
    xidTimer_.stop();
    window_ = std::clamp(agreed.windowRx.value_or(policy_.maxFrame), 1, mod_.maxWindow());
    fieldLimit_ = static_cast<std::size_t>(std::max(1, agreed.iFieldRx.value_or(256)));
    retries_ = agreed.retries.value_or(policy_.iFrameRetries);
    t1Start_ = static_cast<float>(agreed.ackTimerMs.value_or(0)) / 1000.0f;
    srej_ = agreed.srej.value_or(false);
}

void Link::sendDisc(float now) {
    discTimer_.restart(now);
    frames_.push_back(header_.frame(true, kCtlDisc));
}

void Link::sendIFrame(const std::string& info, int ns, bool poll) {
    Bytes frame;
    if (mod_.extended()) {
        frame = header_.frame(true, static_cast<std::uint8_t>(mod_.wrap(ns) << 1));
        frame.push_back(static_cast<std::uint8_t>((mod_.wrap(vr_) << 1) | (poll ? 1 : 0)));
    } else {
        frame = header_.frame(true, static_cast<std::uint8_t>((mod_.wrap(vr_) << 5) | (mod_.wrap(ns) << 1) |
                                                              (poll ? kPfBit : 0)));
    }
    frame.push_back(kPidNoLayer3);
    frame.insert(frame.end(), info.begin(), info.end());
    frames_.push_back(std::move(frame));
    // The frame carries N(R): received frames are acknowledged with it.
    ackHold_.sent();
}

void Link::sendS(std::uint8_t kind, bool poll, bool response, std::optional<int> nr) {
    const int n = mod_.wrap(nr.value_or(vr_));
    if (mod_.extended()) {
        Bytes frame = header_.frame(!response, kind);
        frame.push_back(static_cast<std::uint8_t>((n << 1) | (poll ? 1 : 0)));
        frames_.push_back(std::move(frame));
    } else {
        frames_.push_back(header_.frame(!response, static_cast<std::uint8_t>((n << 5) | kind | (poll ? kPfBit : 0))));
    }
    // An SREJ acknowledges nothing.
    if (kind != kCtlSrej) ackHold_.sent();
}

void Link::ackIfDue(float now) {
    if (ackHold_.due() && ElapsedSeconds(ackHold_.since(), now) + kSlack >= ackHold_.wait(policy_.t2)) {
        ackHold_.ranOut();
        sendRr(false, false);
    }
}

std::size_t Link::frameLimit(const Piece& first) const {
    const std::size_t own = first.kind == PieceKind::Text ? policy_.pacLen : policy_.fieldLen;
    return std::max<std::size_t>(1, fieldLimit_ > 0 ? std::min(own, fieldLimit_) : own);
}

// Text shares a frame with text, a joining field with the joining field before it.
bool Link::Joins(const Piece& before, const Piece& next) {
    return before.kind == next.kind && next.kind != PieceKind::Field;
}

// Whether the front of the queue fills a whole frame.
bool Link::fullFrameQueued() const {
    if (queue_.empty()) return false;
    const std::size_t limit = frameLimit(queue_.front());
    std::size_t n = queue_.front().bytes.size() - frontTaken_;
    for (std::size_t i = 1; i < queue_.size() && n < limit && Joins(queue_[i - 1], queue_[i]); ++i)
        n += queue_[i].bytes.size();
    return n >= limit;
}

std::size_t Link::frontTake(std::size_t room, bool frameEmpty) const {
    const Piece& p = queue_.front();
    const std::size_t take = std::min(room, p.bytes.size() - frontTaken_);
    const std::size_t end = frontTaken_ + take;
    if (p.cut != TextCut::Utf8 || end == p.bytes.size()) return take;
    auto inside = [&](std::size_t at) { return IsContinuationByte(p.bytes[at]); };
    // Back to the start of the character the cut falls in; a character is at
    // most 4 bytes, so bytes that are no UTF-8 are cut where they fall.
    std::size_t start = end;
    while (start > frontTaken_ && end - start < 3 && inside(start)) --start;
    if (inside(start)) return take;
    if (start > frontTaken_) return start - frontTaken_;
    // Not even one character fits: the frame goes without it, or, in a
    // frame too small for any character, the bytes are cut.
    return frameEmpty ? take : 0;
}

// Cuts the next frame from the front of the queue.
void Link::nextFrame(std::vector<Piece>& parts, std::string& info) {
    parts.clear();
    info.clear();
    if (queue_.empty()) return;
    const std::size_t limit = frameLimit(queue_.front());
    while (!queue_.empty() && info.size() < limit) {
        Piece& p = queue_.front();
        if (!parts.empty() && !Joins(parts.back(), p)) break;
        const std::size_t take = frontTake(limit - info.size(), info.empty());
        if (take == 0) break;
        parts.push_back({p.bytes.substr(frontTaken_, take), p.kind, p.head && frontTaken_ == 0, p.cut});
        info += parts.back().bytes;
        frontTaken_ += take;
        queuedBytes_ -= take;
        if (frontTaken_ == p.bytes.size()) {
            queue_.pop_front();
            frontTaken_ = 0;
        }
    }
}

void Link::flush(float now) {
    if (phase_ != Phase::Connected || peerBusy_) return;
    const int window = this->window();
    bool cutFull = false;
    while (unacked_ < window && !queue_.empty()) {
        // A frame that is not full waits while others are unacknowledged:
        // what is queued meanwhile fills it, instead of going as a short tail.
        // The end of a text cut into full frames just now goes with them: it
        // would only wait a round trip for more. A transfer's data packets
        // wait, as the next packet joins them; a field that shares no frame
        // (an answer such as CA) has nothing to wait for.
        const PieceKind front = queue_.front().kind;
        if (unacked_ > 0 && !fullFrameQueued() && front != PieceKind::Field && !(cutFull && front == PieceKind::Text))
            break;
        cutFull = fullFrameQueued();
        SentFrame& s = sent_[static_cast<std::size_t>(vs_)];
        nextFrame(s.parts, s.info);
        s.resent = false;
        s.sentAt = s.firstSentAt = now;
        // The TNC sends the frames still unacknowledged before this one.
        s.ahead = wireBytes(s.info.size());
        for (int i = 0, ns = va_; i < unacked_; ++i, ns = mod_.next(ns))
            s.ahead += wireBytes(sent_[static_cast<std::size_t>(ns)].info.size());
        // With 2.2 the last frame of a burst of several (the window full, or
        // nothing more to send) asks for the acknowledgement: the far station
        // answers once, at once, for all of it, instead of waiting for more.
        // One poll at a time: RRs that each open a little of the window come
        // in one transmission, and what they open goes out in one too.
        const bool last = unacked_ + 1 == window || queue_.empty();
        s.polled = mod_.extended() && window > 1 && unacked_ > 0 && last && !pollOutstanding();
        sendIFrame(s.info, vs_, s.polled);
        vs_ = mod_.next(vs_);
        ++unacked_;
        // T1 runs for the newest frame: its acknowledgement comes after the whole burst.
        t1_.start(now);
    }
}

bool Link::pollOutstanding() const {
    for (int i = 0, ns = va_; i < unacked_; ++i, ns = mod_.next(ns))
        if (sent_[static_cast<std::size_t>(ns)].polled) return true;
    return false;
}

// Frames handed to the TNC while the newest one acknowledged was still
// waiting to go out went in the same transmission, so the far station could
// answer only after the last of them: an RR for each frame, or RRs its TNC
// held while ours was sending, all come after the whole burst. The round
// trip is that last frame's.
const Link::SentFrame& Link::lastOfTransmission(int nr) const {
    const SentFrame& newest = sent_[static_cast<std::size_t>(mod_.prev(nr))];
    const float air = newest.ahead * (rtt_.measured() ? rtt_.perByte() : kSlowAirPerByte);
    const SentFrame* last = &newest;
    for (int ns = mod_.wrap(nr); ns != vs_; ns = mod_.next(ns)) {
        const SentFrame& f = sent_[static_cast<std::size_t>(ns)];
        if (ElapsedSeconds(newest.sentAt, f.sentAt) > air) break;
        last = &f;
    }
    return *last;
}

int Link::acceptNr(float now, int nr, bool pollAnswer) {
    int k = mod_.distance(va_, nr);
    if (k > unacked_) k = 0;
    if (k == 0) return 0;
    for (int i = 0; i < k; ++i) acknowledged_ += sent_[static_cast<std::size_t>(mod_.add(va_, i))].info.size();
    unanswered_ = 0;
    staleAnswers_ = 0;
    // The round trip of the newest frame acknowledged, from the moment it was
    // handed to the TNC; only a frame sent once tells it (Karn).
    // - An acknowledgement that comes on its own after T1 ran out is a late
    //   answer and teaches T1 to wait longer; as it may be a poll's answer
    //   without F, or follow a lost one, it counts for at most twice that T1.
    // - A poll's answer, or the answer to a frame sent again, says only that
    //   the frames were not acknowledged when T1 ran out. Twice in a row (a
    //   lost acknowledgement now and then does not do that), the far station
    //   has become slower than T1, and each such answer counts as that long:
    //   otherwise every frame would be polled or sent twice and T1 never learn.
    const SentFrame& newest = sent_[static_cast<std::size_t>(mod_.prev(nr))];
    const SentFrame& timed = lastOfTransmission(nr);
    const bool recovery = inRecovery();
    lateInARow_ = recovery ? lateInARow_ + 1 : 0;
    const float untilT1 = ElapsedSeconds(timed.firstSentAt, recoveryAt_);
    if (!newest.resent && !timed.resent && !pollAnswer)
        rtt_.add(timed.ahead, recovery ? std::min(ElapsedSeconds(timed.sentAt, now), 2.0f * untilT1)
                                       : ElapsedSeconds(timed.sentAt, now));
    else if (recovery && lateInARow_ >= 2)
        rtt_.add(timed.ahead, untilT1);
    unacked_ -= k;
    va_ = mod_.wrap(nr);
    if (unacked_ > 0) {
        // T1 now runs for the newest frame still unacknowledged.
        if (!recovery) {
            t1_.start(now);
            t1_.since = sent_[static_cast<std::size_t>(mod_.prev(vs_))].sentAt;
        }
    } else if (peerBusy_) {
        if (!recovery) t1_.start(now);
    } else {
        t1_.stop();
        // Nothing is outstanding: the poll has nothing left to find out.
        if (phase_ == Phase::TimerRecovery) phase_ = Phase::Connected;
    }
    if (unacked_ == 0 && queue_.empty()) raise(LinkEvent::of(LinkEvent::Kind::WindowOpen));
    return k;
}

// The far station has taken everything before N(R) and dropped what came
// after it, so those bytes go back to the front of the queue to be cut anew.
void Link::resendFrom(float now, int nr) {
    if (!srej_) {
        requeueFrom(nr);
        return;
    }
    // The far station may hold any of them: each goes again as it was.
    if (!nrInWindow(nr)) return;
    for (int ns = nr; ns != vs_; ns = mod_.next(ns)) resendOne(now, ns);
}

void Link::resendOne(float now, int ns) {
    SentFrame& again = sent_[static_cast<std::size_t>(ns)];
    again.resent = true;
    again.polled = false;
    again.sentAt = now;
    sendIFrame(again.info, ns, false);
    t1_.start(now);
}

void Link::requeueFrom(int nr) {
    if (!nrInWindow(nr)) return;
    std::vector<Piece> back;
    for (int ns = nr; ns != vs_; ns = mod_.next(ns))
        for (auto& p : sent_[static_cast<std::size_t>(ns)].parts) back.push_back(std::move(p));
    if (frontTaken_ > 0) {
        queue_.front().bytes.erase(0, frontTaken_);
        queue_.front().head = false;
        frontTaken_ = 0;
    }
    for (auto it = back.rbegin(); it != back.rend(); ++it) {
        queuedBytes_ += it->bytes.size();
        if (!queue_.empty() && !queue_.front().head) {
            queue_.front().bytes.insert(0, it->bytes);
            queue_.front().head = it->head;
        } else {
            queue_.push_front(std::move(*it));
        }
    }
    for (int ns = nr; ns != vs_; ns = mod_.next(ns)) sent_[static_cast<std::size_t>(ns)] = {};
    vs_ = mod_.wrap(nr);
    unacked_ = mod_.distance(va_, vs_);
    if (unacked_ == 0 && !peerBusy_) t1_.stop();
}

void Link::leaveRecovery() {
    if (phase_ == Phase::TimerRecovery) phase_ = Phase::Connected;
    staleAnswers_ = 0;
    t1_.tries = 0;
}

void Link::enterConnected(bool accepted) {
    phase_ = Phase::Connected;
    LinkEvent e = LinkEvent::of(LinkEvent::Kind::Connected);
    e.accepted = accepted;
    raise(std::move(e));
}

void Link::end(LinkEnd why) {
    LinkEvent e = LinkEvent::of(LinkEvent::Kind::Disconnected);
    e.end = why;
    e.unsent = unsent();
    phase_ = Phase::Disconnected;
    mod_ = kModulo8;
    connectTimer_.stop();
    discTimer_.stop();
    clearTransfer();
    header_.clear();
    raise(std::move(e));
}

void Link::clearTransfer() {
    vs_ = vr_ = va_ = 0;
    unacked_ = 0;
    queue_.clear();
    queuedBytes_ = 0;
    frontTaken_ = 0;
    const auto slots = static_cast<std::size_t>(mod_.size());
    sent_.assign(slots, SentFrame{});
    held_.assign(slots, Held{});
    asked_.assign(slots, false);
    // Until XID says otherwise a 2.2 link runs AX.25 2.2's defaults.
    window_ = 0;
    fieldLimit_ = 0;
    retries_ = 0;
    t1Start_ = 0.0f;
    srej_ = false;
    xidPending_ = false;
    xidWait_ = kXidInterval;
    xidTimer_.stop();
    if (mod_.extended()) {
        const XidParams d = XidDefaults(mod_.size());
        window_ = *d.windowRx;
        fieldLimit_ = static_cast<std::size_t>(*d.iFieldRx);
        srej_ = true;
    }
    queuedTotal_ = acknowledged_ = 0;
    peerBusy_ = rejectSent_ = false;
    unanswered_ = staleAnswers_ = lateInARow_ = 0;
    ackHold_.reset();
    ackHold_.allowWindowsUpTo(mod_.maxWindow());
    segments_.reset();
    rtt_.reset();
    pollRtt_.reset();
    t1_.stop();
}

}  // namespace harbor
