/*
 * Routes the link's inputs to a receiver and a sender and joins what they hand out. A field goes
 * to the sender first while a send runs, and reaches the receiver only once no send is active.
 * Output is drained receiver first, and refusals made here wait in their own queue until the
 * events are taken.
 */
#include "yapp/yapp_session.h"

#include <algorithm>
#include <utility>

namespace harbor {

YappSession::YappSession(YappPolicy policy, FileSystem& fs, std::function<std::string()> receiveFolder,
                         std::function<YappCharsets()> charsets)
    : policy_(policy), receiver_(policy, fs, std::move(receiveFolder), charsets), sender_(policy, fs, charsets) {}

bool YappSession::onInfo(ByteView field) {
    if (sender_.active()) {
        // Activity is asked again after a false: if this call ended the send, the field still goes
        // on to the receiver, where an SI can start a receive.
        if (sender_.onInfo(field)) return true;
        // The far station's text while we send; an SI in it starts nothing.
        if (sender_.active()) return false;
    }
    // Starts a receive on SI; anything else while idle is not ours.
    return receiver_.onInfo(field) || sender_.isLateCancelAck(field);
}

void YappSession::onWindowOpen() { sender_.onWindowOpen(); }

void YappSession::onLinkDown() {
    receiver_.onLinkDown();
    sender_.onLinkDown();
}

void YappSession::tick(float now) {
    receiver_.tick(now);
    sender_.tick(now);
}

std::optional<float> YappSession::deadline(float now) const {
    auto r = receiver_.deadline(now);
    auto s = sender_.deadline(now);
    if (r && s) return std::min(*r, *s);
    // Reached with at most one value set: r empty and s 1.5 give 1.5, both empty give nothing.
    return r ? r : s;
}

bool YappSession::startSend(const std::string& path) {
    // Only a running receive is refused here; the sender's own refusals come out through its
    // events.
    if (receiver_.active()) {
        refusals_.push_back(YappRefusal(policy_,
                                        "*** Channel " + std::to_string(policy_.channel) +
                                            " already has an active YAPP transfer.\r\n",
                                        YappEvent::Icon::Information));
        return false;
    }
    return sender_.start(path);
}

void YappSession::cancel() {
    receiver_.cancel();
    sender_.cancel();
}

std::vector<Bytes> YappSession::takeFields() {
    auto fields = receiver_.takeFields();
    for (auto& f : sender_.takeFields()) fields.push_back(std::move(f));
    return fields;
}

std::vector<YappEvent> YappSession::takeEvents() {
    // The exchange empties the queue, so a refusal is handed out once.
    auto events = std::exchange(refusals_, {});
    for (auto& e : receiver_.takeEvents()) events.push_back(std::move(e));
    for (auto& e : sender_.takeEvents()) events.push_back(std::move(e));
    return events;
}

}  // namespace harbor
