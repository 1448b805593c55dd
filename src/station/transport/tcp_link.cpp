/*
 * Manages the TCP socket to the sound modem, which carries either KISS or AGW. A click or command
 * starts an attempt through OpenLink; the socket's events then arrive as WskissConnect,
 * WskissDataArrival, WskissClose and WskissError. TcpLinkOpen means the operator wants the link,
 * even before it is up; Opening marks an attempt in progress, and Reconnecting marks a lost link
 * being retried. TcpCheckOpeningTimeout drives the timeout and the retries, and TcpDeadline tells
 * when it is next due.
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
// Uses the protocol of the link itself, not the one in the settings, which may change while the
// link is open.
std::string Name(const Station& st) { return Name(st.tcp.Protocol); }

std::string Address(const Station& st, TncProtocol p) {
    return Agw(p) ? st.agw.Host + ":" + std::to_string(st.agw.Port) : st.tcp.Host + ":" + std::to_string(st.tcp.Port);
}
std::string Address(const Station& st) { return Address(st, st.tcp.Protocol); }

PortKind TransportOf(TncProtocol p) { return Agw(p) ? PortKind::Agw : PortKind::Tcp; }

// KISS and AGW share one socket, so the closing code tests for both and leaves a serial transport
// alone.
bool OnTheSocket(const Station& st) {
    return st.ActiveTransport == PortKind::Tcp || st.ActiveTransport == PortKind::Agw;
}

void ShowOpen(Station& st) {
    TcpButton(st).setCaption(Name(st) + " ON");
    ShowTcpAddress(st);
    SerialButton(st).setVisible(false);
}

// Clearing Reconnecting together with TcpLinkOpen is what stops the timer from trying again. The
// caption comes from the protocol last used, while the tooltip, refreshed after TcpLinkOpen is
// cleared, names the one the next click opens.
void ShowClosed(Station& st) {
    st.tcp.TcpLinkOpen = false;
    st.tcp.Opening = false;
    st.tcp.Reconnecting = false;
    if (OnTheSocket(st)) st.ActiveTransport = PortKind::None;
    TcpButton(st).setCaption(Name(st) + " OFF");
    ShowTcpAddress(st);
    SerialButton(st).setVisible(true);
}

void CloseQuietly(Station& st) { st.io.tcp.close(); }

// Starts an attempt; false (with the reason) when the socket refuses at once.
bool StartAttempt(Station& st, std::string& error) {
    // A true result means only that the attempt has begun: WskissConnect reports success, and
    // WskissError a failure or timeout. The old socket is closed first, so first attempts and
    // retries start alike.
    try {
        st.io.tcp.close();
        if (Agw(st.tcp.Protocol)) st.io.tcp.connectTo(st.agw.Host, st.agw.Port);
        else st.io.tcp.connectTo(st.tcp.Host, st.tcp.Port);
        st.tcp.Opening = true;
        st.tcp.OpeningSince = st.Now();
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

void CloseLink(Station& st) {
    // An active session is ended first and the socket stays open; closing the link then takes
    // another call.
    if (SessionActive(st)) {
        DisconnectTerminal(st);
        return;
    }
    const bool told = EndLinksWithTransport(st, Name(st) + " disconnected", true);
    CloseQuietly(st);
    ShowClosed(st);
    if (!told) PrintConverse(st, "*** " + Name(st) + " disconnected\r\n");
    SetStatus(st, "Ready");
}

void OpenLink(Station& st, TncProtocol protocol) {
    ResetBeaconTimer(st);
    st.converse.setText("");
    st.converse.moveCaretToEnd();
    st.StationCallsign.clear();
    if (auto refused = TakeStationCallsign(st)) {
        st.io.messages.show(*refused, kAppTitle, BoxIcon::Information);
        return;
    }
    // Set before the attempt because StartAttempt, ShowClosed and the messages read the protocol
    // from here.
    st.tcp.Protocol = protocol;
    std::string error;
    if (!StartAttempt(st, error)) {
        ShowClosed(st);
        st.io.messages.show(Name(st) + " connection error: " + error, kAppTitle, BoxIcon::Critical);
        return;
    }
    // The transport is named before the socket is connected. Nothing goes out early, because the
    // KISS and AGW senders also check that the socket is connected.
    st.ActiveTransport = TransportOf(protocol);
    st.RadioPortInUse = st.tnc.radioPort;
    SetStatus(st, "Opening " + Name(st) + "...");
    PrintConverse(st, Agw(protocol) ? "*** Opening AGW port...\r\n" : "*** Opening TCP KISS port...\r\n");
    st.io.controls.field(FieldId::PortDisplay).setText(std::to_string(st.io.tcp.remotePort()));
    st.tcp.TcpLinkOpen = true;
    ShowOpen(st);
}

}  // namespace

void ShowTcpAddress(Station& st) {
    // Open, it names the link that is up; closed, the one a click opens.
    const TncProtocol p = st.tcp.TcpLinkOpen ? st.tcp.Protocol : st.tnc.protocol;
    TcpButton(st).setToolTip(std::string(st.tcp.TcpLinkOpen ? "Close" : "Open") + " the link to the sound modem's " +
                             (Agw(p) ? "AGW" : "KISS") + " port at " + Address(st, p));
}

void CmdConnectTCPClick(Station& st) {
    if (st.tcp.TcpLinkOpen) CloseLink(st);
    else OpenLink(st, st.tnc.protocol);
}

// Returns a reason only when the other protocol holds the socket. No value means the toggle was
// carried out, not that the link came up, since OpenLink shows its own errors.
std::optional<std::string> ToggleTncLink(Station& st, TncProtocol protocol) {
    if (st.tcp.TcpLinkOpen && st.tcp.Protocol != protocol)
        return Agw(st.tcp.Protocol) ? "The AGW link is open (/agw closes it)"
                                    : "The KISS TCP link is open (/tcp closes it)";
    if (st.tcp.TcpLinkOpen) CloseLink(st);
    else OpenLink(st, protocol);
    return std::nullopt;
}

// Runs for first connections and for reconnections. WskissClose has cleared the transport by the
// time of a reconnection, so it is set again here, and the radio port is read afresh from the
// settings.
void WskissConnect(Station& st) {
    st.tcp.TcpLinkOpen = true;
    st.tcp.Opening = false;
    st.tcp.Reconnecting = false;
    st.ActiveTransport = TransportOf(st.tcp.Protocol);
    st.RadioPortInUse = st.tnc.radioPort;
    // Either way the receive state starts empty, so half a frame from the old connection cannot be
    // joined to the new bytes.
    if (Agw(st.tcp.Protocol)) AgwLinkUp(st);
    else KissResetBuffer(st.kiss);
    ShowOpen(st);
    SetStatus(st, Name(st) + " connected");
    PrintConverse(st, "\r\n*** " + Name(st) + " connected\r\n");
    PrintConverse(st, "\r\ncmd:");
}

void WskissDataArrival(Station& st, ByteView bytes) {
    if (Agw(st.tcp.Protocol)) {
        AgwDataArrival(st, bytes);
        return;
    }
    // Cut as we go: a read larger than the buffer's cap holds complete frames
    // that the cap must not throw away.
    constexpr std::size_t kPiece = 64 * 1024;
    // A read of 150,000 bytes is handled as 65,536, 65,536 and 18,928. If a cutting pass is
    // already running, the pieces are only appended.
    while (!bytes.empty()) {
        auto piece = bytes.first(std::min(kPiece, bytes.size()));
        KissAppendBytes(st.kiss, piece);
        if (!st.kiss.bProcessing) StationExtractFrames(st);
        bytes = bytes.subspan(piece.size());
    }
}

void WskissClose(Station& st) {
    // The socket closed by itself (closing on request is quiet): the modem
    // went away. While the operator wants the link, it is tried again.
    const bool wanted = st.tcp.TcpLinkOpen;
    st.tcp.Opening = false;
    // Cleared before the links are ended, so a frame passed to SendAx25 during that step is
    // dropped instead of being written to a dead socket.
    if (OnTheSocket(st)) st.ActiveTransport = PortKind::None;
    EndLinksWithTransport(st, Name(st) + " connection closed", false);
    if (!wanted) {
        ShowClosed(st);
        SetStatus(st, "Ready");
        return;
    }
    // TcpLinkOpen stays true, so the button still closes the link and a click ends the retries.
    // The first retry comes kTcpRetrySeconds from now.
    st.tcp.Reconnecting = true;
    st.tcp.RetrySince = st.Now();
    PrintConverse(st, "*** TNC link lost - reconnecting\r\n");
    SetStatus(st, "TNC link lost - reconnecting");
}

void WskissError(Station& st, std::string_view reason) {
    // Only an attempt that never came up is reported here; a link that was up
    // ends through the close event.
    if (!st.tcp.Opening) return;
    CloseQuietly(st);
    st.tcp.Opening = false;
    if (st.tcp.Reconnecting) {
        st.tcp.RetrySince = st.Now();   // said once already; try again later
        return;
    }
    // A first attempt that fails is given up and reported with its address, and the operator must
    // click again. Only a link that was up before is retried.
    ShowClosed(st);
    PrintConverse(st, "*** " + Name(st) + " connection failed: " + Address(st) + ": " + std::string(reason) + "\r\n");
    SetStatus(st, "Ready");
}

void TcpCheckOpeningTimeout(Station& st) {
    // A timeout takes the same path as a socket error. For a reconnection that restarts the retry
    // wait, so the pause is counted from the timeout and not from the start of the attempt.
    if (st.tcp.Opening && st.tcp.TcpLinkOpen &&
        ElapsedSeconds(st.tcp.OpeningSince, st.Now()) >= kTcpOpenTimeoutSeconds)
        WskissError(st, "no answer within 10 seconds");
    if (st.tcp.Reconnecting && !st.tcp.Opening && ElapsedSeconds(st.tcp.RetrySince, st.Now()) >= kTcpRetrySeconds) {
        std::string error;
        // An attempt refused at once only restarts the wait. The reason is not shown, as the loss
        // has already been announced.
        if (!StartAttempt(st, error)) st.tcp.RetrySince = st.Now();
    }
}

std::optional<float> TcpDeadline(const Station& st) {
    std::optional<float> due;
    auto consider = [&](float since, float after) {
        const float left = std::max(0.0f, after - ElapsedSeconds(since, st.Now()));
        if (!due || left < *due) due = left;
    };
    // These conditions mirror those in TcpCheckOpeningTimeout and must change with them, or the
    // timer would wake too late or for nothing. One needs Opening set and the other clear, so at
    // most one applies.
    if (st.tcp.Opening && st.tcp.TcpLinkOpen) consider(st.tcp.OpeningSince, kTcpOpenTimeoutSeconds);
    if (st.tcp.Reconnecting && !st.tcp.Opening) consider(st.tcp.RetrySince, kTcpRetrySeconds);
    return due;
}

// Drops the link without touching buttons, messages or AX.25 links. Clearing Reconnecting matters
// here, because the timer would otherwise open the socket again.
void ForceKissDisconnect(Station& st) {
    CloseQuietly(st);
    st.tcp.TcpLinkOpen = false;
    st.tcp.Opening = false;
    st.tcp.Reconnecting = false;
    if (OnTheSocket(st)) st.ActiveTransport = PortKind::None;
}

}  // namespace harbor
