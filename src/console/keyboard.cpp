/*
 * Turns what is typed in the converse box into local commands, mailbox input or text for a link.
 * On Enter, ConverseKeyPress reads the last line and tries plain serial, the local mailbox,
 * command mode, channels 2..5 and the primary session, in that order. HandleLocalCommand routes a
 * command by the shown pane, and ProcessTerminalLine either queues text for the primary link or
 * reads a connect or disconnect command. Ctrl+C marks the next line as a command, which is how a
 * connected operator gives one instead of sending text.
 */
#include "console/keyboard.h"

#include <string>

#include "ax25/primary_data.h"
#include "ax25/primary_link.h"
#include "channels/channel_link.h"
#include "console/console_output.h"
#include "core/text.h"
#include "mailbox/local_viewer.h"
#include "platform/converse_box.h"
#include "station/station.h"

namespace harbor {

namespace {

constexpr std::string_view kPrompt = "\r\ncmd:";

std::string WithoutCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') out.push_back(c);
    return out;
}

// A leading prompt typed or printed on the same line is not part of the command.
std::string StripPrefix(std::string_view line, std::string_view prefix) {
    // Only a match is trimmed again: "cmd: d" becomes "d", while other text comes back unchanged.
    if (StartsWithNoCase(line, prefix)) return Trim(line.substr(prefix.size()));
    return std::string(line);
}

// Matches the single letter alone, in either case, so "Bye" is not a disconnect. The text must
// already be trimmed.
bool IsDisconnectCommand(std::string_view cmd) {
    std::string u = Upper(cmd);
    return u == "B" || u == "D";
}

void TypePlainTextLine(Station& st) {
    if (!st.io.serial.isOpen()) return;
    std::string line = st.io.converse.lastLine();
    if (StartsWithNoCase(line, "CMD:")) line = line.substr(4);
    // The line goes to the port as plain bytes ending in CR. An empty line still sends the CR.
    std::string out = Trim(WithoutCrLf(line)) + "\r";
    st.io.serial.write(ToBytes(out));
    PrintConverse(st, kCrLf);
}

// Expects `n` in 2..5 and a trimmed, non-empty command, as HandleLocalCommand passes them.
void HandleChannelCommand(Station& st, int n, const std::string& cmd) {
    auto& rec = st.channels[n];
    if (IsDisconnectCommand(cmd)) {
        if (rec.Connected) {
            ChannelDisconnect(st, n);
        } else if (rec.Connecting) {
            // An attempt is dropped by clearing the flag alone; ChannelDisconnect is called only
            // for a link that is up.
            rec.Connecting = false;
            PrintConverse(st, "*** Connection attempt cancelled\r\n");
        } else {
            PrintConverse(st, "*** Channel not connected\r\n");
        }
    } else if (StartsWithNoCase(cmd, "C ")) {
        if (!rec.Connected && !rec.Connecting && !rec.Disconnecting) {
            // The calls go into the record first, since ChannelConnect is given only the station
            // and the channel number.
            rec.RemoteCall = Canon(cmd.substr(2));
            rec.LocalCall = st.StationCallsign;
            ChannelConnect(st, n);
        } else {
            PrintConverse(st, "*** Channel already in use\r\n");
        }
    } else {
        PrintConverse(st, "*** Unknown local command: " + cmd + "\r\n");
    }
}

// The text must start with "C ", which the caller has checked; the two characters are skipped
// here.
void ConnectCommand(Station& st, const std::string& text) {
    auto& p = st.primary;
    std::string target = Trim(std::string_view(text).substr(2));
    if (p.ConnectPending) {
        PrintConverse(st, "*** Connection attempt already in progress\r\n");
        return;
    }
    if (st.ActiveTransport.empty()) {
        PrintConverse(st, "*** Open TCP or Serial first\r\n");
        return;
    }
    // Cleared for each new attempt, so a direct connect does not inherit the digipeater of the one
    // before.
    st.input.ViaEnabled = false;
    st.input.ViaCallsign.clear();
    std::string call = target;
    auto via = FindNoCase(target, " VIA ");
    if (via != std::string::npos) {
        // The 5 is the length of " VIA ". In "n0call via digi-1" the match is at 6, so the
        // digipeater starts at 11 and the call is the first six characters.
        std::string digi = Canon(std::string_view(target).substr(via + 5));
        call = Canon(std::string_view(target).substr(0, via));
        // A space inside the digipeater means more than one was given. The command is then refused
        // with ViaEnabled still false and RemoteCallsign untouched.
        if (call.empty() || digi.empty() || digi.find(' ') != std::string::npos) {
            PrintConverse(st, "*** Use C <callsign> VIA <digipeater>\r\n");
            return;
        }
        st.input.ViaCallsign = digi;
        st.input.ViaEnabled = true;
    }
    p.RemoteCallsign = Upper(Trim(call));
    PrintConverse(st, "\r\n*** Connecting to " + p.RemoteCallsign + "...\r\n");
    PrimaryConnect(st);
}

}  // namespace

