// One AX.25 connected-mode link: set-up, windowed data transfer with resends,
// release. Driven by operator requests, received frames and timer ticks, each
// carrying `now`; what it does comes out as frames to send and events, drained
// by the caller. It reads no clock and touches nothing else.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ax25/ack_hold.h"
#include "ax25/link_frames.h"
#include "ax25/modulus.h"
#include "ax25/round_trip.h"
#include "ax25/segments.h"
#include "ax25/xid.h"
#include "core/text.h"

namespace harbor {

enum class LinkState { Disconnected, Connecting, Connected, Disconnecting };

// Where text may be cut between frames: at any byte (one byte a character),
// or only between UTF-8 characters, so that a receiver that reads each frame
// by itself never sees half of one.
enum class TextCut { AnyByte, Utf8 };

// AX.25 2.0 (SABM, modulo 8) or 2.2: SABME and modulo 128 first, XID,
// selective reject; a 2.0 station is still met with SABM.
enum class LinkVersion { V20, V22 };

// What differs between the primary connection and channels 2..5.
struct LinkPolicy {
    LinkVersion version = LinkVersion::V20;
    std::size_t pacLen = 200;          // longest text in one I frame
    std::size_t fieldLen = 256;        // longest piece of a transfer's fields in one I frame
    int maxFrame = 1;                  // I frames outstanding at once, 1..7 (1..127 modulo 128)
    float sabmInterval = 3.0f;         // SABM resend: 5 times, 8 through a digipeater
    int sabmRetries = 5;
    float sabmIntervalVia = 8.0f;
    int sabmRetriesVia = 8;
    float discInterval = 2.0f;         // DISC resend: 3 times
    int discRetries = 3;
    float t1 = 6.0f;                   // until a round trip has been measured
    float t1Via = 16.0f;
    float t1Min = 1.0f;                // per transmission of a round trip
    float t1Max = 30.0f;               // per transmission of a round trip
    int iFrameRetries = 10;            // T1 runs out this often, then the link fails
    float t2 = 0.3f;                   // received I frames wait this long for one RR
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
    // WindowOpen: everything sent is acknowledged and nothing waits.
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
    explicit Link(LinkPolicy policy = PrimaryLinkPolicy()) : policy_(policy) { ackHold_.expect(policy.maxFrame); }

    // Operator requests. connect() is refused (false) while a link exists,
    // without calls, or with more digipeaters than an address field holds.
    bool connect(float now, std::string_view remote, std::string_view local,
                 const std::vector<std::string>& path = {});
    void disconnect(float now);
    // Abandons a connect attempt without a frame.
    void cancel();
    // Forgets everything, silently (the TNC went away, the program ends).
    void reset();
    // Queues text; it goes out in frames of up to the policy's PacLen, up to
    // MaxFrame of them unacknowledged, cut when the caller next takes frames.
    // Text queued back to back may share a frame; a frame that is not full
    // waits until nothing is unacknowledged.
    void send(float now, std::string_view text, TextCut cut = TextCut::AnyByte);
    // Queues one information field of a transfer. It begins a frame and
    // shares none; one longer than the policy's field length is cut. Joining
    // fields (packets the far end reads by their own length) are one stream:
    // a frame may hold the end of one and the start of the next.
    void sendField(float now, ByteView field, bool joins = false);

    // A SABM the caller decided this link takes; answered with UA through the
    // reversed path, which every later frame of the link uses.
    void accept(float now, const ReceivedFrame& sabm);
    void onIFrame(float now, const ReceivedFrame& f);
    void onSFrame(float now, const ReceivedFrame& f);
    void onUa(float now, const ReceivedFrame& f);
    void onDm(float now, const ReceivedFrame& f);
    void onDisc(float now, const ReceivedFrame& f);
    // FRMR: an AX.25 2.0 station's answer to SABME or XID.
    void onFrmr(float now, const ReceivedFrame& f);
    // An XID command or response.
    void onXid(float now, const ReceivedFrame& f);
    // A command AX.25 2.0 does not have (XID): FRMR on a link, DM without one.
    void onUnknownCommand(float now, const ReceivedFrame& f);
    void tick(float now);
    // Seconds from `now` until tick() has work to do; none while nothing is timed.
    std::optional<float> nextDeadline(float now) const;

