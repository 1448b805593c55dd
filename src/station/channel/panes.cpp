#include "station/channel/panes.h"

#include <algorithm>
#include <string>

#include "ax25/link.h"
#include "core/text.h"
#include "station/console/console_output.h"
#include "station/console/keyboard.h"
#include "station/channel/links.h"
#include "station/channel/pane_port.h"
#include "station/station.h"
#include "station/transport/serial_link.h"

namespace harbor {

namespace {

constexpr OleColor kYellow = Rgb(255, 255, 0);
constexpr OleColor kRed = Rgb(255, 0, 0);
constexpr OleColor kGreen = Rgb(0, 255, 0);

Button& ChannelButton(Station& st, int k) {
    // Relies on the channel button ids being consecutive: k = 3 gives ChannelPane1 + 2. There is
    // no range check, so k must be 1 to 5.
    return st.io.controls.button(static_cast<ButtonId>(static_cast<int>(ButtonId::ChannelPane1) + k - 1));
}

void SwitchConversePane(Station& st, int n) {
    if (n < 0 || n > 5) return;
    auto& panes = st.panes;
    auto& box = st.converse;
    if (panes.ActiveChannel >= 1) {
        auto& leaving = st.channels.pane(panes.ActiveChannel).text;
        const std::size_t typed = box.input().size();
        // Moved, not copied: a pane may hold megabytes.
        leaving.adopt(box.takeRuns());
        leaving.inputLength = typed;
    }
    panes.ActiveChannel = n;
    // A Ctrl+C on one pane does not make the next line on another a command.
    st.input.LocalCommandMode = st.channels.pane(n).commandMode;
    auto& saved = st.channels.pane(n).text;
    if (n == 0) {
        box.setText(st.io.monitor.text());
    } else if (saved.empty()) {
        box.setText("cmd:");
    } else {
        const std::size_t typed = saved.inputLength;
        box.adoptRuns(saved.take());
        box.markInputStart(typed);
    }
    box.setBackColor(st.display.ConverseBackColor);
    box.moveCaretToEnd();
    box.setSelColor(st.display.ConverseTextColor);
    box.setSelFontSize(st.display.ConverseFontSize);
    box.setSelBold(true);
}

}  // namespace

void InitPanes(Station& st) {
    auto& panes = st.panes;
    panes.ActiveChannel = 1;
    for (int k = 0; k <= kChannelCount; ++k) {
        Pane& pane = st.channels.pane(k);
        pane.connected = false;
        pane.caption.clear();
        pane.text.clear();
        pane.commandMode = false;
    }
    RefreshChannelButtons(st);
}

void SelectPane(Station& st, int n) {
    if (n < 0 || n > 5) return;
    SwitchConversePane(st, n);
    RefreshChannelButtons(st);
    ShowChannelStatus(st);
}

void ShowChannelStatus(Station& st) {
    // The monitor pane is where channel 1 is worked from too.
    const int n = st.panes.ActiveChannel == 0 ? 1 : st.panes.ActiveChannel;
    const Link& link = ChannelLink(st, n);
    const std::string& own = st.channels[n].status;
    const std::string on = OnPortText(st, st.channels[n].port);
    if (link.Connected() && !link.Disconnecting() && !own.empty()) SetStatus(st, own);
    else if (link.Connecting()) SetStatus(st, "Connecting to " + link.RemoteCall() + on + "...");
    else if (link.Connected() && !link.Disconnecting()) SetStatus(st, "Connected to " + link.RemoteCall() + on);
    else SetStatus(st, "Ready");
}

void StatusFollows(Station& st, int n) {
    const int shown = st.panes.ActiveChannel == 0 ? 1 : st.panes.ActiveChannel;
    if (shown == n) ShowChannelStatus(st);
}

void RefreshChannelButtons(Station& st) {
    auto& panes = st.panes;
    Button& monitor = st.io.controls.button(ButtonId::MonitorPane);
    monitor.setBackColor(panes.ActiveChannel == 0 ? kYellow : kRed);
    monitor.setMarked(panes.ActiveChannel == 0);
    for (int k = 1; k <= 5; ++k) {
        Button& b = ChannelButton(st, k);
        b.setMarked(panes.ActiveChannel == k);
        const Pane& pane = st.channels.pane(k);
        // With several ports open the button says which one the link is
        // on, or which one the pane's next connect takes.
        if (pane.connected) {
            b.setBackColor(kGreen);
            b.setCaption(PortTag(st, st.channels[k].port) + pane.caption);
        } else {
            b.setBackColor(panes.ActiveChannel == k ? kYellow : kRed);
            b.setCaption(PortTag(st, pane.port) + "Channel " + std::to_string(k));
        }
    }
}

int GetActiveTerminalChannel(const Station& st) { return st.panes.ActiveChannel; }

void AddReceivedTextToChannel(Station& st, int ch, std::string_view text, std::string_view from) {
    if (ch < 1 || ch > 5) return;
    if (ch == st.panes.ActiveChannel) {
        PrintReceived(st, text, from);
        return;
    }
    auto& doc = st.channels.pane(ch).text;
    auto& open = st.channels.pane(ch).openLine;
    // As in the shown pane: a line the station's last frame left open goes on.
    const bool goesOn = doc.inputLength == 0 && !from.empty() && open && open->from == from &&
                        doc.lastLine() == open->tail;
    AlertOnOwnCall(st, ch, goesOn ? doc.lastLine() : std::string(), text, from);
    const std::string shown = ReceivedLines(st, text, from, !goesOn);
    // A hidden pane's text goes to its document; the box is not touched.
    if (st.onHiddenPaneText) st.onHiddenPaneText(ch, shown, !from.empty());
    const float size = st.display.ConverseFontSize > 0.0f ? st.display.ConverseFontSize : kDefaultFontSize;
    if (doc.empty()) doc.append("cmd:", {st.display.ConverseTextColor, size, true});
    const TextAttributes received{st.display.ConverseReceiveColor, size, true};
    if (doc.inputLength > 0) {
        doc.insertAboveInput(shown, received);
        open.reset();
        return;
    }
    if (!doc.endsWithLineBreak() && !goesOn) doc.append(kCrLf, received);
    doc.append(shown, received);
    open.reset();
    if (!from.empty() && !doc.endsWithLineBreak()) open = Pane::OpenLine{std::string(from), doc.lastLine()};
}

void PrintToChannel(Station& st, int ch, std::string_view text) {
    if (ch < 1 || ch > 5) return;
    if (ch == st.panes.ActiveChannel) {
        PrintConverse(st, text);
        return;
    }
    auto& doc = st.channels.pane(ch).text;
    // As in the shown box: a bare break or prompt means nothing above a
    // typed line, and every "***" message starts a line of its own.
    if (doc.inputLength > 0 && (Trim(text).empty() || Trim(text) == "cmd:")) return;
    if (st.onHiddenPaneText) st.onHiddenPaneText(ch, text, false);
    const float size = st.display.ConverseFontSize > 0.0f ? st.display.ConverseFontSize : kDefaultFontSize;
    const TextAttributes own{st.display.ConverseTextColor, size, true};
    if (doc.empty()) doc.append("cmd:", own);
    if (doc.inputLength > 0) {
        doc.insertAboveInput(text, own);
        return;
    }
    // Text without the "***" is appended right where the document ends, so a caller that wants a
    // new line must send the break itself.
    if (text.starts_with("***") && !doc.endsWithLineBreak()) doc.append(kCrLf, own);
    doc.append(text, own);
}

void UpdateChannelConnection(Station& st, int ch) {
    if (!ChannelTable::Valid(ch)) return;
    Channel& c = st.channels[ch];
    // Copied from the link because the buttons are drawn from the pane; until this runs after a
    // change, they show the old state.
    c.pane.connected = c.link.Connected();
    c.pane.caption = c.link.Connected() ? c.link.RemoteCall() : std::string();
    RefreshChannelButtons(st);
}

void ActivateChannelCommandMode(Station& st, int ch) {
    // Sets the stored flag only; LocalCommandMode takes it over when the pane is selected.
    if (ch >= 1 && ch <= 5) st.channels.pane(ch).commandMode = true;
}

void RestoreChannelConverseMode(Station& st, int ch) {
    if (!ChannelTable::Valid(ch)) return;
    st.channels.pane(ch).commandMode = false;
    // The shown pane's mode is also held in LocalCommandMode, which would otherwise stay set until
    // the next pane switch.
    if (ch == st.panes.ActiveChannel) st.input.LocalCommandMode = false;
}

bool SaveShownPane(Station& st, const std::string& path) {
    auto& box = st.converse;
    std::string text = box.text();
    const std::string typed = box.input();
    // The typed line is cut only if it really ends the text, so printed text is not lost by
    // mistake.
    if (!typed.empty() && text.ends_with(typed)) text.resize(text.size() - typed.size());
    // Pairs go first: replacing single returns before them would turn "\r\n" into two line breaks.
    text = ReplaceAll(text, "\r\n", "\n");
    std::replace(text.begin(), text.end(), '\r', '\n');
    if (!st.io.files.write(path, text)) {
        PrintConverse(st, "\r\n*** The pane could not be saved to '" + path + "': " + st.io.files.lastError() + "\r\n");
        return false;
    }
    PrintConverse(st, "\r\n*** Pane saved to: '" + path + "'\r\n");
    return true;
}

void CmdDisconnectClick(Station& st) {
    if (PlainTextTerminal(st)) {
        // The TNC holds the link: back to its command mode, then its own disconnect.
        SendTncBreak(st);
        SerialWrite(st, ToBytes("D\r"));
        return;
    }
    // With the monitor pane shown (0) neither branch applies and the click does nothing.
    int ch = st.panes.ActiveChannel;
    if (ch == 1) {
        DisconnectTerminal(st);
    } else if (ch >= 2 && ch <= 5) {
        const Link& rec = ChannelLink(st, ch);
        // Asked before Connected, so a second click during a release prints a message instead of
        // calling DisconnectChannel again.
        if (rec.Disconnecting()) PrintConverse(st, "*** Disconnect already in progress\r\n");
        else if (rec.Connected()) DisconnectChannel(st, ch);
        else PrintConverse(st, "*** Channel not connected\r\n");
    }
}

}  // namespace harbor