void ConverseKeyPress(Station& st, int& key) {
    auto& box = st.io.converse;
    // Recomputed at each key press: the transmit colour marks typing during a primary session,
    // except while the local mailbox takes the input.
    const bool transmit = st.primary.SessionActive && !st.input.LocalMailboxMode;
    box.setSelColor(transmit ? st.display.ConverseTransmitColor : st.display.ConverseTextColor);
    box.setSelFontSize(st.display.ConverseFontSize);
    box.setSelBold(true);
    if (key != kKeyEnter) return;
    // Zeroing the caller's key marks Enter as consumed.
    key = 0;

    // Comes before the other modes, so with a plain serial terminal even mailbox and command lines
    // go straight to the port.
    if (st.ActiveTransport == "SERIAL" && Upper(st.input.SerialMode) == "NORMAL") {
        TypePlainTextLine(st);
        return;
    }
    std::string cmd = Trim(WithoutCrLf(box.lastLine()));

    if (st.input.LocalMailboxMode) {
        cmd = StripPrefix(StripPrefix(cmd, "COMMAND:"), "CMD:");
        st.input.LocalCommandMode = false;
        ProcessLocalMailboxCommand(st, cmd);
        // Read after the command has run, because it may have left the mailbox; the prompt returns
        // only then.
        if (!st.input.MailboxWaitEnter && !st.input.LocalMailboxMode) PrintConverse(st, kPrompt);
        return;
    }

    const int n = st.panes.ActiveChannel;
    auto& channelMode = st.panes.ChannelCommandMode[static_cast<std::size_t>(n)];
    if (channelMode || st.input.LocalCommandMode) {
        cmd = StripPrefix(cmd, "CMD:");
        // An empty line leaves command mode on, so the next line is still taken as a command.
        if (cmd.empty()) {
            PrintConverse(st, kPrompt);
            return;
        }
        // Both flags drop before the command runs, so a mode it turns on itself is not undone
        // here. One Ctrl+C thus covers one command.
        st.input.LocalCommandMode = false;
        if (n >= 1 && n <= 5) channelMode = false;
        HandleLocalCommand(st, cmd);
        if (!st.primary.SessionActive) PrintConverse(st, kPrompt);
        return;
    }

    if (st.primary.SessionActive) cmd = StripPrefix(cmd, "CMD:");
    // These panes return from this block in every case, so their lines never reach the primary
    // session below.
    if (n >= 2 && n <= 5) {
        cmd = StripPrefix(cmd, "CMD:");
        const auto& rec = st.channels[n];
        if (rec.Connected) {
            ChannelSendText(st, n, cmd + "\r");
            PrintConverse(st, kCrLf);
        } else if (rec.Connecting || rec.Disconnecting || cmd.empty()) {
            // Dropped: the channel is busy, or there is nothing to do.
        } else {
            HandleLocalCommand(st, cmd);
        }
        return;
    }

    // In a session a blank line counts too: with pane 1 shown, ProcessTerminalLine queues it as a
    // lone CR.
    if (st.primary.SessionActive) {
        ProcessTerminalLine(st, cmd);
        PrintConverse(st, kCrLf);
    } else if (cmd.empty()) {
        PrintConverse(st, kCrLf);
    } else {
        HandleLocalCommand(st, StripPrefix(cmd, "CMD:"));
        if (!st.primary.SessionActive) PrintConverse(st, kPrompt);
    }
}

void ConverseKeyDown(Station& st, int& key, int shift) {
    if ((shift & kShiftCtrl) == 0 || key != kKeyC) return;
    key = 0;
    // The monitor pane has only this shared flag; channels 1..5 also get their own, and
    // ConverseKeyPress accepts either.
    st.input.LocalCommandMode = true;
    int n = st.panes.ActiveChannel;
    if (n >= 1 && n <= 5) st.panes.ChannelCommandMode[static_cast<std::size_t>(n)] = true;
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
    auto& p = st.primary;
    if (IsDisconnectCommand(cmd)) {
        // A pending attempt counts as well, so B or D can cancel a connect before the session
        // exists.
        if (p.SessionActive || p.ConnectPending || p.DisconnectPending) DisconnectTerminal(st);
        else PrintConverse(st, "*** Not connected\r\n");
    } else if (p.SessionActive) {
        // While the primary session is up, B and D are the only local commands; connecting
        // elsewhere needs the session ended first.
        PrintConverse(st, "*** Unknown local command: " + cmd + "\r\n");
    } else {
        ProcessTerminalLine(st, cmd);
    }
}

void ProcessTerminalLine(Station& st, std::string_view line) {
    std::string text = Trim(line);
    auto& p = st.primary;
    if (st.input.LocalMailboxMode) {
        ProcessLocalMailboxCommand(st, text);
        return;
    }
    if (p.SessionActive) {
        // The primary link takes text from pane 1 alone; a line typed in the monitor pane is
        // refused, not sent.
        if (st.panes.ActiveChannel != 1) {
            PrintConverse(st, "*** This channel is not connected yet.\r\n");
        } else if (p.DisconnectPending) {
            PrintConverse(st, "*** Disconnect in progress\r\n");
        } else {
            PrimaryQueueText(st, text + "\r");
            PrimaryFlushQueue(st);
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

// An active session is asked to end with a DISC, and only if none is pending. An unanswered
// connect is cancelled locally, without a DISC. With neither, the primary state is reset in full.
void DisconnectTerminal(Station& st) {
    auto& p = st.primary;
    if (p.SessionActive) {
        if (p.DisconnectPending) PrintConverse(st, "*** Disconnect already in progress\r\n");
        else PrimarySendDisc(st);
    } else if (p.ConnectPending) {
        p.ConnectPending = false;
        p.PrimaryConnectTries = 0;
        p.RemoteCallsign.clear();
        SetStatus(st, "Ready");
        PrintConverse(st, "*** Connect attempt cancelled\r\n");
        PrintConverse(st, kPrompt);
    } else {
        PrimaryReset(st);
        SetStatus(st, "Ready");
        PrintConverse(st, "*** Not connected\r\n");
    }
}

void ResetLocalCommandMode(Station& st) { st.input.LocalCommandMode = false; }

// The next line typed is then read as a local command even if the session is still up.
void ReturnToCommandModeAfterYapp(Station& st) { st.input.LocalCommandMode = true; }

}  // namespace harbor