    std::vector<Bytes> takeFrames();
    std::vector<LinkEvent> takeEvents();
    bool hasOutput() const { return !frames_.empty() || !events_.empty() || queuedSince_.has_value(); }

    LinkState state() const;
    // The record's names for the same state.
    bool Connected() const { return state() == LinkState::Connected || state() == LinkState::Disconnecting; }
    bool Connecting() const { return state() == LinkState::Connecting; }
    bool Disconnecting() const { return state() == LinkState::Disconnecting; }
    bool InUse() const { return state() != LinkState::Disconnected; }
    // The link runs AX.25 2.2: connected with SABME, sequence numbers modulo 128.
    bool extended() const { return mod_.extended(); }
    // I frames sent before an acknowledgement is awaited, as negotiated.
    int window() const;
    // The far station asks for single lost frames (SREJ) and keeps the rest.
    bool selectiveReject() const { return srej_; }
    const std::string& RemoteCall() const { return remote_; }
    const std::string& LocalCall() const { return local_; }
    int VS() const { return vs_; }
    int VR() const { return vr_; }
    int VA() const { return va_; }
    int Unacked() const { return unacked_; }
    std::size_t queued() const { return queuedBytes_; }
    // Characters queued or sent and not yet acknowledged.
    std::size_t unsent() const;
    // Bytes queued since the link came up, and bytes of them the far station
    // has acknowledged: a field queued when queuedTotal() was q has arrived
    // once acknowledged() reaches q.
    std::uint64_t queuedTotal() const { return queuedTotal_; }
    std::uint64_t acknowledged() const { return acknowledged_; }
    // The far station said RNR and has not said it is ready again.
    bool peerBusy() const { return peerBusy_; }
    // The retransmission time the link would use now, from the measured round trip.
    float t1() const;
    bool viaDigipeater() const { return header_.pathLength() > 0; }
    const LinkPolicy& policy() const { return policy_; }
    // A new window or frame size takes effect with the next frame sent.
    void setPolicy(const LinkPolicy& policy) {
        policy_ = policy;
        ackHold_.expect(policy.maxFrame);
    }
    // What this station offers in XID: what it takes and how it waits.
    XidParams offeredXid() const;

private:
    enum class PieceKind : std::uint8_t { Text, Field, Joined };
    struct Piece {
        std::string bytes;
        PieceKind kind = PieceKind::Text;
        bool head = true;  // holds the first byte of what was queued
        TextCut cut = TextCut::AnyByte;
    };
    // An I frame sent and not yet acknowledged: what it holds, piece by
    // piece, so it can go back to the queue and be cut again.
    struct SentFrame {
        std::vector<Piece> parts;
        std::string info;
        float sentAt = 0.0f;  // handed to the TNC, last time
        float firstSentAt = 0.0f;
        float ahead = 0.0f;   // bytes on the air up to and including it then
        bool resent = false;
        bool polled = false;  // the poll of its burst
    };
    struct Deadline {
        bool armed = false;
        float since = 0.0f;
        int tries = 0;
        void start(float now) { armed = true; since = now; tries = 0; }
        void restart(float now) { since = now; }
        void stop() { armed = false; tries = 0; }
    };

    // Where the link is. Timer recovery (T1 ran out, the far station polled)
    // is a state of its own; SABME awaits its answer apart from SABM.
    enum class Phase { Disconnected, AwaitingConnection, AwaitingV22Connection, Connected, TimerRecovery,
                       AwaitingRelease };
    struct Held {
        bool present = false;
        std::uint8_t pid = 0;
        Bytes info;
    };

