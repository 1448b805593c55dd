/*
 * Opens, closes and watches each port's socket, and turns its events into port state, button
 * captions and console lines. OpenLink only starts an attempt; the link is up once WskissConnect
 * runs. TcpLinkOpen records that the link is wanted and stays set through a drop, while attempts
 * times the opening and the retries, and active names the transport in use. TcpCheckOpeningTimeout
 * has to be run regularly, because it gives up unanswered attempts and starts the next ones.
 */
#include "station/transport/tcp_link.h"

#include <algorithm>
#include <string>

#include "ax25/link.h"
#include "station/channel/links.h"
#include "station/channel/panes.h"
#include "station/tools/beacon.h"
#include "station/console/console_output.h"
#include "station/console/keyboard.h"
#include "core/callsign.h"
#include "core/elapsed.h"
#include "station/transport/agw_port.h"
#include "station/transport/kiss_port.h"
#include "station/station.h"
#include "station/station_callsign.h"

namespace harbor {

namespace {

Button& TcpButton(Station& st) { return st.io.controls.button(ButtonId::SoundModemTnc); }
Button& SerialButton(Station& st) { return st.io.controls.button(ButtonId::SerialTnc); }

bool Agw(TncProtocol p) { return p == TncProtocol::Agw; }

// The link's name in captions and messages.
std::string Name(TncProtocol p) { return Agw(p) ? "AGW" : "TCP"; }
std::string Name(const TncPort& p) { return Name(p.tcp.Protocol); }

std::string Address(const TncPort& port, TncProtocol p) {
    return Agw(p) ? port.agw.Host + ":" + std::to_string(port.agw.Port)
                  : port.tcp.Host + ":" + std::to_string(port.tcp.Port);
}
std::string Address(const TncPort& p) { return Address(p, p.tcp.Protocol); }

PortKind TransportOf(TncProtocol p) { return Agw(p) ? PortKind::Agw : PortKind::Tcp; }

// Guards the resets of active, so that closing the socket does not wipe out a serial link on the
// same port.
bool OnTheSocket(const TncPort& p) { return p.active == PortKind::Tcp || p.active == PortKind::Agw; }

// The main window's buttons belong to port 1.
bool MainPort(const TncPort& p) { return p.number() == 1; }

// The channel buttons name the port once several are open; with one port
// there is nothing for them to follow.
void PortTagsFollow(Station& st) {
    if (st.ports.count() > 1) RefreshChannelButtons(st);
}

void ShowOpen(Station& st, TncPort& p) {
    PortTagsFollow(st);
    if (!MainPort(p)) return;
    TcpButton(st).setCaption(Name(p) + " ON");
    ShowTcpAddress(st);
    SerialButton(st).setVisible(false);
}

void ShowClosed(Station& st, TncPort& p) {
    // Cleared before ShowTcpAddress runs below, since the tool tip reads it to choose between
    // "Open" and "Close".
    p.tcp.TcpLinkOpen = false;
    p.tcp.attempts.stop();
    if (OnTheSocket(p)) p.active = PortKind::None;
    PortTagsFollow(st);
    if (!MainPort(p)) return;
    TcpButton(st).setCaption(Name(p) + " OFF");
    ShowTcpAddress(st);
    SerialButton(st).setVisible(true);
}

void CloseQuietly(TncPort& p) { p.socket.close(); }

// Starts an attempt; false (with the reason) when the socket refuses at once.
bool StartAttempt(Station& st, TncPort& p, std::string& error) {
    // When connectTo throws, started() has not been reached and no timeout is running, so the
    // caller has to record the failure itself.
    try {
        p.socket.close();
        if (Agw(p.tcp.Protocol)) p.socket.connectTo(p.agw.Host, p.agw.Port);
        else p.socket.connectTo(p.tcp.Host, p.tcp.Port);
        p.tcp.attempts.started(st.Now());
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

void CloseLink(Station& st, TncPort& p) {
    // Channel 1's link on this port is ended first; one on another port stays.
    if (MainPort(p) && SessionActive(st) && st.channels[1].port == p.number()) {
        DisconnectTerminal(st);
        // Returning here skips the socket close below, so this call leaves the port open while
        // channel 1 is still being disconnected.
        return;
    }
    // Links are ended while the socket is still open, and only then is it closed. The result keeps
    // the closing line from being printed twice.
    const bool told = EndLinksWithTransport(st, p.named(Name(p) + " disconnected"), true, p.number());
    CloseQuietly(p);
    ShowClosed(st, p);
    if (!told) PrintConverse(st, p.named("*** " + Name(p) + " disconnected\r\n"));
    SetStatus(st, "Ready");
}

void OpenLink(Station& st, TncPort& p, TncProtocol protocol) {
    ResetBeaconTimer(st);
    if (MainPort(p)) {
        st.converse.setText("");
        st.converse.moveCaretToEnd();
    }
    st.StationCallsign.clear();
    // A refusal returns before the port's protocol, address or socket has been touched.
    if (auto refused = TakeStationCallsign(st)) {
        st.io.messages.show(*refused, kAppTitle, BoxIcon::Information);
        return;
    }
    // Set before the attempt, because StartAttempt picks the host by it and Name(p) words the
    // messages from it.
    p.tcp.Protocol = protocol;
    // Port 1's address is the older keys'; the others' their set-up's.
    if (!MainPort(p)) {
        if (Agw(protocol)) {
            p.agw.Host = p.setup.host;
            p.agw.Port = p.setup.port;
        } else {
            p.tcp.Host = p.setup.host;
            p.tcp.Port = p.setup.port;
        }
    }
    std::string error;
    if (!StartAttempt(st, p, error)) {
        ShowClosed(st, p);
        st.io.messages.show(p.named(Name(p) + " connection error: " + error), kAppTitle, BoxIcon::Critical);
        return;
    }
    p.active = TransportOf(protocol);
    // Copied at opening, so a radio port changed in the settings later does not affect the link
    // that is already open.
    p.radioPortInUse = MainPort(p) ? st.tnc.radioPort : p.setup.radioPort;
    SetStatus(st, p.named("Opening " + Name(p) + "..."));
    PrintConverse(st, p.named(Agw(protocol) ? "*** Opening AGW port...\r\n" : "*** Opening TCP KISS port...\r\n"));
    if (MainPort(p)) st.io.controls.field(FieldId::PortDisplay).setText(std::to_string(p.socket.remotePort()));
    // Has to be set before ShowOpen, whose tool tip depends on it. From here on the timer step
    // watches the attempt.
    p.tcp.TcpLinkOpen = true;
    ShowOpen(st, p);
}

}  // namespace

void ShowTcpAddress(Station& st) {
    const TncPort& port = st.ports[1];
    // Open, it names the link that is up; closed, the one a click opens.
    const TncProtocol p = port.tcp.TcpLinkOpen ? port.tcp.Protocol : st.tnc.protocol;
    TcpButton(st).setToolTip(std::string(port.tcp.TcpLinkOpen ? "Close" : "Open") + " the link to the sound modem's " +
                             (Agw(p) ? "AGW" : "KISS") + " port at " + Address(port, p));
}

void CmdConnectTCPClick(Station& st) {
    TncPort& p = st.ports[1];
    // An open link is closed whatever its protocol; the protocol in the settings matters only for
    // opening.
    if (p.tcp.TcpLinkOpen) CloseLink(st, p);
    else OpenLink(st, p, st.tnc.protocol);
}

// An empty result means the request was carried out, not that the link is up: OpenLink shows its
// own errors in a message box.
std::optional<std::string> ToggleTncLink(Station& st, TncProtocol protocol, int port) {
    TncPort* found = st.ports.find(port);
    if (!found) return "There is no port " + std::to_string(port);
    TncPort& p = *found;
    if (p.tcp.TcpLinkOpen && p.tcp.Protocol != protocol)
        return Agw(p.tcp.Protocol) ? "The AGW link is open (/agw closes it)"
                                   : "The KISS TCP link is open (/tcp closes it)";
    if (p.tcp.TcpLinkOpen) CloseLink(st, p);
    else OpenLink(st, p, protocol);
    return std::nullopt;
}

// Serves the first connection and every reconnect alike. After a drop WskissClose has set active
// to None, so it is set again here, and the radio port is taken afresh from the settings.
void WskissConnect(Station& st, int port) {
    TncPort* found = st.ports.find(port);
    if (!found) return;
    TncPort& p = *found;
    p.tcp.TcpLinkOpen = true;
    p.tcp.attempts.up();
    p.active = TransportOf(p.tcp.Protocol);
    p.radioPortInUse = MainPort(p) ? st.tnc.radioPort : p.setup.radioPort;
    if (Agw(p.tcp.Protocol)) AgwLinkUp(p);
    else KissResetBuffer(p.kiss);
    ShowOpen(st, p);
    SetStatus(st, p.named(Name(p) + " connected"));
    PrintConverse(st, p.named("\r\n*** " + Name(p) + " connected\r\n"));
    PrintConverse(st, "\r\ncmd:");
}

void WskissDataArrival(Station& st, ByteView bytes, int port) {
    TncPort* found = st.ports.find(port);
    if (!found) return;
    TncPort& p = *found;
    if (Agw(p.tcp.Protocol)) {
        AgwDataArrival(st, p, bytes);
        return;
    }
    // Cut as we go: a read larger than the buffer's cap holds complete frames
    // that the cap must not throw away.
    constexpr std::size_t kPiece = 64 * 1024;
    // A read of 150,000 bytes goes through as pieces of 65,536, 65,536 and 18,928, with frames
    // taken out after each piece unless bProcessing is set.
    while (!bytes.empty()) {
        auto piece = bytes.first(std::min(kPiece, bytes.size()));
        KissAppendBytes(p.kiss, piece);
        if (!p.kiss.bProcessing) StationExtractFrames(st, p);
        bytes = bytes.subspan(piece.size());
    }
}

void WskissClose(Station& st, int port) {
    TncPort* found = st.ports.find(port);
    if (!found) return;
    TncPort& p = *found;
    // The socket closed by itself (closing on request is quiet): the modem
    // went away. While the operator wants the link, it is tried again.
    const bool wanted = p.tcp.TcpLinkOpen;
    // Cleared before the links are ended, so canSend() already answers false for this port while
    // they are being wound up.
    if (OnTheSocket(p)) p.active = PortKind::None;
    EndLinksWithTransport(st, p.named(Name(p) + " connection closed"), false, p.number());
    if (!wanted) {
        ShowClosed(st, p);
        SetStatus(st, "Ready");
        return;
    }
    // Starts the wait for the next attempt. TcpLinkOpen stays true and ShowClosed is not called,
    // so the button still reads ON and a click on it stops the retries.
    p.tcp.attempts.lost(st.Now());
    PortTagsFollow(st);
    PrintConverse(st, p.named("*** TNC link lost - reconnecting\r\n"));
    SetStatus(st, p.named("TNC link lost - reconnecting"));
}

void WskissError(Station& st, std::string_view reason, int port) {
    TncPort* found = st.ports.find(port);
    if (!found) return;
    TncPort& p = *found;
    // Only an attempt that never came up is reported here; a link that was up
    // ends through the close event.
    if (!p.tcp.attempts.opening()) return;
    CloseQuietly(p);
    if (p.tcp.attempts.reconnecting()) {
        p.tcp.attempts.failed(st.Now());   // said once already; try again later
        return;
    }
    // A first opening that fails ends here for good: ShowClosed clears the wish and the timers, so
    // nothing tries again until the operator does.
    ShowClosed(st, p);
    PrintConverse(st, p.named("*** " + Name(p) + " connection failed: " + Address(p) + ": " + std::string(reason) + "\r\n"));
    SetStatus(st, "Ready");
}

void TcpCheckOpeningTimeout(Station& st) {
    st.ports.each([&](TncPort& p) {
        if (!p.tcp.TcpLinkOpen) return;
        switch (p.tcp.attempts.due(st.Now())) {
        // WskissError acts only while an attempt is opening, which is also the only time GiveUp is
        // returned. The text repeats kTcpOpenTimeoutSeconds, so the two must be changed together.
        case TcpAttempts::Due::GiveUp: WskissError(st, "no answer within 10 seconds", p.number()); break;
        case TcpAttempts::Due::TryAgain: {
            std::string error;
            // An attempt refused at once restarts the wait. Without this, TryAgain would stay due
            // and every timer step would try again.
            if (!StartAttempt(st, p, error)) p.tcp.attempts.failed(st.Now());
            break;
        }
        case TcpAttempts::Due::Nothing: break;
        }
    });
}

// Takes the smallest time left over the ports: with 7 s left on port 1 and 3 s on port 2 it gives
// 3. It is empty when no wanted link is opening or reconnecting.
std::optional<float> TcpDeadline(const Station& st) {
    std::optional<float> due;
    st.ports.each([&](const TncPort& p) {
        if (!p.tcp.TcpLinkOpen) return;
        const auto left = p.tcp.attempts.deadline(st.Now());
        if (left && (!due || *left < *due)) due = left;
    });
    return due;
}

void ForceKissDisconnect(Station& st) {
    st.ports.each([](TncPort& p) {
        CloseQuietly(p);
        p.tcp.TcpLinkOpen = false;
        // Stopped along with the flag, so no later timer step reopens a socket closed here.
        // Captions are not refreshed and nothing is printed.
        p.tcp.attempts.stop();
        if (OnTheSocket(p)) p.active = PortKind::None;
    });
}

}  // namespace harbor
