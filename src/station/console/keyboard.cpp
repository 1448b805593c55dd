#include "station/console/keyboard.h"

#include <string>
#include <vector>

#include "ax25/address_line.h"
#include "ax25/link.h"
#include "station/console/console_output.h"
#include "station/channel/links.h"
#include "station/channel/pane_port.h"
#include "core/callsign.h"
#include "core/send_text.h"
#include "core/text.h"
#include "station/console/local_viewer.h"
#include "station/transport/serial_link.h"
#include "platform/converse_box.h"
#include "station/station.h"
#include "station/tools/unproto.h"

namespace harbor {

namespace {

constexpr std::string_view kPrompt = "\r\ncmd:";
constexpr std::size_t kHistoryLines = 100;

// A leading prompt typed or printed on the same line is not part of the command.
std::string StripPrefix(std::string_view line, std::string_view prefix) {
    if (StartsWithNoCase(line, prefix)) return Trim(line.substr(prefix.size()));
    return std::string(line);
}

bool IsDisconnectCommand(std::string_view cmd) {
    std::string u = Upper(cmd);
    return u == "B" || u == "D";
}

// What command mode knows; a connect stays one even where it is refused, so
// it never reaches the air as text.
bool IsLocalCommand(std::string_view cmd) { return IsDisconnectCommand(cmd) || StartsWithNoCase(cmd, "C "); }

bool TakesText(const Link& link) { return link.Connected() && !link.Disconnecting(); }

// Command mode on a channel whose link is up: a line that is no command was
// meant for the station (after a transfer the pane is in command mode
// without the operator asking), so it goes there as text, and the pane says
// so. False where the line is still the command interpreter's.
bool NonCommandGoesAsText(Station& st, int n, const std::string& cmd) {
    return ChannelTable::Valid(n) && !IsLocalCommand(cmd) && TakesText(ChannelLink(st, n));
}

bool SendNonCommandAsText(Station& st, int n, const std::string& line, const std::string& cmd) {
    if (!NonCommandGoesAsText(st, n, cmd)) return false;
    if (SendChannelText(st, n, line + "\r"))
        PrintConverse(st, "*** Not a local command: sent to " + ChannelLink(st, n).RemoteCall() + " as text\r\n");
    return true;
}

void TypePlainTextLine(Station& st, std::string line) {
    if (!st.ports[1].device.isOpen()) return;
    if (StartsWithNoCase(line, "CMD:")) line = line.substr(4);
    const SendBytes out = EncodeForSend(Trim(line) + "\r", st.text.send);
    if (out.refused) {
        PrintConverse(st, RefusedNotice(st, *out.refused, "not sent") + "\r\n");
        return;
    }
    SerialWrite(st, ToBytes(out.bytes));
}

// Whether a typed line, taken now, goes on the air as text: to a station,
// to the TNC in its own terminal mode, or unproto. It follows
// TakeTypedLine's roads. Commands are not text: "C ☺" is an invalid call,
// not a character the send charset lacks.
bool GoesOnAirAsText(Station& st, const std::string& line) {
    if (PlainTextTerminal(st)) return st.ports[1].device.isOpen();
    if (st.input.LocalMailboxMode) return false;
    const int n = st.panes.ActiveChannel;
    if (st.channels.pane(n).commandMode || st.input.LocalCommandMode) {
        const std::string cmd = StripPrefix(Trim(line), "CMD:");
        return !cmd.empty() && NonCommandGoesAsText(st, n, cmd);
    }
    if (n == 0 && st.unproto.FromMonitor) return !Trim(line).empty();
    if (n >= 2 && n <= 5) return TakesText(ChannelLink(st, n));
    return n == 1 && TakesText(ChannelLink(st, 1));
}

// The lines of one ENTER or paste go together or not at all. Where one that
// goes on the air holds a character the send charset cannot, nothing is
// taken: the input stays to be mended, and the pane names the character.
bool TypedLinesSendable(Station& st, const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        if (!GoesOnAirAsText(st, line)) continue;
        const SendBytes encoded = EncodeForSend(line, st.text.send);
        if (!encoded.refused) continue;
        PrintConverse(st, RefusedNotice(st, *encoded.refused, "the line stays unsent") + "\r\n");
        return false;
    }
    return true;
}

struct ConnectTo {
    AddressPath to;
    int port = 1;
};

// "[N:]CALL [VIA D1[,D2...]]" after "C " on channel n: the station, the
// path to it and the TNC port (the pane's without N), or nothing with the
// reason said.
std::optional<ConnectTo> ConnectTarget(Station& st, int n, std::string_view typed) {
    const PortPrefix prefix = SplitPortPrefix(typed);
    const int port = prefix.port.value_or(PanePort(st, n));
    if (auto refused = ConnectPortRefusal(st, port)) {
        PrintConverse(st, "*** " + *refused + "\r\n");
        return std::nullopt;
    }
    const std::string_view target = prefix.rest;
    if (FindNoCase(target, " VIA ") == std::string::npos) {
        const std::string call = Canon(target);
        if (!IsValidCallsign(call)) {
            PrintConverse(st, "*** Invalid callsign: " + call + "\r\n");
            return std::nullopt;
        }
        return ConnectTo{AddressPath{NormalCall(call), {}}, port};
    }
    AddressLine line = ParseAddressLine(target, false);
    if (!line.to) {
        PrintConverse(st, (line.problem.empty() ? "*** Use C <callsign> VIA <digipeater>" : line.problem) + "\r\n");
        return std::nullopt;
    }
    return ConnectTo{*line.to, port};
}

void HandleChannelCommand(Station& st, int n, const std::string& cmd) {
    const Link& rec = ChannelLink(st, n);
    if (IsDisconnectCommand(cmd)) {
        if (rec.Connected()) {
            DisconnectChannel(st, n);
        } else if (rec.Connecting()) {
            CancelChannel(st, n);
            PrintConverse(st, "*** Connection attempt cancelled\r\n");
        } else {
            PrintConverse(st, "*** Channel not connected\r\n");
        }
    } else if (StartsWithNoCase(cmd, "C ")) {
        if (rec.InUse()) {
            PrintConverse(st, "*** Channel already in use\r\n");
        } else if (auto target = ConnectTarget(st, n, cmd.substr(2))) {
            ConnectChannel(st, n, target->to.destination, target->to.path, target->port);
        }
    } else {
        PrintConverse(st, "*** Unknown local command: " + cmd + "\r\n");
    }
}

void PrimaryConnect(Station& st, const std::string& remote, const std::vector<std::string>& path, int port) {
    if (st.StationCallsign.empty()) {
        PrintConverse(st, "*** Set your callsign first\r\n");
    } else if (remote.empty()) {
        PrintConverse(st, "*** No remote callsign - type C <callsign>\r\n");
    } else if (SessionActive(st)) {
        PrintConverse(st, "*** Already connected\r\n");
    } else {
        // The channel's status follows its link: "Connecting to ..." once.
        ConnectChannel(st, 1, remote, path, port);
    }
}

void ConnectCommand(Station& st, const std::string& text) {
    std::string target = Trim(std::string_view(text).substr(2));
    if (ChannelLink(st, 1).Connecting()) {
        PrintConverse(st, "*** Connection attempt already in progress\r\n");
        return;
    }
    if (st.ports.openCount() == 0) {
        PrintConverse(st, "*** Open TCP or Serial first\r\n");
        return;
    }
    auto to = ConnectTarget(st, 1, target);
    if (!to) return;
    const std::string& remote = to->to.destination;
    PrintConverse(st, "\r\n*** Connecting to " + remote + OnPortText(st, to->port) + "...\r\n");
    PrimaryConnect(st, remote, to->to.path, to->port);
}

// Lines of the input: ENTER completes the last one, so "a" is one line and
// "a\r\nb\r\n" is two.
std::vector<std::string> TypedLines(std::string_view typed) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        char c = typed[i];
        if (c == '\r' || c == '\n') {
            // CR LF counts as one break. Without the skip, "a\r\nb" would give an empty line
            // between "a" and "b".
            if (c == '\r' && i + 1 < typed.size() && typed[i + 1] == '\n') ++i;
            lines.push_back(std::move(line));
            // A moved-from string has an unspecified value, so it is cleared before the next line
            // is built in it.
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    // Empty input still gives one empty line, so a bare ENTER reaches TakeTypedLine and can bring
    // up the prompt. After "a\r\n" nothing is left over and no extra line is added.
    if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
    return lines;
}

// One typed line, as ENTER gives it: text for a connected station keeps its
// spaces; commands are trimmed.
void TakeTypedLine(Station& st, const std::string& line) {
    if (PlainTextTerminal(st)) {
        TypePlainTextLine(st, line);
        return;
    }
    std::string cmd = Trim(line);

    if (st.input.LocalMailboxMode) {
        cmd = StripPrefix(StripPrefix(cmd, "COMMAND:"), "CMD:");
        st.input.LocalCommandMode = false;
        ProcessLocalMailboxCommand(st, cmd);
        if (!st.input.MailboxWaitEnter && !st.input.LocalMailboxMode) PrintConverse(st, kPrompt);
        return;
    }

    const int n = st.panes.ActiveChannel;
    auto& channelMode = st.channels.pane(n).commandMode;
    if (channelMode || st.input.LocalCommandMode) {
        cmd = StripPrefix(cmd, "CMD:");
        if (cmd.empty()) {
            PrintConverse(st, kPrompt);
            return;
        }
        st.input.LocalCommandMode = false;
        if (n >= 1 && n <= 5) channelMode = false;
        if (SendNonCommandAsText(st, n, line, cmd)) return;
        HandleLocalCommand(st, cmd);
        if (!SessionActive(st)) PrintConverse(st, kPrompt);
        return;
    }

    // Unproto from the monitor pane is the operator's explicit choice there.
    if (n == 0 && st.unproto.FromMonitor) {
        SendMonitorUnproto(st, line);
        return;
    }

    if (n >= 2 && n <= 5) {
        const Link& rec = ChannelLink(st, n);
        if (rec.Connected() && !rec.Disconnecting()) {
            SendChannelText(st, n, line + "\r");
        } else if (rec.InUse()) {
            PrintConverse(st, "*** This channel is not connected yet.\r\n");
        } else if (!cmd.empty()) {
            HandleLocalCommand(st, StripPrefix(cmd, "CMD:"));
        }
        return;
    }

    if (SessionActive(st)) {
        ProcessTerminalLine(st, line);
    } else if (cmd.empty()) {
        PrintConverse(st, kPrompt);
    } else {
        HandleLocalCommand(st, StripPrefix(cmd, "CMD:"));
        if (!SessionActive(st)) PrintConverse(st, kPrompt);
    }
}

// What the operator puts in the input is in the transmit colour while it
// goes to the connected station. Whatever the last output left set.
void ApplyTypingAttributes(Station& st) {
    auto& box = st.converse;
    const bool transmit = SessionActive(st) && !st.input.LocalMailboxMode;
    box.setSelColor(transmit ? st.display.ConverseTransmitColor : st.display.ConverseTextColor);
    box.setSelFontSize(st.display.ConverseFontSize);
    box.setSelBold(true);
}

}  // namespace