    void sendSabm();
    void fallBackToSabm(float now);
    void sendXid(float now);
    void applyXid(const XidParams& theirs);
    void receiveInSequence(std::uint8_t pid, bool hasPid, ByteView info);
    void receiveSelective(float now, const Sequenced& s, bool polled);
    // The response (F = 1) to a supervisory poll.
    void answerPoll();
    void resendOne(float now, int ns);
    void sendDisc(float now);
    void sendIFrame(const std::string& info, int ns, bool poll);
    void sendS(std::uint8_t kind, bool poll, bool response, std::optional<int> nr = std::nullopt);
    void sendRr(bool poll, bool response) { sendS(0x01, poll, response); }
    void ackIfDue(float now);
    std::size_t frameLimit(const Piece& first) const;
    static bool Joins(const Piece& before, const Piece& next);
    bool fullFrameQueued() const;
    void nextFrame(std::vector<Piece>& parts, std::string& info);
    void flush(float now);
    bool pollOutstanding() const;
    const SentFrame& lastOfTransmission(int nr) const;
    void cutLater(float now);
    // Takes an N(R); `pollAnswer`: it came as the answer to our poll. How many frames it acknowledged.
    int acceptNr(float now, int nr, bool pollAnswer);
    bool nrInWindow(int nr) const { return mod_.distance(va_, nr) <= unacked_; }
    // Frames from N(R) on go again: cut anew from the queue, or, to a far
    // station that keeps what came after a gap, as they were.
    void resendFrom(float now, int nr);
    void requeueFrom(int nr);
    bool inRecovery() const { return phase_ == Phase::TimerRecovery; }
    int receiveWindow() const;
    void leaveRecovery();
    void queuePiece(std::string bytes, PieceKind kind, TextCut cut = TextCut::AnyByte);
    // How much of the front piece, from frontTaken_, the next `room` bytes of
    // a frame take; 0 when not even its next character fits.
    std::size_t frontTake(std::size_t room, bool frameEmpty) const;
    void t1Expired(float now);
    float t1Now() const;
    float pollWait() const;
    float waitFor(const RoundTripModel& model, float bytes, float turn) const;
    float hopsFactor() const { return 1.0f + 2.0f * static_cast<float>(header_.pathLength()); }
    void end(LinkEnd why);
    void enterConnected(bool accepted);
    void clearTransfer();
    void raise(LinkEvent e) { events_.push_back(std::move(e)); }

    LinkPolicy policy_;
    Phase phase_ = Phase::Disconnected;
    Modulus mod_{8};
    // Negotiated by XID on a 2.2 link; the policy's own until then.
    int window_ = 0;
    std::size_t fieldLimit_ = 0;
    int retries_ = 0;
    float t1Start_ = 0.0f;
    bool srej_ = false;
    // Our XID command awaits its answer, this long before it is asked again.
    bool xidPending_ = false;
    float xidWait_ = 3.0f;
    std::string remote_;
    std::string local_;
    LinkHeader header_;
    int vs_ = 0;
    int vr_ = 0;
    int va_ = 0;
    int unacked_ = 0;
    std::deque<Piece> queue_;
    std::size_t queuedBytes_ = 0;
    std::size_t frontTaken_ = 0;  // bytes of the front piece already sent
    std::vector<SentFrame> sent_ = std::vector<SentFrame>(8);
    // Frames that came after a gap, kept by N(S) until it is filled, and the
    // gaps already asked for with SREJ.
    std::vector<Held> held_;
    std::vector<bool> asked_;
    std::uint64_t queuedTotal_ = 0;
    std::uint64_t acknowledged_ = 0;
    // The far station said RNR: no I frames until it says RR.
    bool peerBusy_ = false;
    // A REJ went for the gap now open in what we receive.
    bool rejectSent_ = false;
    // RRs without F and without progress since our poll.
    int staleAnswers_ = 0;
    // Acknowledgements in a row that came only after T1 ran out.
    int lateInARow_ = 0;
    // I frames received and not yet acknowledged (T2).
    AckHold ackHold_;
    SegmentJoiner segments_;
    // T1 expiries in a row with frames outstanding and none of them acknowledged.
    int unanswered_ = 0;
    // Round trips against the bytes ahead on the air; until one is measured
    // T1 is the policy's, stretched for a long window.
    RoundTripModel rtt_;
    // Round trips of our polls: answered at once, not after the far station's T2.
    RoundTripModel pollRtt_;
    float pollSentAt_ = 0.0f;
    float recoveryAt_ = 0.0f;  // when T1 first ran out, this recovery
    float pollBytes_ = 0.0f;
    // A frame's bytes on the air: information field, addresses, control,
    // PID, FCS and flags.
    float wireBytes(std::size_t info) const;
    // How long to wait for the acknowledgement of `bytes` on the air.
    float t1For(float bytes) const;
    Deadline connectTimer_;
    Deadline discTimer_;
    Deadline t1_;
    Deadline xidTimer_;
    std::vector<Bytes> frames_;
    std::vector<LinkEvent> events_;
    // Queued by send() or sendField() at this time, not yet cut into frames.
    std::optional<float> queuedSince_;
};

}  // namespace harbor
