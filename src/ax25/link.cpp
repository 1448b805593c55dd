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
}  // namespace

LinkPolicy PrimaryLinkPolicy() { return LinkPolicy{}; }

LinkPolicy ChannelLinkPolicy() {
    LinkPolicy p;
    // AX.25's default N1; Dire Wolf drops information fields above 2048 bytes.
    p.pacLen = 256;
    return p;
}

std::vector<Bytes> Link::takeFrames() {
    if (queuedSince_) {
        const float now = *queuedSince_;
        queuedSince_.reset();
        if (state_ == LinkState::Connected) flush(now);
    }
    return std::exchange(frames_, {});
}

std::vector<LinkEvent> Link::takeEvents() { return std::exchange(events_, {}); }

std::size_t Link::unsent() const {
    std::size_t n = queuedBytes_;
    for (int i = 0, ns = va_; i < unacked_; ++i, ns = (ns + 1) & 7) n += sent_[static_cast<std::size_t>(ns)].info.size();
    return n;
}

// ---- operator requests -------------------------------------------------------

bool Link::connect(float now, std::string_view remote, std::string_view local, const std::vector<std::string>& path) {
    if (state_ != LinkState::Disconnected) return false;
    if (Trim(remote).empty() || Trim(local).empty()) return false;
    if (path.size() > kMaxDigipeaters) return false;
    remote_ = NormalCall(remote);
    local_ = NormalCall(local);
    header_.build(remote_, local_, path);
    clearTransfer();
    state_ = LinkState::Connecting;
    discTimer_.stop();
    connectTimer_.start(now);
    sendSabm();
    return true;
}

void Link::disconnect(float now) {
    if (state_ != LinkState::Connected) return;
    // Text queued just before goes out ahead of the DISC, as far as the window lets it.
    if (queuedSince_) {
        flush(*queuedSince_);
        queuedSince_.reset();
    }
    state_ = LinkState::Disconnecting;
    connectTimer_.stop();
    t1_.stop();
    // What arrived is acknowledged first: the far station would count it as
    // never delivered.
    if (ackHold_.due()) sendRr(false, false);
    discTimer_.start(now);
    sendDisc(now);
}

void Link::cancel() {
    if (state_ != LinkState::Connecting) return;
    state_ = LinkState::Disconnected;
    connectTimer_.stop();
}

void Link::reset() {
    state_ = LinkState::Disconnected;
    connectTimer_.stop();
    discTimer_.stop();
    clearTransfer();
    header_.clear();
}

void Link::send(float now, std::string_view text, TextCut cut) {
    if (state_ != LinkState::Connected || text.empty()) return;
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
    if (state_ != LinkState::Connected || field.empty()) return;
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
    // The same station resetting a link that is up (most often: our UA was
    // lost and it asks again) has not taken what it did not acknowledge;
    // that and the queue go out again after the reset instead of vanishing.
    std::deque<Piece> again;
    const bool reset =
        state_ == LinkState::Connected && remote_ == Canon(sabm.source) && local_ == Canon(sabm.destination);
    const std::uint64_t total = queuedTotal_, acked = acknowledged_;
    if (reset) {
        resendFrom(va_);
        again = std::move(queue_);
    }
    header_.reverseOf(sabm);
    remote_ = Canon(sabm.source);
    local_ = Canon(sabm.destination);
    clearTransfer();
    connectTimer_.stop();
    discTimer_.stop();
    frames_.push_back(UaReplyTo(sabm));
    // A reset goes on with the same session: no second "connected".
    if (!reset) enterConnected(true);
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
    acceptNr(now, NrOf(f.control), false);
    // Interop: Dire Wolf polls with P = 1 and drops a link whose polls go
    // unanswered, so a polled frame is acknowledged at once by an RR
    // response, F = 1. Others wait for the end of the burst (T2).
    const bool polled = f.polledCommand();
    const bool inSequence = NsOf(f.control) == vr_;
    if (inSequence) {
        vr_ = (vr_ + 1) & 7;
        rejectSent_ = false;
    }
    ackHold_.frame(now, f.info().size(), wireBytes(f.info().size()), inSequence);
    if (polled) ackHold_.ranOut();
    // One REJ per gap, so the far station goes back at once rather than
    // after its T1. A link of single frames answers a gap with an RR.
    if (!inSequence && !rejectSent_ && policy_.maxFrame > 1) {
        rejectSent_ = true;
        sendS(kRej, polled, polled);
    } else if (polled || (inSequence && ackHold_.pending() >= kMaxUnackedReceived)) {
        sendRr(polled, polled);
    }
    if (inSequence && f.hasPid() && !f.info().empty()) {
        ByteView info = f.info();
        LinkEvent e = LinkEvent::of(LinkEvent::Kind::Data);
        e.pid = f.pid();
        e.info.assign(info.begin(), info.end());
        raise(std::move(e));
    }
    flush(now);
}