void ConverseKeyPress(Station& st, int& key) {
    auto& box = st.converse;
    ApplyTypingAttributes(st);
    if (key != kKeyEnter) return;
    key = 0;

    // Everything typed or pasted since the last ENTER, line by line; the
    // typed text stays in the box as the record of what was sent.
    const std::string typed = box.input();
    const std::vector<std::string> lines = TypedLines(typed);
    if (!TypedLinesSendable(st, lines)) return;
    box.markInputStart();
    st.input.EchoLineBreak = true;
    Pane& pane = st.channels.pane(st.panes.ActiveChannel);
    for (const auto& line : lines) {
        if (!line.empty()) {
            pane.history.push_back(line);
            if (pane.history.size() > kHistoryLines) pane.history.pop_front();
        }
        pane.historyAt = pane.history.size();
        pane.draft.clear();
        TakeTypedLine(st, line);
    }
    if (st.input.EchoLineBreak && !box.endsWithLineBreak()) PrintConverse(st, kCrLf);
    st.input.EchoLineBreak = false;
}

void ConverseInputEdited(Station& st, std::string_view input) { st.converse.typed(input); }

void ConverseBeforePaste(Station& st) { ApplyTypingAttributes(st); }

void ConverseInputChanged(Station& st) {
    // A paste that ends in a line break sends the lines it completes; the
    // rest waits for ENTER.
    auto& box = st.converse;
    const std::string typed = box.input();
    const auto last = typed.find_last_of("\r\n");
    if (last == std::string::npos) return;
    int key = kKeyEnter;
    if (last + 1 == typed.size()) {
        ConverseKeyPress(st, key);
        return;
    }
    const std::vector<std::string> lines = TypedLines(typed.substr(0, last + 1));
    if (!TypedLinesSendable(st, lines)) return;
    // Complete lines go now; the unfinished tail stays as input.
    box.markInputStart(typed.size() - (last + 1));
    for (const auto& line : lines) TakeTypedLine(st, line);
}

