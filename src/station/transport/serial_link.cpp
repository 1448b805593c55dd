/*
 * Opens, reads, writes and closes serial TNC ports. Port 1 is opened by its button from small
 * settings files, other ports from their own setup, and both paths end in OpenDevice. Received
 * bytes come in through the receive event or the poll and go, by SerialMode, to the plain-text
 * display or the KISS buffer. A port's state is spread over the device, active and SerialLinkOpen,
 * which have to be changed together: a successful open sets active first and the flag last.
 */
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

// Can be called on a device that is already closed, so error and loss paths need no test of their
// own.
void CloseQuietly(TncPort& p) {
    if (p.device.isOpen()) p.device.close();
}

bool MainPort(const TncPort& p) { return p.number() == 1; }

// The channel buttons name the port once several are open; with one port
// there is nothing for them to follow.
void PortTagsFollow(Station& st) {
    if (st.ports.count() > 1) RefreshChannelButtons(st);
}

void ShowClosed(Station& st, TncPort& p) {
    p.serial.SerialLinkOpen = false;
    // Only a serial link is cleared, so a port whose active link is of another kind keeps it.
    if (p.active == PortKind::Serial) p.active = PortKind::None;
    PortTagsFollow(st);
    // The two buttons belong to port 1; closing another port must not change them.
    if (!MainPort(p)) return;
    SerialButton(st).setCaption("Serial OFF");
    TcpButton(st).setVisible(true);
}

void ShowPlainText(Station& st, TncPort& p, ByteView bytes) {
    // feed can keep back a character cut off at the end of a read. The next read completes it, or
    // ShowHeldPlainText shows it as it is.
    PrintTncText(st, p.serial.plainText.feed(ToText(bytes), st.text.fallback, st.Now()));
}

// Both the receive event and the poll read through here. KISS bytes are only appended; cutting
// them into frames is left to the quiet-time step.
void TakeWaiting(Station& st, TncPort& p) {
    Bytes bytes = p.device.read();
    if (bytes.empty()) return;
    if (NormalMode(p)) ShowPlainText(st, p, bytes);
    else KissAppendBytes(p.kiss, bytes);
}

// The cut character a plain-text TNC left, shown by itself: its read ended
// long enough ago, or the port is closing.
void ShowHeldPlainText(Station& st, TncPort& p) {
    if (p.serial.plainText.holding()) PrintTncText(st, p.serial.plainText.flush(st.text.fallback));
}

void SayWriteProblem(Station& st, TncPort& p, const std::string& text) {
    PrintConverse(st, p.named("\r\n*** " + text + "\r\n"));
}

void Poll(Station& st, TncPort& p) {
    if (p.active != PortKind::Serial || !p.device.isOpen()) return;
    if (p.device.inBufferCount() >= 1) TakeWaiting(st, p);
    // Asked after the read above, so bytes that have just arrived can complete the held character
    // before it is shown cut.
    if (p.serial.plainText.due(st.Now())) ShowHeldPlainText(st, p);

    const std::size_t pending = p.device.bytesToWrite();
    // The tracker weighs the unsent count against the clock and decides whether the problem is to
    // be said on this poll.
    if (p.serial.writes.pending(pending, st.Now()))
        SayWriteProblem(st, p,
                        "Serial write not completed: " + std::to_string(pending) +
                            " bytes are waiting to go out to the TNC");
}

// Seconds until this port needs a poll: 0.1 while written bytes are still waiting, otherwise 1.0,
// or sooner when a held character falls due. An idle port holding one due in 0.05 gives 0.05; a
// closed port gives none.
std::optional<float> Deadline(const Station& st, const TncPort& p) {
    if (p.active != PortKind::Serial || !p.device.isOpen()) return std::nullopt;
    const float poll = p.serial.writes.waiting() ? 0.1f : 1.0f;
    return std::min(poll, p.serial.plainText.deadline(st.Now()).value_or(poll));
}

