/*
 * Builds the two policies that let the same transfer machines serve channel 1 and the further
 * channels, and the direction and refusal texts that depend on them. A caller picks a policy once
 * and passes it to the helpers, which branch on its fields.
 */
#include "yapp/yapp_events.h"

#include <string_view>

namespace harbor {

YappPolicy PrimaryYappPolicy() {
    YappPolicy p;
    p.channel = 1;
    p.sendCompleteText =
        "\r\n*** YAPP transfer complete ***\r\nPlease enter D or press Manual Disconnect.\r\n\r\ncmd:";
    p.operatorCancelText = "*** YAPP transfer cancelled - disconnecting...\r\n";
    return p;
}

// Fields not set here keep the defaults of YappPolicy, among them the field size and the file
// limit.
YappPolicy ChannelYappPolicy(int channel) {
    YappPolicy p;
    p.channel = channel;
    p.siWholeField = true;
    p.answerRepeatedSi = true;
    p.announceStart = false;
    p.refusalsInBoxes = true;
    p.progressWithinPacket = true;
    p.disconnectOnCancel = false;
    p.sendCompleteText = "\r\n*** YAPP transfer complete ***\r\n";
    p.operatorCancelText = "*** YAPP transfer cancelled\r\n";
    return p;
}

std::string YappDirection(const YappPolicy& policy, const std::string& direction) {
    if (policy.channel <= 1) return direction;
    return direction + " - Channel " + std::to_string(policy.channel);
}

YappEvent YappRefusal(const YappPolicy& policy, std::string paneText, YappEvent::Icon icon) {
    YappEvent e;
    if (!policy.refusalsInBoxes) {
        e.text = std::move(paneText);
        return e;
    }
    // The view points into paneText, which this path does not move from. "*** Busy\r\n" becomes
    // "Busy"; a text without the prefix or line end passes unchanged.
    std::string_view words = paneText;
    if (words.starts_with("*** ")) words.remove_prefix(4);
    if (words.ends_with("\r\n")) words.remove_suffix(2);
    e.kind = YappEvent::Kind::Box;
    e.icon = icon;
    e.text = std::string(words);
    return e;
}

}  // namespace harbor
