#include "ax25/link.h"

#include <algorithm>
#include <utility>

#include "core/callsign.h"
#include "core/elapsed.h"

namespace harbor {

namespace {
// The longest information field AX.25 allows by default.
constexpr std::size_t kMaxWholeField = 256;
}  // namespace

LinkPolicy PrimaryLinkPolicy() { return LinkPolicy{}; }

LinkPolicy ChannelLinkPolicy() {
    LinkPolicy p;
    // AX.25's default N1; Dire Wolf drops information fields above 2048 bytes.
    p.maxInfo = 256;
    p.digipeaterAllowed = false;
    return p;
}

std::vector<Bytes> Link::takeFrames() { return std::exchange(frames_, {}); }

std::vector<LinkEvent> Link::takeEvents() { return std::exchange(events_, {}); }

// ---- operator requests -------------------------------------------------------

bool Link::connect(float now, std::string_view remote, std::string_view local, const std::vector<std::string>& path) {
    if (state_ != LinkState::Disconnected) return false;
    if (Trim(remote).empty() || Trim(local).empty()) return false;
    if (!path.empty() && !policy_.digipeaterAllowed) return false;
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
    state_ = LinkState::Disconnecting;
    connectTimer_.stop();
    t1_.stop();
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

void Link::send(float now, std::string_view text) {
    if (state_ != LinkState::Connected || text.empty()) return;
    if (queue_.empty() || queue_.back().whole) queue_.push_back({});
    queue_.back().bytes.append(text);
    queuedBytes_ += text.size();
    flush(now);
}

void Link::sendField(float now, ByteView field) {
    if (state_ != LinkState::Connected || field.empty()) return;
    queue_.push_back({std::string(field.begin(), field.end()), true});
    queuedBytes_ += field.size();
    flush(now);
}

// ---- received frames -----------------------------------------------------------

void Link::accept(float now, const ReceivedFrame& sabm) {
    // The same station resetting a link that is up (most often: our UA was
    // lost and it asks again) has not taken what it did not acknowledge;
    // that and the queue go out again after the reset instead of vanishing.
    std::deque<Piece> again;
    const bool reset =
        state_ == LinkState::Connected && remote_ == Canon(sabm.source) && local_ == Canon(sabm.destination);
    if (reset) {
        if (unacked_ > 0) again.push_back(lastSent_);
        for (std::size_t i = 0; i < queue_.size(); ++i) {
            Piece p = queue_[i];
            if (i == 0) p.bytes.erase(0, frontTaken_);
            if (!p.bytes.empty()) again.push_back(std::move(p));
        }
    }
    header_.reverseOf(sabm);
    remote_ = Canon(sabm.source);
    local_ = Canon(sabm.destination);
    clearTransfer();
    connectTimer_.stop();
    discTimer_.stop();
    frames_.push_back(UaReplyTo(sabm.bytes));
    // A reset goes on with the same session: no second "connected".
    if (!reset) enterConnected(true);
    for (auto& p : again) {
        queuedBytes_ += p.bytes.size();
        queue_.push_back(std::move(p));
    }
    flush(now);
}

void Link::onIFrame(float now, const ReceivedFrame& f) {
    // I and S frames belong to a link that is up (or being released).
    if (!Connected()) return;
    acceptNr(NrOf(f.control));
    // Interop: Dire Wolf polls with P = 1 and drops a link whose polls go
    // unanswered, so a polled frame is acknowledged by an RR response, F = 1.
    const bool polled = f.polledCommand();
    if (NsOf(f.control) != vr_) {
        sendRr(polled, polled);
        flush(now);
        return;
    }
    vr_ = (vr_ + 1) & 7;
    sendRr(polled, polled);
    if (f.hasPid() && !f.info().empty()) {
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
    switch (ClassifyControl(f.control)) {
    case FrameKind::RR:
    case FrameKind::RNR:
        acceptNr(nr);
        break;
    case FrameKind::REJ: {
        // With a window of one, N(R) either names our outstanding frame (its
        // text goes again, ahead of anything queued) or acknowledges it (the
        // queue goes on). An N(R) naming a frame never sent is ignored.
        const bool rejectsOutstanding = unacked_ > 0 && nr == va_;
        if (!rejectsOutstanding && acceptNr(nr) == 0 && nr != va_) break;
        if (rejectsOutstanding && !lastSent_.bytes.empty()) {
            if (frontTaken_ > 0) {
                queue_.front().bytes.erase(0, frontTaken_);
                frontTaken_ = 0;
            }
            queuedBytes_ += lastSent_.bytes.size();
            if (!lastSent_.whole && !queue_.empty() && !queue_.front().whole)
                queue_.front().bytes.insert(0, lastSent_.bytes);
            else
                queue_.push_front(lastSent_);
        }
        vs_ = va_ = nr;
        unacked_ = 0;
        t1_.stop();
        break;
    }
    default:
        break;
    }
    // Interop: Dire Wolf polls with RR P = 1 when its T1 runs out and drops
    // the link after ten unanswered polls.
    if (f.polledCommand()) sendRr(true, true);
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
        frames_.push_back(UaReplyTo(f.bytes));
        end(LinkEnd::PeerDisconnected);
        break;
    case LinkState::Connecting:
    case LinkState::Disconnected:
        frames_.push_back(DmReplyTo(f.bytes));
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
        if (ElapsedSeconds(discTimer_.since, now) < policy_.discInterval) return;
        if (++discTimer_.tries > policy_.discRetries) {
            end(LinkEnd::ReleaseTimeout);
            return;
        }
        sendDisc(now);
        return;
    case LinkState::Connected:
        break;
    }
    if (t1_.armed && unacked_ > 0 && !lastSent_.bytes.empty()) {
        const float t1 = via ? policy_.t1Via : policy_.t1;
        if (ElapsedSeconds(t1_.since, now) >= t1) {
            if (t1_.tries >= policy_.iFrameRetries) {
                end(LinkEnd::LinkFailure);
                return;
            }
            ++t1_.tries;
            t1_.restart(now);
            // Interop: a peer that has sent REJ (Dire Wolf) ignores a repeated
            // I frame unless it is polled; the poll makes it answer with N(R).
            sendIFrame(lastSent_.bytes, (vs_ + 7) & 7, true);
        }
    }
    flush(now);
}

// ---- inner steps -----------------------------------------------------------------

void Link::sendSabm() { frames_.push_back(header_.frame(true, kCtlSabm)); }

void Link::sendDisc(float now) {
    discTimer_.restart(now);
    frames_.push_back(header_.frame(true, kCtlDisc));
}

void Link::sendIFrame(std::string_view text, int ns, bool poll) {
    Bytes frame = header_.frame(true, static_cast<std::uint8_t>(((vr_ & 7) << 5) | ((ns & 7) << 1) |
                                                                  (poll ? kPfBit : 0)));
    frame.push_back(kPidNoLayer3);
    frame.insert(frame.end(), text.begin(), text.end());
    frames_.push_back(std::move(frame));
}

void Link::sendRr(bool poll, bool response) {
    frames_.push_back(
        header_.frame(!response, static_cast<std::uint8_t>(((vr_ & 7) << 5) | 0x01 | (poll ? kPfBit : 0))));
}

void Link::flush(float now) {
    if (state_ != LinkState::Connected || unacked_ > 0 || queue_.empty()) return;
    // The front piece is consumed from an offset: a long paste is not moved
    // once per frame.
    Piece& front = queue_.front();
    const std::size_t left = front.bytes.size() - frontTaken_;
    const std::size_t take = std::min(front.whole ? kMaxWholeField : policy_.maxInfo, left);
    lastSent_.whole = front.whole;
    lastSent_.bytes.assign(front.bytes, frontTaken_, take);
    frontTaken_ += take;
    queuedBytes_ -= take;
    if (frontTaken_ == front.bytes.size()) {
        queue_.pop_front();
        frontTaken_ = 0;
    }
    sendIFrame(lastSent_.bytes, vs_, false);
    vs_ = (vs_ + 1) & 7;
    ++unacked_;
    t1_.start(now);
}

int Link::acceptNr(int nr) {
    int k = (nr - va_ + 8) & 7;
    if (k > unacked_) k = 0;
    if (k > 0) {
        unacked_ -= k;
        va_ = nr & 7;
        t1_.stop();
        if (unacked_ == 0 && queue_.empty()) raise(LinkEvent::of(LinkEvent::Kind::WindowOpen));
    }
    return k;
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
    lastSent_ = {};
    t1_.stop();
}

}  // namespace harbor