void ConverseKeyDown(Station& st, int& key, int shift) {
    if (key == kKeyUp || key == kKeyDown) {
        Pane& pane = st.channels.pane(st.panes.ActiveChannel);
        auto& history = pane.history;
        auto& at = pane.historyAt;
        const bool up = key == kKeyUp;
        // Swallowed even when there is nowhere to go, so the arrow keys do not also act in the
        // box.
        key = 0;
        if (at > history.size()) at = history.size();
        if (up ? at == 0 : at >= history.size()) return;
        // The unfinished line is saved on leaving the end of the history. With "a" and "b" kept
        // and "x" typed, Up shows "b", Up again "a", and two Downs bring back "b" and then "x".
        if (at == history.size()) pane.draft = st.converse.input();
        at = up ? at - 1 : at + 1;
        ApplyTypingAttributes(st);
        st.converse.replaceInput(at < history.size() ? history[at] : pane.draft);
        return;
    }
    if ((shift & kShiftCtrl) == 0 || key != kKeyC) return;
    key = 0;
    // The TNC keeps its own command mode; its prompt answers.
    if (PlainTextTerminal(st)) {
        SendTncBreak(st);
        return;
    }
    // The station-wide flag makes the next line a command whichever pane is active by then; the
    // pane's own flag is set only for channels 1 to 5.
    st.input.LocalCommandMode = true;
    int n = st.panes.ActiveChannel;
    if (n >= 1 && n <= 5) st.channels.pane(n).commandMode = true;
    PrintConverse(st, kPrompt);
}

