// File transfer on one link: a receiver that starts on SI and a sender the
// operator starts, one of them active at a time. The station keeps one per
// channel and hands it the link's inputs:
//
//   information field  -> onInfo(); false: not a transfer's, show it as text
//   window open        -> onWindowOpen()
//   link down          -> onLinkDown()
//   the timer          -> tick(now)
//   "Send Mail by YAPP" -> startSend(path); Cancel -> cancel()
//
// then sends takeFields() in order, each as one I frame, and shows
// takeEvents(): Text in the channel's pane, StationText to the session as
// the far station's text, Box as a message box, the rest in the progress
// window. A transfer's end (completed, cancelled, failed,
// interrupted) returns the pane to command mode; on the primary connection
// policy().disconnectOnCancel asks for a disconnect after the operator's Cancel.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/file_system.h"
#include "yapp/yapp_events.h"
#include "yapp/yapp_receiver.h"
#include "yapp/yapp_sender.h"

namespace harbor {

class YappSession {
public:
    YappSession(YappPolicy policy, FileSystem& fs, std::function<std::string()> receiveFolder,
                std::function<YappCharsets()> charsets = {});

    bool onInfo(ByteView field);
    void onWindowOpen();
    void onLinkDown();
    // The far station's link is busy (RNR): no silence counts against a send meanwhile.
    void onPeerBusy() { sender_.onPeerBusy(); }
    void tick(float now);
    // Seconds until tick() has work; nothing when it has none.
    std::optional<float> deadline(float now) const;
    // Refused (an event says why) while a transfer runs or when the file
    // cannot be sent.
    bool startSend(const std::string& path);
    // The sender's window in data packets (see YappSender::setWindow) and
    // the link's deliveries of them.
    void setSendWindow(std::size_t packets) { sender_.setWindow(packets); }
    void setBlockSize(std::size_t bytes) { sender_.setBlockSize(bytes); }
    void onDelivered(std::size_t packets) { sender_.onDelivered(packets); }
    void cancel();

    bool active() const { return sender_.active() || receiver_.active(); }
    const YappPolicy& policy() const { return policy_; }
    const YappSender& sender() const { return sender_; }
    const YappReceiver& receiver() const { return receiver_; }

    std::vector<Bytes> takeFields();
    std::vector<YappEvent> takeEvents();

private:
    YappPolicy policy_;
    YappReceiver receiver_;
    YappSender sender_;
    std::vector<YappEvent> refusals_;
};

}  // namespace harbor
