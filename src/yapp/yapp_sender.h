// Sends one file by YAPP on one link: SI, header, data, end of file, ET.
// The file is read one packet at a time; a data piece is handed out only when
// the link reports its window open, so the link never holds more than one.
// With a window set, whole data packets are handed out instead, up to that
// many of them not yet delivered, and onDelivered() reports deliveries.
//
// The caller: start() with the file's path; give every information field of
// the link to onInfo() while active(); call onWindowOpen() whenever everything
// sent has been acknowledged, onLinkDown() when the link ends, tick(now) every
// second or more often. After each call send takeFields() in order, each as
// one I frame, and act on takeEvents().
//
// A receiver only answers, each answer a short packet of its own: a field
// that is not one is the far station's text, never the transfer's. A send
// that hears no answer and delivers no data for 60 s ends with CN.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/file_system.h"
#include "yapp/table_machine.h"
#include "yapp/yapp_events.h"
#include "yapp/yapp_packet.h"
#include "yapp/yapp_quiet_clock.h"

namespace harbor {

class YappSender {
public:
    enum class State {
        Idle,
        TxSi,        // SI sent, waiting for RR
        TxHeader,    // header sent, waiting for RF
        TxData,      // handing out data pieces
        TxEof,       // the last piece (with the end-of-file mark) handed out, waiting for AF
        TxEot,       // ET sent, waiting for AT
        CancelWait,  // we sent CN; swallowing the rest until CA or CN
        Finished,
    };

    YappSender(YappPolicy policy, FileSystem& fs, std::function<YappCharsets()> charsets = {});

    // False when refused (the refusal comes out as an event); a refusal
    // changes nothing.
    bool start(const std::string& path);
    // False when the field is not ours: no send is active, or it is the far
    // station's text. Text that shared a field with an answer comes out as a
    // StationText event, in its place among the answer's events.
    bool onInfo(ByteView field);
    // A CA after the send ended: the answer to the CN of a send that gave
    // up waiting, not text.
    bool isLateCancelAck(ByteView field) const;
    void onWindowOpen();
    // Data packets that may be handed out and not yet delivered; 0 (the
    // default) hands out one piece at a time, each when the window opens.
    void setWindow(std::size_t packets) { window_ = packets; }
    // File bytes in a full data packet, 1..256: 256 (length byte 0) is the
    // standard; receivers that read a length of 0 as empty need less.
    // Takes effect with the next packet.
    void setBlockSize(std::size_t bytes) { blockSize_ = bytes < 1 ? 1 : bytes > 256 ? 256 : bytes; }
    // The link delivered this many more of the data packets handed out.
    void onDelivered(std::size_t packets);
    void onLinkDown();
    // The far station's link says it is busy: it is there, and the send
    // waits for it as the link does, however long.
    void onPeerBusy();
    // The operator's Cancel: CN to the receiver.
    void cancel();
    // `now`: seconds since midnight.
    void tick(float now);
    // Seconds until tick() has work; nothing while no send runs.
    std::optional<float> deadline(float now) const;

    bool active() const;
    State state() const { return machine_.state(); }
    const YappPolicy& policy() const { return policy_; }

    std::vector<Bytes> takeFields();
    std::vector<YappEvent> takeEvents();

private:
    enum class Input {
        Start, Ready, ReceiveFile, AckEof, AckEot, CancelAck, PeerCancel, Refused,
        WindowOpen, Delivered, OperatorCancel, LinkDown, Quiet,
    };
    using Machine = TableMachine<YappSender, State, Input, const YappPacket*>;
    using Row = Machine::Row;
    static const Row kTable[];

    void fire(Input in, const YappPacket* p = nullptr);
    bool afterCancel(ByteView field);
    void answer(const YappPacket& p);
    bool expects(const YappPacket& p) const;
    void stationText(ByteView text);

    // Actions. One that fails moves the machine to CancelWait itself.
    void sendInit(const YappPacket*);
    void sendHeader(const YappPacket*);
    void beginData(const YappPacket*);
    void sendPiece(const YappPacket*);
    void confirmLast(const YappPacket*);
    void sendEot(const YappPacket*);
    void complete(const YappPacket*);
    void peerCancelled(const YappPacket*);
    void refused(const YappPacket*);
    void operatorCancelled(const YappPacket*);
    void interrupted(const YappPacket*);
    void answerCancel(const YappPacket*);
    void timedOut(const YappPacket*);
    void dataTimedOut(const YappPacket*);
    void giveUp(bool blockHint);
    void quiet(const YappPacket*) {}

    void sendPackets(const YappPacket*);
    void onDeliveredAll();
    bool nextPacket();
    void finishPacket();
    void confirmPacket();
    void fail(const std::string& text, std::string_view reason);
    void send(const Bytes& packet);
    void text(std::string t);
    void raise(YappEvent::Kind kind);

    YappPolicy policy_;
    FileSystem& fs_;
    std::function<YappCharsets()> charsets_;
    Machine machine_;

    // Set by start() for sendInit.
    std::string path_;
    std::string name_;        // as the file system reports it
    std::unique_ptr<FileReader> reader_;
    std::uint64_t size_ = 0;
    Bytes header_;

    Bytes packet_;            // the data packet being handed out
    std::size_t packetSent_ = 0;
    std::size_t packetData_ = 0;
    bool packetBusy_ = false;
    bool packetLast_ = false;
    std::uint64_t packed_ = 0;     // file bytes put into packets
    std::uint64_t confirmed_ = 0;  // file bytes of packets the link has delivered
    bool inFlight_ = false;        // something handed out since the window last opened
    std::size_t window_ = 0;
    std::size_t blockSize_ = 256;
    std::deque<std::size_t> handed_;  // data bytes of the packets handed out, not yet delivered
    std::size_t swallowed_ = 0;
    // A data packet of 256 bytes (length byte 0) went out.
    bool sentFullBlock_ = false;
    YappQuietClock quiet_;

    std::vector<Bytes> fields_;
    std::vector<YappEvent> events_;
};

}  // namespace harbor