void HandleLocalCommand(Station& st, std::string_view command) {
    std::string cmd = Trim(command);
    if (cmd.empty()) return;
    int n = st.panes.ActiveChannel;
    if (n >= 2 && n <= 5) {
        HandleChannelCommand(st, n, cmd);
        return;
    }
    if (IsDisconnectCommand(cmd)) {
        if (ChannelLink(st, 1).InUse()) DisconnectTerminal(st);
        else PrintConverse(st, "*** Not connected\r\n");
    } else if (SessionActive(st)) {
        // Over a live session only the disconnect commands are accepted here; "C <callsign>" is
        // refused too, as channel 1 is taken.
        PrintConverse(st, "*** Unknown local command: " + cmd + "\r\n");
    } else {
        ProcessTerminalLine(st, cmd);
    }
}

void ProcessTerminalLine(Station& st, std::string_view line) {
    std::string text = Trim(line);
    const Link& p = ChannelLink(st, 1);
    if (st.input.LocalMailboxMode) {
        ProcessLocalMailboxCommand(st, text);
        return;
    }
    // This test comes before the command tests, so "D" typed to a connected station is sent as
    // text. To disconnect, the operator enters command mode first.
    if (p.Connected()) {
        if (st.panes.ActiveChannel != 1) {
            PrintConverse(st, "*** This channel is not connected yet.\r\n");
        } else if (p.Disconnecting()) {
            PrintConverse(st, "*** Disconnect in progress\r\n");
        } else {
            SendChannelText(st, 1, std::string(line) + "\r");
        }
        return;
    }
    if (text.empty()) return;
    if (IsDisconnectCommand(text)) {
        DisconnectTerminal(st);
    } else if (!StartsWithNoCase(text, "C ")) {
        PrintConverse(st, "\r\n*** Not connected - type C <callsign> to connect\r\n");
    } else {
        ConnectCommand(st, text);
    }
}

void DisconnectTerminal(Station& st) {
    const Link& p = ChannelLink(st, 1);
    if (p.Connected()) {
        if (p.Disconnecting()) PrintConverse(st, "*** Disconnect already in progress\r\n");
        else DisconnectChannel(st, 1);
    } else if (p.Connecting()) {
        CancelChannel(st, 1);
        PrintConverse(st, "*** Connect attempt cancelled\r\n");
        PrintConverse(st, kPrompt);
    } else {
        SetStatus(st, "Ready");
        PrintConverse(st, "*** Not connected\r\n");
    }
}

void ResetLocalCommandMode(Station& st) { st.input.LocalCommandMode = false; }

// Makes the next typed line a command, as Ctrl+C does, but prints no prompt and leaves the panes'
// own flags alone.
void ReturnToCommandModeAfterYapp(Station& st) { st.input.LocalCommandMode = true; }

}  // namespace harbor
