#include "station/channel/pane_port.h"

#include <cctype>

#include "core/text.h"
#include "station/station.h"

namespace harbor {

PortPrefix SplitPortPrefix(std::string_view text) {
    const std::string t = Trim(text);
    const auto colon = t.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 2) return {std::nullopt, t};
    int port = 0;
    for (std::size_t i = 0; i < colon; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return {std::nullopt, t};
        port = port * 10 + (t[i] - '0');
    }
    return {port, Trim(std::string_view(t).substr(colon + 1))};
}

int PanePort(const Station& st, int n) { return ChannelTable::Valid(n) ? st.channels.pane(n).port : 1; }

std::optional<std::string> ConnectPortRefusal(const Station& st, int port) {
    const TncPort* p = st.ports.find(port);
    if (!p) return "There is no port " + std::to_string(port);
    // One port closed: the messages of a closed TNC link say it.
    if (p->open() || (port == 1 && st.ports.openCount() == 0)) return std::nullopt;
    return "Port " + p->label() + " is not open";
}

std::string PortTag(const Station& st, int port) {
    return st.ports.openCount() > 1 ? std::to_string(port) + ":" : std::string();
}

std::string OnPortText(const Station& st, int port) {
    if (st.ports.openCount() <= 1) return {};
    const TncPort* p = st.ports.find(port);
    return " on port " + (p ? p->label() : std::to_string(port));
}

}  // namespace harbor
