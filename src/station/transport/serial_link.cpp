#include "station/transport/serial_link.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "ax25/link.h"
#include "core/callsign.h"
#include "core/elapsed.h"
#include "station/tools/beacon.h"
#include "station/console/console_output.h"
#include "station/console/keyboard.h"
#include "station/channel/links.h"
#include "station/channel/panes.h"
#include "setup/settings_files.h"
#include "station/station.h"
#include "station/station_callsign.h"

namespace harbor {

namespace {

Button& SerialButton(Station& st) { return st.io.controls.button(ButtonId::SerialTnc); }
Button& TcpButton(Station& st) { return st.io.controls.button(ButtonId::SoundModemTnc); }

void Box(Station& st, std::string_view text, BoxIcon icon) {
    st.io.messages.show(text, kAppTitle, icon);
}

void CloseQuietly(Station& st) {
    if (st.io.serial.isOpen()) st.io.serial.close();
}

void ShowClosed(Station& st) {
    st.serial.SerialLinkOpen = false;
    if (st.ActiveTransport == PortKind::Serial) st.ActiveTransport = PortKind::None;
    SerialButton(st).setCaption("Serial OFF");
    TcpButton(st).setVisible(true);
}


void TakeWaiting(Station& st) {
    Bytes bytes = st.io.serial.read();
    if (bytes.empty()) return;
    if (NormalMode(st)) ShowPlainText(st, bytes);
    else KissAppendBytes(st.kiss, bytes);
}

// The cut character a plain-text TNC left, shown by itself: its read ended
// long enough ago, or the port is closing.
void ShowHeldPlainText(Station& st) {
    if (st.serial.plainText.holding()) PrintTncText(st, st.serial.plainText.flush(st.text.fallback));
}

void SayWriteProblem(Station& st, const std::string& text) {
    if (st.serial.WriteProblemShown) return;
    st.serial.WriteProblemShown = true;
    PrintConverse(st, "\r\n*** " + text + "\r\n");
}

}  // namespace

bool NormalMode(const Station& st) { return Upper(st.serial.SerialMode) == "NORMAL"; }

bool PlainTextTerminal(const Station& st) { return st.ActiveTransport == PortKind::Serial && NormalMode(st); }

void SendTncBreak(Station& st) {
    if (st.io.serial.isOpen()) SerialWrite(st, Bytes{0x03});
}

void CmdConnectSerialClick(Station& st) {
    if (st.serial.SerialLinkOpen) {
        if (SessionActive(st)) {
            DisconnectTerminal(st);
            return;
        }
        ShowHeldPlainText(st);
        const bool told = EndLinksWithTransport(st, "Serial port closed", true);
        CloseQuietly(st);
        ShowClosed(st);
        SetStatus(st, "Ready");
        if (!told) PrintConverse(st, "*** Serial port closed\r\n");
        return;
    }

    ResetBeaconTimer(st);
    st.converse.setText("");
    st.converse.moveCaretToEnd();
    st.StationCallsign.clear();
    if (auto refused = TakeStationCallsign(st)) {
        Box(st, *refused, BoxIcon::Information);
        return;
    }

    SettingsFiles files(st.io.files, st.ProgramFolder);
    const auto line = files.readLine(kPortFile);
    if (!line) {
        Box(st, "PortNumber.txt not found at:\r\n" + files.path(kPortFile), BoxIcon::Critical);
        return;
    }
    const std::string port = Trim(*line);
    if (port.empty()) {
        Box(st, "No COM port has been selected.", BoxIcon::Warning);
        return;
    }
    st.io.controls.field(FieldId::PortDisplay).setText(port);
    const auto name = ParsePortLine(port);
    if (!name) {
        Box(st, "Invalid COM port: " + port, BoxIcon::Critical);
        return;
    }
    ConnectSerial(st, *name);
    if (st.io.serial.isOpen() && st.ActiveTransport == PortKind::Serial) {
        st.serial.SerialLinkOpen = true;
        SerialButton(st).setCaption("Serial ON");
        TcpButton(st).setVisible(false);
    }
}

bool IsRealComPort(Station& st, const SerialPortName& port) {
    if (const auto* com = std::get_if<ComPort>(&port)) st.io.serial.setPortNumber(com->number);
    else if (const auto* device = std::get_if<DevicePath>(&port)) st.io.serial.setDevice(device->path);
    else return false;
    return st.io.serial.isAvailable();
}

void ConnectSerial(Station& st, const SerialPortName& port) {
    const auto* com = std::get_if<ComPort>(&port);
    if (com && com->number <= 0) {
        Box(st, "Invalid COM port number.", BoxIcon::Critical);
        return;
    }
    const std::string name = PortDisplayName(port);
    if (!IsRealComPort(st, port)) {
        Box(st, name + " is not available.\r\nTNC may be powered off or disconnected.", BoxIcon::Critical);
        return;
    }
    SettingsFiles files(st.io.files, st.ProgramFolder);
    const auto baudLine = files.readLine(kBaudFile);
    if (!baudLine) {
        Box(st, "BaudNumber.txt not found at:\r\n" + files.path(kBaudFile) + "\r\n\r\nPlease select a baud rate first.",
            BoxIcon::Critical);
        return;
    }
    const std::string rate = Trim(*baudLine);
    if (rate.empty()) {
        Box(st, "No baud rate has been selected.\r\nPlease select a baud rate first.", BoxIcon::Warning);
        return;
    }

    auto& port_ = st.io.serial;
    try {
        if (port_.isOpen()) port_.close();
        if (com) port_.setPortNumber(com->number);
        else port_.setDevice(std::get<DevicePath>(port).path);
        port_.setSettings(rate + ",N,8,1");

        std::string handshake = "RTS/CTS";
        if (auto line = files.readLine(kHandshakeFile)) {
            auto reader = st.io.files.openRead(files.path(kHandshakeFile));
            if (reader && reader->size() > 0) handshake = *line;
        }
        const auto flow = FlowControlFor(handshake);
        if (!flow) {
            Box(st, "Unknown handshake setting: " + handshake, BoxIcon::Warning);
            return;
        }
        port_.setHandshaking(flow->handshake);
        port_.setRtsEnable(flow->rts);
        port_.setDtrEnable(flow->dtr);
        port_.setReceiveThreshold(1);
        port_.clearBuffers();
        if (auto error = port_.open()) throw std::runtime_error(*error);

        st.ActiveTransport = PortKind::Serial;
        st.RadioPortInUse = st.tnc.radioPort;
        st.serial.SerialMode = ReadSerialMode(files);
        if (!NormalMode(st)) KissResetBuffer(st.kiss);
        st.serial.plainText = {};
        st.serial.WriteProblemShown = false;
        st.serial.LastPending = 0;
        const std::string shown = name + " @ " + rate;
        st.io.controls.field(FieldId::PortDisplay).setText(shown);
        SetStatus(st, "Serial " + shown + " Open");
        PrintConverse(st, "*** Serial " + shown + " open\r\n");
        PrintConverse(st, "\r\ncmd:");
    } catch (const std::exception& e) {
        Box(st, "Serial connect error: " + std::string(e.what()), BoxIcon::Critical);
        CloseQuietly(st);
        if (st.ActiveTransport == PortKind::Serial) st.ActiveTransport = PortKind::None;
        st.serial.SerialLinkOpen = false;
    }
}

void SerialReceiveEvent(Station& st) {
    if (st.serial.setup.Running || !st.io.serial.isOpen() || st.io.serial.inBufferCount() < 1) return;
    TakeWaiting(st);
}

void SerialPoll(Station& st) {
    if (st.ActiveTransport != PortKind::Serial || !st.io.serial.isOpen()) return;
    if (st.io.serial.inBufferCount() >= 1) TakeWaiting(st);
    if (st.serial.plainText.due(st.Now())) ShowHeldPlainText(st);

    // Bytes that stop moving out (flow control held, a device that takes
    // nothing) are said once.
    auto& s = st.serial;
    const std::size_t pending = st.io.serial.bytesToWrite();
    if (pending == 0) {
        s.LastPending = 0;
        return;
    }
    if (s.LastPending == 0 || pending < s.LastPending) s.PendingSince = st.Now();
    s.LastPending = pending;
    if (ElapsedSeconds(s.PendingSince, st.Now()) >= kSerialStallSeconds)
        SayWriteProblem(st, "Serial write not completed: " + std::to_string(pending) +
                                " bytes are waiting to go out to the TNC");
}

std::optional<float> SerialDeadline(const Station& st) {
    if (st.ActiveTransport != PortKind::Serial || !st.io.serial.isOpen()) return std::nullopt;
    const float poll = st.serial.LastPending > 0 ? 0.1f : 1.0f;
    return std::min(poll, st.serial.plainText.deadline(st.Now()).value_or(poll));
}

bool SerialWrite(Station& st, ByteView bytes) {
    bool ok = false;
    std::string why;
    try {
        ok = st.io.serial.write(bytes);
        if (!ok) why = st.io.serial.lastError().description;
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (!ok) {
        SayWriteProblem(st, "Serial write failed: " + why);
        return false;
    }
    if (st.io.serial.bytesToWrite() == 0 && st.serial.LastPending == 0) st.serial.WriteProblemShown = false;
    return true;
}

void SerialPortLost(Station& st, std::string_view reason) {
    if (!st.serial.SerialLinkOpen && st.ActiveTransport != PortKind::Serial) return;
    CloseQuietly(st);
    ShowHeldPlainText(st);
    const std::string lost = "Serial port lost: " + std::string(reason);
    const bool told = EndLinksWithTransport(st, lost, false);
    ShowClosed(st);
    SetStatus(st, "Ready");
    // The operator hears of it on the pane in front, whatever ran on it.
    if (!told) {
        PrintConverse(st, "\r\n*** " + lost + "\r\n");
        PrintConverse(st, "\r\ncmd:");
    }
}

void ForceSerialDisconnect(Station& st) {
    CloseQuietly(st);
    st.serial.SerialLinkOpen = false;
    if (st.ActiveTransport == PortKind::Serial) st.ActiveTransport = PortKind::None;
}

void ShowPlainText(Station& st, ByteView bytes) {
    PrintTncText(st, st.serial.plainText.feed(ToText(bytes), st.text.fallback, st.Now()));
}

}  // namespace harbor
