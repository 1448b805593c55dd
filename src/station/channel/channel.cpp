/*
 * Gives the channels their roles and link policies at construction, then finds the channel that
 * carries a link between two calls on a port.
 */
#include "station/channel/channel.h"

#include "core/callsign.h"

namespace harbor {

ChannelTable::ChannelTable() {
    for (int n = 1; n <= kChannelCount; ++n) {
        Channel& c = (*this)[n];
        c.number = n;
        // Channel 1 alone starts out taking calls, holding the mailbox and prompting notices.
        const bool primary = n == 1;
        c.role = {.takesCalls = primary, .mailbox = primary, .promptedNotices = primary};
        c.link = Link(primary ? PrimaryLinkPolicy() : ChannelLinkPolicy());
        c.session = std::make_unique<ConverseSession>();
    }
}

int FindChannelByCalls(const ChannelTable& table, std::string_view remote, std::string_view local, int port) {
    std::string r;
    std::string l;
    bool canonical = false;
    for (const Channel& c : table) {
        // The same two calls on another port are a different link.
        if (!c.link.InUse() || c.port != port) continue;
        // Only when some link is in use: pure listening stays cheap.
        if (!canonical) {
            r = NormalCall(remote);
            l = NormalCall(local);
            canonical = true;
        }
        if (c.link.RemoteCall() == r && c.link.LocalCall() == l) return c.number;
    }
    // Channels count from 1, so 0 can mean no match.
    return 0;
}

}  // namespace harbor
