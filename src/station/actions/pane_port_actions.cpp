/*
 * Shows or changes the port that connects from the shown pane use, and opens or closes a port by
 * number. The words are counted first: none shows the pane's port, one sets it, and two act on the
 * port itself without changing the pane's choice. A channel in use keeps its link's port, so the
 * pane's port and the link's port are separate values.
 */
#include "station/actions/pane_port_actions.h"

#include <charconv>
#include <string>
#include <vector>

#include "core/text.h"
#include "station/actions/operator_actions.h"
#include "station/channel/panes.h"
#include "station/station.h"
#include "station/transport/port_control.h"

namespace harbor {

namespace {

constexpr std::string_view kUsage = "Use /port, /port N (1 to 8) or /port N open|close";

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char ch : text) {
        if (ch == ' ' || ch == '\t') {
            // Runs of blanks add no empty words. The clear after the move matters, since a
            // moved-from string has no promised content.
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word.push_back(ch);
        }
    }
    // The last word has no blank after it to push it.
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::string PaneLine(const Station& st, int n) {
    const Pane& pane = st.channels.pane(n);
    const Channel& c = st.channels[n];
    const TncPort* p = st.ports.find(pane.port);
    // A number with no port behind it is shown bare, as there is no label to use.
    std::string line = "channel " + std::to_string(n) + " connects on port " + (p ? p->label() : std::to_string(pane.port));
    if (c.link.InUse() && c.port != pane.port) line += "; its link is on port " + std::to_string(c.port);
    return line;
}

}  // namespace

void PanePortAction(Station& st, std::string_view args, ActionReply& reply) {
    // The monitor pane is where channel 1 is worked from too.
    const int n = st.panes.ActiveChannel == 0 ? 1 : st.panes.ActiveChannel;
    const std::vector<std::string> words = Words(args);
    if (words.empty()) {
        reply.info("PANE-PORT", PaneLine(st, n));
        return;
    }
    int port = 0;
    const std::string& number = words[0];
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), port);
    // The end test refuses trailing characters: for "2x" the parse stops before the x. A number
    // too large for int is caught by ec.
    if (words.size() > 2 || ec != std::errc() || end != number.data() + number.size()) {
        reply.box(kUsage);
        return;
    }
    if (words.size() == 2) {
        const std::string what = Upper(words[1]);
        if (what != "OPEN" && what != "CLOSE") {
            reply.box(kUsage);
            return;
        }
        // Whether the port exists is not checked here; a refusal comes back as text from the call.
        if (auto refused = what == "OPEN" ? OpenPort(st, port) : ClosePort(st, port)) reply.box(*refused);
        RefreshChannelButtons(st);
        ShowChannelStatus(st);
        return;
    }
    if (!st.ports.find(port)) {
        reply.box("There is no port " + std::to_string(port));
        return;
    }
    Channel& c = st.channels[n];
    // A link keeps the port it was made on.
    if (c.link.InUse() && c.port != port) {
        reply.box("The link on channel " + std::to_string(n) + " stays on port " + std::to_string(c.port));
        return;
    }
    // Set before PaneLine runs, so the answer shows the new port.
    c.pane.port = port;
    RefreshChannelButtons(st);
    reply.info("PANE-PORT", PaneLine(st, n));
}

}  // namespace harbor
