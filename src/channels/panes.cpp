/*
 * Lets one converse box serve the monitor and five channels. Switching stores the box's rich text
 * in the slot of the pane being left and loads the new pane's content. Link changes are copied
 * into the pane arrays first, and the buttons are then painted from those arrays. Text for a
 * hidden pane is printed by switching to that pane and back.
 */
#include "channels/panes.h"

#include <string>

#include "channels/channel_link.h"
#include "console/console_output.h"
#include "console/keyboard.h"
#include "station/station.h"

namespace harbor {

namespace {

constexpr OleColor kYellow = Rgb(255, 255, 0);
constexpr OleColor kRed = Rgb(255, 0, 0);
constexpr OleColor kGreen = Rgb(0, 255, 0);

// Relies on the channel buttons having consecutive ids: k = 3 gives cmdChannel1 + 2.
Button& ChannelButton(Station& st, int k) {
    return st.io.controls.button(static_cast<ButtonId>(static_cast<int>(ButtonId::cmdChannel1) + k - 1));
}

void SwitchConversePane(Station& st, int n) {
    if (n < 0 || n > 5) return;
    auto& panes = st.panes;
    auto& box = st.io.converse;
    // Must come before ActiveChannel changes, or the old text would land in the new pane's slot.
    panes.PaneText[static_cast<std::size_t>(panes.ActiveChannel)] = box.richText();
    panes.ActiveChannel = n;
    const std::string& saved = panes.PaneText[static_cast<std::size_t>(n)];
    // The monitor pane is rebuilt from the monitor's current text, not from its saved copy, so
    // lines that arrived while it was hidden show up.
    if (n == 0) box.setText(st.io.monitor.text());
    else if (saved.empty()) box.setText("cmd:");
    else box.setRichText(saved);
    box.setBackColor(st.display.ConverseBackColor);
    // The caret goes to the end before the format is set, so colour, size and bold apply at the
    // point where new text is added.
    box.moveCaretToEnd();
    box.setSelColor(st.display.ConverseTextColor);
    box.setSelFontSize(st.display.ConverseFontSize);
    box.setSelBold(true);
}

}  // namespace

void InitPanes(Station& st) {
    auto& panes = st.panes;
    panes.ActiveChannel = 1;
    for (int k = 0; k <= 5; ++k) {
        auto i = static_cast<std::size_t>(k);
        panes.PaneConnected[i] = false;
        panes.PaneCaption[i].clear();
        panes.PaneText[i].clear();
    }
    RefreshChannelButtons(st);
}

void SelectPane(Station& st, int n) {
    if (n < 0 || n > 5) return;
    SwitchConversePane(st, n);
    RefreshChannelButtons(st);
}

void RefreshChannelButtons(Station& st) {
    auto& panes = st.panes;
    st.io.controls.button(ButtonId::cmdMonitor).setBackColor(panes.ActiveChannel == 0 ? kYellow : kRed);
    for (int k = 1; k <= 5; ++k) {
        auto i = static_cast<std::size_t>(k);
        Button& b = ChannelButton(st, k);
        // Connected takes precedence over active: a linked channel stays green with its caption
        // even while its pane is shown.
        if (panes.PaneConnected[i]) {
            b.setBackColor(kGreen);
            b.setCaption(panes.PaneCaption[i]);
        } else {
            b.setBackColor(panes.ActiveChannel == k ? kYellow : kRed);
            b.setCaption("Channel " + std::to_string(k));
        }
    }
}

int GetActiveTerminalChannel(const Station& st) { return st.panes.ActiveChannel; }

void AddReceivedTextToChannel(Station& st, int ch, std::string_view text) {
    if (ch < 1 || ch > 5) return;
    if (ch == st.panes.ActiveChannel) {
        PrintReceived(st, text);
        return;
    }
    // The second switch stores the printed text in the slot of `ch` and brings the former pane
    // back, so ActiveChannel ends as it began.
    int shown = st.panes.ActiveChannel;
    SwitchConversePane(st, ch);
    PrintReceived(st, text);
    SwitchConversePane(st, shown);
}

void UpdateChannel1Connection(Station& st) {
    auto& p = st.primary;
    auto& rec = st.channels[1];
    if (p.SessionActive) {
        st.panes.PaneConnected[1] = true;
        st.panes.PaneCaption[1] = p.RemoteCallsign;
        // Starting from an empty record leaves the fields not copied here, such as retries and
        // pending text, at their defaults.
        rec = ChannelRecord{};
        rec.Connected = true;
        rec.RemoteCall = p.RemoteCallsign;
        rec.LocalCall = st.StationCallsign;
        rec.VS = p.NsLocal;
        rec.VR = p.NrLocal;
        rec.VA = p.LastAckNr;
        rec.Unacked = p.Outstanding;
    } else {
        st.panes.PaneConnected[1] = false;
        st.panes.PaneCaption[1].clear();
        rec = ChannelRecord{};
    }
    RefreshChannelButtons(st);
}

void UpdateMultiChannelConnection(Station& st, int ch) {
    // Channel 1 is refused because UpdateChannel1Connection derives its pane from the primary
    // session.
    if (ch < 2 || ch > 5) return;
    auto i = static_cast<std::size_t>(ch);
    st.panes.PaneConnected[i] = st.channels[ch].Connected;
    st.panes.PaneCaption[i] = st.channels[ch].Connected ? st.channels[ch].RemoteCall : std::string();
    RefreshChannelButtons(st);
}

void ActivateChannelCommandMode(Station& st, int ch) {
    if (ch >= 1 && ch <= 5) st.panes.ChannelCommandMode[static_cast<std::size_t>(ch)] = true;
}

// Channel 1 is not handled here; its flag falls when ConverseKeyPress takes a command line.
// LocalCommandMode is shared by the panes, so it is cleared only if `ch` is the one shown.
void RestoreChannelConverseMode(Station& st, int ch) {
    if (ch < 2 || ch > 5) return;
    st.panes.ChannelCommandMode[static_cast<std::size_t>(ch)] = false;
    if (ch == st.panes.ActiveChannel) st.input.LocalCommandMode = false;
}

void CmdDisconnectClick(Station& st) {
    int ch = st.panes.ActiveChannel;
    if (ch == 1) {
        DisconnectTerminal(st);
    } else if (ch >= 2 && ch <= 5) {
        const auto& rec = st.channels[ch];
        if (rec.Disconnecting) PrintConverse(st, "*** Disconnect already in progress\r\n");
        else if (rec.Connected) ChannelDisconnect(st, ch);
        else PrintConverse(st, "*** Channel not connected\r\n");
    }
}

}  // namespace harbor