void Link::onSFrame(float now, const ReceivedFrame& f) {
    // I and S frames belong to a link that is up (or being released).
    if (!Connected()) return;
    const int nr = NrOf(f.control);
    const bool answer = !f.command() && f.pf();
    switch (ClassifyControl(f.control)) {
    case FrameKind::RR: {
        peerBusy_ = false;
        if (recovery_ && answer) pollRtt_.add(pollBytes_, ElapsedSeconds(pollSentAt_, now));
        const bool progress = acceptNr(now, nr, recovery_ && answer) > 0;
        // The answer to our poll says where the far station goes on from.
        if (recovery_ && answer && nrInWindow(nr)) {
            resendFrom(nr);
            leaveRecovery();
        } else if (recovery_ && !f.command() && !f.pf() && !progress && unacked_ > 0 && nr == va_ &&
                   ++staleAnswers_ >= 2) {
            // Interop: a far station that answers polls with F = 0 (aioax25)
            // says the same N(R) again and again; it is where to go on from.
            resendFrom(nr);
            leaveRecovery();
        }
        if (unacked_ == 0 && !recovery_) t1_.stop();
        break;
    }
    case FrameKind::RNR:
        peerBusy_ = true;
        acceptNr(now, nr, recovery_ && answer);
        if (recovery_ && answer && nrInWindow(nr)) {
            resendFrom(nr);
            leaveRecovery();
        }
        // Polled when T1 runs out, until it is ready again.
        if (!t1_.armed) t1_.start(now);
        break;
    case FrameKind::REJ:
        // An N(R) naming a frame never sent is ignored.
        if (!nrInWindow(nr)) break;
        peerBusy_ = false;
        acceptNr(now, nr, recovery_ && answer);
        resendFrom(nr);
        leaveRecovery();
        break;
    default:
        break;
    }
    // Interop: Dire Wolf polls with RR P = 1 when its T1 runs out and drops
    // the link after ten unanswered polls.
    if (f.polledCommand()) {
        // A far station that polls is not sending more of a window.
        ackHold_.ranOut();
        sendRr(true, true);
    }
    flush(now);
}

void Link::onUa(float now, const ReceivedFrame& /*f*/) {
    (void)now;
    switch (state_) {
    case LinkState::Connecting:
        connectTimer_.stop();
        clearTransfer();
        enterConnected(false);
        break;
    case LinkState::Disconnecting:
        end(LinkEnd::Released);
        break;
    case LinkState::Connected:
    case LinkState::Disconnected:
        break;
    }
}

void Link::onDm(float /*now*/, const ReceivedFrame& /*f*/) {
    switch (state_) {
    case LinkState::Connecting: end(LinkEnd::Refused); break;
    case LinkState::Connected: end(LinkEnd::DroppedByPeer); break;
    case LinkState::Disconnecting: end(LinkEnd::Released); break;
    case LinkState::Disconnected: break;
    }
}

void Link::onDisc(float /*now*/, const ReceivedFrame& f) {
    switch (state_) {
    case LinkState::Connected:
    case LinkState::Disconnecting:
        frames_.push_back(UaReplyTo(f));
        end(LinkEnd::PeerDisconnected);
        break;
    case LinkState::Connecting:
    case LinkState::Disconnected:
        frames_.push_back(DmReplyTo(f));
        break;
    }
}

void Link::onUnknownCommand(float /*now*/, const ReceivedFrame& f) {
    switch (state_) {
    case LinkState::Connected:
    case LinkState::Disconnecting:
        frames_.push_back(FrmrReplyTo(f, vs_, vr_));
        break;
    case LinkState::Connecting:
    case LinkState::Disconnected:
        frames_.push_back(DmReplyTo(f));
        break;
    }
}

// ---- timers ----------------------------------------------------------------------

