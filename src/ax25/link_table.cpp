/*
 * Sets up the channels with their link policies, channel 1 apart from the rest, and finds a
 * channel by its pair of calls.
 */
#include "ax25/link_table.h"

#include "core/callsign.h"
#include "core/text.h"

namespace harbor {

ChannelTable::ChannelTable() {
    entry[1] = Link(PrimaryLinkPolicy());
    for (int n = 2; n <= kChannelCount; ++n) entry[static_cast<std::size_t>(n)] = Link(ChannelLinkPolicy());
}

int FindChannelByCalls(const ChannelTable& table, std::string_view remote, std::string_view local) {
    std::string r;
    std::string l;
    bool canonical = false;
    for (int n = 1; n <= kChannelCount; ++n) {
        const auto& link = table[n];
        if (!link.InUse()) continue;
        // The wanted calls are normalised once, at the first link in use, so a table of idle links
        // costs no conversion.
        if (!canonical) {
            r = NormalCall(remote);
            l = NormalCall(local);
            canonical = true;
        }
        if (link.RemoteCall() == r && link.LocalCall() == l) return n;
    }
    return 0;
}

}  // namespace harbor
