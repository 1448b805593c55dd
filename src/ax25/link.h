// One AX.25 connected-mode link: set-up, window-of-one data transfer with
// resends, release. Driven by operator requests, received frames and timer
// ticks, each carrying `now`; what it does comes out as frames to send and
// events, drained by the caller. It reads no clock and touches nothing else.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ax25/link_frames.h"
#include "core/text.h"

namespace harbor {

enum class LinkState { Disconnected, Connecting, Connected, Disconnecting };

// What differs between the primary connection and channels 2..5.
struct LinkPolicy {
    std::size_t maxInfo = 200;         // longest information field we send
    bool digipeaterAllowed = true;
    float sabmInterval = 3.0f;         // SABM resend: 5 times, 8 through a digipeater
    int sabmRetries = 5;
    float sabmIntervalVia = 8.0f;
    int sabmRetriesVia = 8;
    float discInterval = 2.0f;         // DISC resend: 3 times
    int discRetries = 3;
    float t1 = 6.0f;                   // own I frame resent, polled, 10 times
    float t1Via = 16.0f;
    int iFrameRetries = 10;
};

LinkPolicy PrimaryLinkPolicy();
LinkPolicy ChannelLinkPolicy();

enum class LinkEnd {
    Refused,           // DM answered our SABM
    NoResponse,        // SABM resends ran out
    Released,          // our DISC answered, or the peer sent DISC
    PeerDisconnected,  // the peer sent DISC
    DroppedByPeer,     // DM while the link was up
    ReleaseTimeout,    // DISC resends ran out
    LinkFailure,       // I frame resends ran out
};

struct LinkEvent {
    enum class Kind { Connected, Disconnected, Data, WindowOpen };
    Kind kind = Kind::Data;
    bool accepted = false;      // Connected: the peer called us
    LinkEnd end = LinkEnd::Released;
    std::size_t unsent = 0;     // Disconnected: characters queued or unacknowledged
    std::uint8_t pid = 0;       // Data
    Bytes info;                 // Data: an in-sequence information field

    static LinkEvent of(Kind k) {
        LinkEvent e;
        e.kind = k;
        return e;
    }
};

class Link {
public:
    explicit Link(LinkPolicy policy = PrimaryLinkPolicy()) : policy_(policy) {}

    // Operator requests. connect() is refused (false) while a link exists,
    // without calls, or with a path the policy forbids.
    bool connect(float now, std::string_view remote, std::string_view local,
                 const std::vector<std::string>& path = {});
    void disconnect(float now);
    // Abandons a connect attempt without a frame.
    void cancel();
    // Forgets everything, silently (the TNC went away, the program ends).
    void reset();
    // Queues text; it goes out in pieces of the policy's size, one at a time.
    // Text queued back to back may share a frame.
    void send(float now, std::string_view text);
    // Queues one information field that goes out as a frame of its own
    // (file transfer packets); only a field above 256 bytes is cut.
    void sendField(float now, ByteView field);

    // A SABM the caller decided this link takes; answered with UA through the
    // reversed path, which every later frame of the link uses.
    void accept(float now, const ReceivedFrame& sabm);
    void onIFrame(float now, const ReceivedFrame& f);
    void onSFrame(float now, const ReceivedFrame& f);
    void onUa(float now, const ReceivedFrame& f);
    void onDm(float now, const ReceivedFrame& f);
    void onDisc(float now, const ReceivedFrame& f);
    void tick(float now);

    std::vector<Bytes> takeFrames();
    std::vector<LinkEvent> takeEvents();
    bool hasOutput() const { return !frames_.empty() || !events_.empty(); }

    LinkState state() const { return state_; }
    // The record's names for the same state.
    bool Connected() const { return state_ == LinkState::Connected || state_ == LinkState::Disconnecting; }
    bool Connecting() const { return state_ == LinkState::Connecting; }
    bool Disconnecting() const { return state_ == LinkState::Disconnecting; }
    bool InUse() const { return state_ != LinkState::Disconnected; }
    const std::string& RemoteCall() const { return remote_; }
    const std::string& LocalCall() const { return local_; }
    int VS() const { return vs_; }
    int VR() const { return vr_; }
    int VA() const { return va_; }
    int Unacked() const { return unacked_; }
    std::size_t queued() const { return queuedBytes_; }
    // Characters queued or sent and not yet acknowledged.
    std::size_t unsent() const { return queuedBytes_ + (unacked_ > 0 ? lastSent_.bytes.size() : 0); }
    bool viaDigipeater() const { return header_.pathLength() > 0; }
    const LinkPolicy& policy() const { return policy_; }

private:
    void sendSabm();
    void sendDisc(float now);
    void sendIFrame(std::string_view text, int ns, bool poll);
    void sendRr(bool poll, bool response);
    void flush(float now);
    int acceptNr(int nr);
    void end(LinkEnd why);
    void enterConnected(bool accepted);
    void clearTransfer();
    void raise(LinkEvent e) { events_.push_back(std::move(e)); }

    struct Deadline {
        bool armed = false;
        float since = 0.0f;
        int tries = 0;
        void start(float now) { armed = true; since = now; tries = 0; }
        void restart(float now) { since = now; }
        void stop() { armed = false; tries = 0; }
    };

    LinkPolicy policy_;
    LinkState state_ = LinkState::Disconnected;
    std::string remote_;
    std::string local_;
    LinkHeader header_;
    int vs_ = 0;
    int vr_ = 0;
    int va_ = 0;
    int unacked_ = 0;
    struct Piece {
        std::string bytes;
        bool whole = false;  // a field of its own, never joined with the next
    };
    std::deque<Piece> queue_;
    std::size_t queuedBytes_ = 0;
    std::size_t frontTaken_ = 0;  // bytes of the front piece already sent
    Piece lastSent_;
    Deadline connectTimer_;
    Deadline discTimer_;
    Deadline t1_;
    std::vector<Bytes> frames_;
    std::vector<LinkEvent> events_;
};

}  // namespace harbor