// The operator closed the port: its links end and are told, with what the
// TNC had still to show.
void CloseTold(Station& st, TncPort& p) {
    ShowHeldPlainText(st, p);
    // The links end before the device is closed, unlike in SerialPortLost, where the device is
    // closed first. The result tells whether the closing has been announced already, so the notice
    // below does not appear twice.
    const bool told = EndLinksWithTransport(st, p.named("Serial port closed"), true, p.number());
    CloseQuietly(p);
    ShowClosed(st, p);
    SetStatus(st, "Ready");
    if (!told) PrintConverse(st, p.named("*** Serial port closed\r\n"));
}

}  // namespace

// Any mode other than NORMAL, in whatever case, is handled as KISS, an empty one included.
bool NormalMode(const TncPort& p) { return Upper(p.serial.SerialMode) == "NORMAL"; }

bool PlainTextTerminal(const Station& st) {
    const TncPort& p = st.ports[1];
    return p.active == PortKind::Serial && NormalMode(p);
}

void SendTncBreak(Station& st) {
    // 0x03 is Ctrl-C. Only the open device is checked, not the mode, so the byte would also go out
    // raw on a KISS link.
    if (st.ports[1].device.isOpen()) SerialWrite(st, Bytes{0x03});
}

// A toggle for port 1, judged by SerialLinkOpen alone. Opening takes the callsign, then the port
// name from its file, and stops with a message box at the first thing missing.
void CmdConnectSerialClick(Station& st) {
    TncPort& p = st.ports[1];
    if (p.serial.SerialLinkOpen) {
        // Channel 1's link on this port is ended first; one on another port stays.
        if (SessionActive(st) && st.channels[1].port == p.number()) {
            // The port is still open on return; CloseTold is reached by a click that finds no such
            // session.
            DisconnectTerminal(st);
            return;
        }
        CloseTold(st, p);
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

    // The file is read on each click, so a changed port choice takes effect at the next open
    // without a restart.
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
    // ConnectSerial returns nothing, so success is read from the device and active. The flag and
    // buttons change only then, and after a failed open the TCP button stays in view.
    if (p.device.isOpen() && p.active == PortKind::Serial) {
        p.serial.SerialLinkOpen = true;
        SerialButton(st).setCaption("Serial ON");
        TcpButton(st).setVisible(false);
    }
}

// More than a question: it points the port's device at the given name before asking whether that
// is available. A name that is neither a COM number nor a device path gives false.
bool IsRealComPort(Station& st, const SerialPortName& port, int number) {
    SerialPort& device = st.ports[number].device;
    if (const auto* com = std::get_if<ComPort>(&port)) device.setPortNumber(com->number);
    else if (const auto* path = std::get_if<DevicePath>(&port)) device.setDevice(path->path);
    else return false;
    return device.isAvailable();
}

namespace {

// What a device is opened with.
struct DeviceChoice {
    std::string rate;
    FlowControl flow;
    std::string mode;   // "KISS" or "NORMAL"
};

// The one place a device is opened. An error returned by open() is turned into an exception, so it
// shares the message and clean-up below with whatever the device calls throw.
void OpenDevice(Station& st, TncPort& p, const SerialPortName& port, const DeviceChoice& choice) {
    const auto* com = std::get_if<ComPort>(&port);
    const std::string name = PortDisplayName(port);
    auto& device = p.device;
    try {
        // A device still open from before is closed first, so the new name and line settings are
        // applied to a closed one.
        if (device.isOpen()) device.close();
        if (com) device.setPortNumber(com->number);
        else device.setDevice(std::get<DevicePath>(port).path);
        // A rate of 9600 gives "9600,N,8,1": no parity, eight data bits, one stop bit.
        device.setSettings(choice.rate + ",N,8,1");
        device.setHandshaking(choice.flow.handshake);
        device.setRtsEnable(choice.flow.rts);
        device.setDtrEnable(choice.flow.dtr);
        device.setReceiveThreshold(1);
        device.clearBuffers();
        if (auto error = device.open()) throw std::runtime_error(*error);

        // Set only once the device is open, since polling and sending take this value as the sign
        // of a serial link.
        p.active = PortKind::Serial;
        // A copy for the life of the link: later changes to the configured radio port wait for the
        // next open.
        p.radioPortInUse = MainPort(p) ? st.tnc.radioPort : p.setup.radioPort;
        // Must come before the NormalMode test on the next line, which reads it.
        p.serial.SerialMode = choice.mode;
        // Bytes left from an earlier link would otherwise be joined to the first frame of this
        // one.
        if (!NormalMode(p)) KissResetBuffer(p.kiss);
        p.serial.plainText = {};
        // Starts the write tracking afresh, so a failure or backlog of the previous link does not
        // colour this one.
        p.serial.writes.reset();
        PortTagsFollow(st);
        const std::string shown = name + " @ " + choice.rate;
        if (MainPort(p)) st.io.controls.field(FieldId::PortDisplay).setText(shown);
        SetStatus(st, p.named("Serial " + shown + " Open"));
        PrintConverse(st, p.named("*** Serial " + shown + " open\r\n"));
        PrintConverse(st, "\r\ncmd:");
    } catch (const std::exception& e) {
        Box(st, p.named("Serial connect error: " + std::string(e.what())), BoxIcon::Critical);
        CloseQuietly(p);
        // The exception may have come after active was set, so it is taken back here; a link of
        // another kind is left alone.
        if (p.active == PortKind::Serial) p.active = PortKind::None;
        p.serial.SerialLinkOpen = false;
        PortTagsFollow(st);
    }
}

}  // namespace

// Checks the port name, the device, the baud rate and the handshake in that order, each with its
// own message, before anything is opened. Rate, handshake and mode come from the shared files
// whatever the port number; OpenSerialPort uses the port's setup instead. It leaves SerialLinkOpen
// for the caller to set.
void ConnectSerial(Station& st, const SerialPortName& port, int number) {
    TncPort& p = st.ports[number];
    const auto* com = std::get_if<ComPort>(&port);
    // Catches a number such as 0 before the device is touched; device paths have no number and
    // pass.
    if (com && com->number <= 0) {
        Box(st, "Invalid COM port number.", BoxIcon::Critical);
        return;
    }
    const std::string name = PortDisplayName(port);
    if (!IsRealComPort(st, port, number)) {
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
    // RTS/CTS stands when the handshake file is missing or has no bytes.
    std::string handshake = "RTS/CTS";
    if (auto line = files.readLine(kHandshakeFile)) {
        auto reader = st.io.files.openRead(files.path(kHandshakeFile));
        // The size tells an empty file from one whose first line is blank: the first keeps the
        // default, the second is looked up as an empty setting.
        if (reader && reader->size() > 0) handshake = *line;
    }
    const auto flow = FlowControlFor(handshake);
    if (!flow) {
        Box(st, "Unknown handshake setting: " + handshake, BoxIcon::Warning);
        return;
    }
    OpenDevice(st, p, port, DeviceChoice{rate, *flow, ReadSerialMode(files)});
}

// Opens a serial port other than port 1 from its own setup. Port 1, an unknown number or a port of
// another kind is ignored without a message.
void OpenSerialPort(Station& st, int number) {
    TncPort* found = st.ports.find(number);
    if (!found || MainPort(*found) || !IsSerial(found->setup.kind)) return;
    TncPort& p = *found;
    ResetBeaconTimer(st);
    st.StationCallsign.clear();
    if (auto refused = TakeStationCallsign(st)) {
        Box(st, *refused, BoxIcon::Information);
        return;
    }
    // An empty device name fails here as well; the message below tells it apart from a name that
    // cannot be read.
    const auto name = ParsePortLine(Trim(p.setup.device));
    if (!name) {
        Box(st, p.named(p.setup.device.empty() ? "No serial device has been chosen."
                                               : "Invalid COM port: " + p.setup.device),
            BoxIcon::Critical);
        return;
    }
    if (!IsRealComPort(st, *name, number)) {
        Box(st, p.named(PortDisplayName(*name) + " is not available.\r\nTNC may be powered off or disconnected."),
            BoxIcon::Critical);
        return;
    }
    // No handshake lines: what USB TNCs and most KISS TNCs need; a TNC
    // that holds CTS low would stall every write.
    const std::string mode = p.setup.kind == PortType::SerialText ? "NORMAL" : "KISS";
    OpenDevice(st, p, *name, DeviceChoice{p.setup.rate, FlowControl{Handshake::None, false, true}, mode});
    // OpenDevice reports its own failures and returns nothing, so the flag follows what the device
    // and active show.
    if (p.device.isOpen() && p.active == PortKind::Serial) p.serial.SerialLinkOpen = true;
}

void CloseSerialPort(Station& st, int number) {
    TncPort* found = st.ports.find(number);
    if (!found || MainPort(*found)) return;
    TncPort& p = *found;
    // Either sign of a serial link is enough to go on, so a port with only one of them set is
    // still tidied up.
    if (!p.serial.SerialLinkOpen && p.active != PortKind::Serial) return;
    CloseTold(st, p);
}

void SerialReceiveEvent(Station& st, int port) {
    TncPort* p = st.ports.find(port);
    // While a set-up sequence runs, the bytes stay in the device instead of being taken as
    // traffic; the link timer holds back its poll during that time too.
    if (!p || p->serial.setup.Running || !p->device.isOpen() || p->device.inBufferCount() < 1) return;
    TakeWaiting(st, *p);
}

void SerialPoll(Station& st) {
    st.ports.each([&](TncPort& p) { Poll(st, p); });
}

// The earliest deadline over the ports: one idle at 1.0 and one with a write waiting at 0.1 give
// 0.1.
std::optional<float> SerialDeadline(const Station& st) {
    std::optional<float> due;
    st.ports.each([&](const TncPort& p) {
        const auto d = Deadline(st, p);
        if (d && (!due || *d < *due)) due = d;
    });
    return due;
}

// Returns false both when the device refuses the bytes and when it throws, so callers need not
// catch. True means the device took them, not that they have left: the count recorded at the end
// lets the poll notice a write that does not finish.
bool SerialWrite(Station& st, ByteView bytes, int port) {
    TncPort& p = st.ports[port];
    bool ok = false;
    std::string why;
    try {
        ok = p.device.write(bytes);
        if (!ok) why = p.device.lastError().description;
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (!ok) {
        // The tracker decides whether this failure is said, but the caller gets false either way.
        if (p.serial.writes.failed()) SayWriteProblem(st, p, "Serial write failed: " + why);
        return false;
    }
    p.serial.writes.wrote(p.device.bytesToWrite());
    return true;
}

// For a device that went away by itself. Once it has run, both signs of a serial link are cleared,
// so a second report of the same loss does nothing.
void SerialPortLost(Station& st, std::string_view reason, int port) {
    TncPort* found = st.ports.find(port);
    if (!found) return;
    TncPort& p = *found;
    if (!p.serial.SerialLinkOpen && p.active != PortKind::Serial) return;
    CloseQuietly(p);
    // Shown before the links end, so the last text from the TNC stands above the notice of the
    // loss.
    ShowHeldPlainText(st, p);
    const std::string lost = p.named("Serial port lost: " + std::string(reason));
    const bool told = EndLinksWithTransport(st, lost, false, p.number());
    ShowClosed(st, p);
    SetStatus(st, "Ready");
    // The operator hears of it on the pane in front, whatever ran on it.
    if (!told) {
        PrintConverse(st, "\r\n*** " + lost + "\r\n");
        PrintConverse(st, "\r\ncmd:");
    }
}

// Drops the serial links without ending channel links, printing notices or updating buttons; only
// the device and the two state fields change. Ports active over another kind of link keep it.
void ForceSerialDisconnect(Station& st) {
    st.ports.each([](TncPort& p) {
        CloseQuietly(p);
        p.serial.SerialLinkOpen = false;
        if (p.active == PortKind::Serial) p.active = PortKind::None;
    });
}

}  // namespace harbor