void Link::tick(float now) {
    const bool via = header_.pathLength() > 0;
    switch (state_) {
    case LinkState::Disconnected:
        return;
    case LinkState::Connecting: {
        const float interval = via ? policy_.sabmIntervalVia : policy_.sabmInterval;
        const int limit = via ? policy_.sabmRetriesVia : policy_.sabmRetries;
        if (ElapsedSeconds(connectTimer_.since, now) < interval) return;
        if (++connectTimer_.tries > limit) {
            end(LinkEnd::NoResponse);
            return;
        }
        connectTimer_.restart(now);
        sendSabm();
        return;
    }
    case LinkState::Disconnecting:
        ackIfDue(now);
        if (ElapsedSeconds(discTimer_.since, now) < policy_.discInterval) return;
        if (++discTimer_.tries > policy_.discRetries) {
            end(LinkEnd::ReleaseTimeout);
            return;
        }
        sendDisc(now);
        return;
    case LinkState::Connected:
        if (t1_.armed && ElapsedSeconds(t1_.since, now) + kSlack >= t1Now()) {
            t1Expired(now);
            if (state_ != LinkState::Connected) return;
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
    switch (state_) {
    case LinkState::Disconnected:
        break;
    case LinkState::Connecting:
        consider(connectTimer_.since, via ? policy_.sabmIntervalVia : policy_.sabmInterval);
        break;
    case LinkState::Disconnecting:
        consider(discTimer_.since, policy_.discInterval);
        if (ackHold_.due()) consider(ackHold_.since(), ackHold_.wait(policy_.t2) - kSlack);
        break;
    case LinkState::Connected:
        if (t1_.armed) consider(t1_.since, t1Now() - kSlack);
        if (ackHold_.due()) consider(ackHold_.since(), ackHold_.wait(policy_.t2) - kSlack);
        break;
    }
    return soonest;
}

float Link::wireBytes(std::size_t info) const {
    return static_cast<float>(info + 20 + kAddressLength * header_.pathLength());
}

float Link::t1For(float bytes) const {
    if (!rtt_.measured()) {
        // 1200 bd is the slow case: a long window is not polled while it is still going out.
        const float base = header_.pathLength() > 0 ? policy_.t1Via : policy_.t1;
        return std::max(base, 1.25f * bytes * 8.0f / 1200.0f);
    }
    // Room for the far station's own turn on the channel.
    return waitFor(rtt_, bytes, 2.0f * rtt_.fixed());
}

// The expected round trip with room for a slower one than usual: at least as
// much as the latest answers lately needed, within the policy's bounds.
float Link::waitFor(const RoundTripModel& model, float bytes, float turn) const {
    const float expected = model.expected(bytes);
    const float margin = std::max({turn, 0.25f * expected, kMinMargin, model.lateness() + kMinMargin});
    return std::clamp(expected + margin, policy_.t1Min * hopsFactor(), policy_.t1Max * hopsFactor());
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
    if (t1_.tries >= policy_.iFrameRetries || (unacked_ > 0 && unanswered_ >= policy_.iFrameRetries)) {
        end(LinkEnd::LinkFailure);
        return;
    }
    ++t1_.tries;
    if (unacked_ > 0) ++unanswered_;
    t1_.restart(now);
    if (!recovery_) recoveryAt_ = now;
    recovery_ = true;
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
    if (unacked_ > 0) return t1For(sent_[static_cast<std::size_t>((vs_ + 7) & 7)].ahead);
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

void Link::sendSabm() { frames_.push_back(header_.frame(true, kCtlSabm)); }

void Link::sendDisc(float now) {
    discTimer_.restart(now);
    frames_.push_back(header_.frame(true, kCtlDisc));
}

void Link::sendIFrame(const std::string& info, int ns, bool poll) {
    Bytes frame = header_.frame(true, static_cast<std::uint8_t>(((vr_ & 7) << 5) | ((ns & 7) << 1) |
                                                                  (poll ? kPfBit : 0)));
    frame.push_back(kPidNoLayer3);
    frame.insert(frame.end(), info.begin(), info.end());
    frames_.push_back(std::move(frame));
    // The frame carries N(R): received frames are acknowledged with it.
    ackHold_.sent();
}

void Link::sendS(std::uint8_t kind, bool poll, bool response) {
    frames_.push_back(
        header_.frame(!response, static_cast<std::uint8_t>(((vr_ & 7) << 5) | kind | (poll ? kPfBit : 0))));
    ackHold_.sent();
}

void Link::ackIfDue(float now) {
    if (ackHold_.due() && ElapsedSeconds(ackHold_.since(), now) + kSlack >= ackHold_.wait(policy_.t2)) {
        ackHold_.ranOut();
        sendRr(false, false);
    }
}

std::size_t Link::frameLimit(const Piece& first) const {
    return std::max<std::size_t>(1, first.kind == PieceKind::Text ? policy_.pacLen : policy_.fieldLen);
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
    if (state_ != LinkState::Connected || recovery_ || peerBusy_) return;
    const int window = std::clamp(policy_.maxFrame, 1, 7);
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
        for (int i = 0, ns = va_; i < unacked_; ++i, ns = (ns + 1) & 7)
            s.ahead += wireBytes(sent_[static_cast<std::size_t>(ns)].info.size());
        sendIFrame(s.info, vs_, false);
        vs_ = (vs_ + 1) & 7;
        ++unacked_;
        // T1 runs for the newest frame: its acknowledgement comes after the whole burst.
        t1_.start(now);
    }
}

int Link::acceptNr(float now, int nr, bool pollAnswer) {
    int k = (nr - va_ + 8) & 7;
    if (k > unacked_) k = 0;
    if (k == 0) return 0;
    for (int i = 0; i < k; ++i) acknowledged_ += sent_[static_cast<std::size_t>((va_ + i) & 7)].info.size();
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
    const SentFrame& newest = sent_[static_cast<std::size_t>((nr + 7) & 7)];
    lateInARow_ = recovery_ ? lateInARow_ + 1 : 0;
    const float untilT1 = ElapsedSeconds(newest.firstSentAt, recoveryAt_);
    if (!newest.resent && !pollAnswer)
        rtt_.add(newest.ahead, recovery_ ? std::min(ElapsedSeconds(newest.sentAt, now), 2.0f * untilT1)
                                         : ElapsedSeconds(newest.sentAt, now));
    else if (recovery_ && lateInARow_ >= 2)
        rtt_.add(newest.ahead, untilT1);
    unacked_ -= k;
    va_ = nr & 7;
    if (unacked_ > 0) {
        // T1 now runs for the newest frame still unacknowledged.
        if (!recovery_) {
            t1_.start(now);
            t1_.since = sent_[static_cast<std::size_t>((vs_ + 7) & 7)].sentAt;
        }
    } else if (peerBusy_) {
        if (!recovery_) t1_.start(now);
    } else {
        t1_.stop();
        // Nothing is outstanding: the poll has nothing left to find out.
        recovery_ = false;
    }
    if (unacked_ == 0 && queue_.empty()) raise(LinkEvent::of(LinkEvent::Kind::WindowOpen));
    return k;
}

// The far station has taken everything before N(R) and dropped what came
// after it, so those bytes go back to the front of the queue to be cut anew.
void Link::resendFrom(int nr) {
    if (!nrInWindow(nr)) return;
    std::vector<Piece> back;
    for (int ns = nr; ns != vs_; ns = (ns + 1) & 7)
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
    for (int ns = nr; ns != vs_; ns = (ns + 1) & 7) sent_[static_cast<std::size_t>(ns)] = {};
    vs_ = nr & 7;
    unacked_ = (vs_ - va_ + 8) & 7;
    if (unacked_ == 0 && !peerBusy_) t1_.stop();
}

void Link::leaveRecovery() {
    recovery_ = false;
    staleAnswers_ = 0;
    t1_.tries = 0;
}

void Link::enterConnected(bool accepted) {
    state_ = LinkState::Connected;
    LinkEvent e = LinkEvent::of(LinkEvent::Kind::Connected);
    e.accepted = accepted;
    raise(std::move(e));
}

void Link::end(LinkEnd why) {
    LinkEvent e = LinkEvent::of(LinkEvent::Kind::Disconnected);
    e.end = why;
    e.unsent = unsent();
    state_ = LinkState::Disconnected;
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
    sent_ = {};
    queuedTotal_ = acknowledged_ = 0;
    recovery_ = peerBusy_ = rejectSent_ = false;
    unanswered_ = staleAnswers_ = lateInARow_ = 0;
    ackHold_.reset();
    rtt_.reset();
    pollRtt_.reset();
    t1_.stop();
}

}  // namespace harbor
