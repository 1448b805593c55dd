// Receives files by YAPP on one link. Fed the link's in-sequence information
// fields, "link down" and the operator's cancel; answers come out as
// information fields to send and as events, drained by the caller. The file
// is written to a temporary name in the receive folder as it arrives and
// renamed to a free name when complete.
//
// The caller: give every information field to onInfo(); a false return means
// the field is not part of a transfer (show it as text). On the link's end
// call onLinkDown(); call tick() with the time now and then, every second or
// more often. After each call send takeFields() in order, each as one I
// frame, and act on takeEvents().
//
// A receive cannot get stuck: text where a packet should begin ends it (the
// text is the pane's), and so do 60 s without a field (with CN to the
// sender). Every end but success removes the partial file.
#pragma once

#include <cstdint>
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

class YappReceiver {
public:
    enum class State {
        Idle,
        WaitHeader,  // SI answered with RR
        WaitData,    // header answered with RF
        WaitEot,     // end of file answered with AF; the file is saved
        CancelWait,  // we sent CN; swallowing the rest until CA or CN
        Finished,
    };

    // receiveFolder is asked when a header arrives, so a changed setting
    // applies to the next file.
    YappReceiver(YappPolicy policy, FileSystem& fs, std::function<std::string()> receiveFolder,
                 std::function<YappCharsets()> charsets = {});
    ~YappReceiver();
    YappReceiver(const YappReceiver&) = delete;
    YappReceiver& operator=(const YappReceiver&) = delete;

    // Whether a field starts a receive while none runs.
    static bool StartsReceive(const YappPolicy& policy, ByteView field);

    bool onInfo(ByteView field);
    void onLinkDown();
    // `now`: seconds since midnight.
    void tick(float now);
    // Seconds until tick() has work: the silence limit, or starting its
    // clock after a field; nothing while no receive runs.
    std::optional<float> deadline(float now) const;
    // The operator's Cancel: CN to the sender, the partial file removed.
    void cancel();

    // Wants the link's information fields.
    bool active() const;
    State state() const { return machine_.state(); }
    const YappPolicy& policy() const { return policy_; }

    std::vector<Bytes> takeFields();
    std::vector<YappEvent> takeEvents();

private:
    enum class Input {
        Si, Header, Data, EndOfFile, EndOfTransmission, PeerCancel, CancelAck,
        OperatorCancel, LinkDown, Text, Quiet,
    };
    using Machine = TableMachine<YappReceiver, State, Input, const YappPacket*>;
    using Row = Machine::Row;
    static const Row kTable[];

    void fire(Input in, const YappPacket* p = nullptr);
    bool afterCancel(ByteView field);

    // Actions. One that fails moves the machine to CancelWait itself.
    void startReceive(const YappPacket*);
    void repeatReady(const YappPacket*);
    void openFile(const YappPacket*);
    void store(const YappPacket*);
    void endOfFile(const YappPacket*);
    void endWithoutEof(const YappPacket*);
    void repeatEndOfFile(const YappPacket*);
    void complete(const YappPacket*);
    void saved(const YappPacket*);
    void peerCancelled(const YappPacket*);
    void operatorCancelled(const YappPacket*);
    void interrupted(const YappPacket*);
    void answerCancel(const YappPacket*);
    void startIsText(const YappPacket*);
    void dataIsText(const YappPacket*);
    void endIsText(const YappPacket*);
    void timedOut(const YappPacket*);
    void endTimedOut(const YappPacket*);
    void quiet(const YappPacket*) {}

    bool saveFile();
    void fail(const std::string& text, std::string_view reason);
    void discardFile();
    void send(const Bytes& packet);
    void text(std::string t);
    void raise(YappEvent::Kind kind);
    std::string cannotWrite(const std::string& reason) const;
    std::string counted() const;

    YappPolicy policy_;
    FileSystem& fs_;
    std::function<std::string()> receiveFolder_;
    std::function<YappCharsets()> charsets_;
    Machine machine_;
    YappParser parser_;

    std::string name_;      // as shown (UTF-8)
    std::string fileName_;  // as saved (UTF-8)
    std::string folder_;
    std::string tempPath_;
    std::unique_ptr<FileWriter> writer_;
    std::uint64_t size_ = 0;   // announced; 0 unknown
    std::uint64_t count_ = 0;  // data bytes received
    int repeatedEof_ = 0;
    std::size_t swallowed_ = 0;
    YappQuietClock quiet_;

    std::vector<Bytes> fields_;
    std::vector<YappEvent> events_;
};

}  // namespace harbor
