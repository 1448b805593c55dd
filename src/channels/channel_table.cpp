/*
 * Clears the link records and finds a busy link by its pair of calls. Calls compare trimmed and
 * upper-cased but otherwise as text, so "N0CALL" and "N0CALL-0" differ.
 */
#include "channels/channel_table.h"

#include "core/text.h"

namespace harbor {

void InitChannelTable(ChannelTable& table) {
    for (int n = 1; n <= kChannelCount; ++n) table[n] = ChannelRecord{};
}

int FindChannelByCalls(const ChannelTable& table, std::string_view remote, std::string_view local) {
    std::string r;
    std::string l;
    bool canonical = false;
    for (int n = 1; n <= kChannelCount; ++n) {
        const auto& rec = table[n];
        if (!(rec.Connected || rec.Connecting || rec.Disconnecting)) continue;
        // Done once, at the first busy record; an idle table needs no conversion.
        if (!canonical) {
            r = Canon(remote);
            l = Canon(local);
            canonical = true;
        }
        if (Canon(rec.RemoteCall) == r && Canon(rec.LocalCall) == l) return n;
    }
    return 0;
}

}  // namespace harbor
