/*
 * Makes the station's ports from the settings, opens and closes them by number and describes them
 * in lines of text. Port 1 also keeps its address, protocol and radio port in older fields shared
 * with the buttons, while the others work from their setup alone. Opening and closing pick the
 * serial or TCP routine and return a refusal text, or nothing once a serial routine has been
 * called.
 */
#include "station/transport/port_control.h"

#include "setup/port_settings.h"
#include "station/station.h"
#include "station/transport/serial_link.h"
#include "station/transport/tcp_link.h"

namespace harbor {

namespace {

// One sign is enough: active and the link flags are set at different moments, so a port partly
// through opening already counts as open.
bool Open(const TncPort& p) { return p.active != PortKind::None || p.tcp.TcpLinkOpen || p.serial.SerialLinkOpen; }

// Port 1 is what its buttons opened; closed, what the sound-modem button
// would open unless it is a serial TNC.
PortType KindOf(const Station& st, const TncPort& p) {
    if (p.number() != 1) return p.setup.kind;
    if (p.active == PortKind::Serial || p.serial.SerialLinkOpen)
        return NormalMode(p) ? PortType::SerialText : PortType::SerialKiss;
    if (p.tcp.TcpLinkOpen) return p.tcp.Protocol == TncProtocol::Agw ? PortType::Agw : PortType::KissTcp;
    if (IsSerial(p.setup.kind)) return p.setup.kind;
    return st.tnc.protocol == TncProtocol::Agw ? PortType::Agw : PortType::KissTcp;
}

std::string SerialDevice(const TncPort& p) {
    if (!p.setup.device.empty()) return p.setup.device + " " + p.setup.rate;
    return p.number() == 1 ? "(PortNumber.txt)" : "(no device)";
}

std::string Describe(const Station& st, const TncPort& p) {
    switch (KindOf(st, p)) {
    case PortType::KissTcp:
        return p.number() == 1 ? "KISS TCP " + p.tcp.Host + ":" + std::to_string(p.tcp.Port)
                               : "KISS TCP " + p.setup.host + ":" + std::to_string(p.setup.port);
    case PortType::Agw:
        return p.number() == 1 ? "AGW " + p.agw.Host + ":" + std::to_string(p.agw.Port)
                               : "AGW " + p.setup.host + ":" + std::to_string(p.setup.port);
    case PortType::SerialKiss: return "serial KISS " + SerialDevice(p);
    case PortType::SerialText: return "serial text " + SerialDevice(p);
    }
    return {};
}

std::string StateOf(const TncPort& p) {
    // The attempts are asked before Open, so a port still trying is never listed as plain "open"
    // or "closed".
    if (p.tcp.attempts.reconnecting()) return "reconnecting";
    if (p.tcp.attempts.opening()) return "opening";
    return Open(p) ? "open" : "closed";
}

}  // namespace

// Works in two passes: the first adds or updates the ports the settings name, the second closes
// and removes the rest. Entries with an invalid number are skipped.
void MakePorts(Station& st, const PortSettings& settings) {
    for (const NumberedPort& stored : settings.ports) {
        if (!PortList::Valid(stored.number)) continue;
        if (stored.number != 1) {
            st.ports.add(stored.number, stored.setup).forThisRun = false;
            continue;
        }
        TncPort& one = st.ports[1];
        one.setup = stored.setup;
        // The buttons read port 1's older fields.
        const PortSetup& s = stored.setup;
        // A serial kind leaves the TCP and AGW addresses and the protocol as they were; only the
        // radio port below is taken for each kind.
        if (s.kind == PortType::KissTcp) {
            one.tcp.Host = s.host;
            one.tcp.Port = s.port;
            st.tnc.protocol = TncProtocol::Kiss;
        } else if (s.kind == PortType::Agw) {
            one.agw.Host = s.host;
            one.agw.Port = s.port;
            st.tnc.protocol = TncProtocol::Agw;
        }
        st.tnc.radioPort = s.radioPort;
    }
    // Starts at 2, so port 1 is never removed. Going by number rather than through the list lets
    // ports be removed along the way.
    for (int n = 2; n <= kMaxPorts; ++n) {
        bool named = false;
        for (const NumberedPort& stored : settings.ports) named = named || stored.number == n;
        if (named || !st.ports.find(n)) continue;
        // The link must end while the port still exists. For a port already closed this only
        // returns a refusal, which is ignored.
        ClosePort(st, n);
        st.ports.remove(n);
    }
}

void AddTcpPort(Station& st, int n, TncProtocol protocol, const TcpAddress& address) {
    if (n < 2 || !PortList::Valid(n)) return;
    PortSetup setup;
    setup.kind = protocol == TncProtocol::Agw ? PortType::Agw : PortType::KissTcp;
    setup.host = address.host;
    setup.port = address.port;
    st.ports.add(n, setup).forThisRun = true;
}

std::optional<std::string> OpenPort(Station& st, int n) {
    TncPort* p = st.ports.find(n);
    if (!p) return "There is no port " + std::to_string(n);
    if (Open(*p)) return "Port " + p->label() + " is open";
    if (IsSerial(p->setup.kind)) {
        // This click is a toggle; the Open test above has ruled out an open link, so here it can
        // only try to open.
        if (n == 1) CmdConnectSerialClick(st);
        else OpenSerialPort(st, n);
        // Nothing returned does not mean the port is open: the serial routines show their own
        // message boxes when they fail.
        return std::nullopt;
    }
    return ToggleTncLink(st, KindOf(st, *p) == PortType::Agw ? TncProtocol::Agw : TncProtocol::Kiss, n);
}

std::optional<std::string> ClosePort(Station& st, int n) {
    TncPort* p = st.ports.find(n);
    if (!p) return "There is no port " + std::to_string(n);
    if (!Open(*p)) return "Port " + p->label() + " is closed";
    if (p->active == PortKind::Serial || p->serial.SerialLinkOpen) {
        if (n == 1) CmdConnectSerialClick(st);
        else CloseSerialPort(st, n);
        return std::nullopt;
    }
    // The protocol comes from the link itself, since the setup may have been replaced while the
    // port was open.
    return ToggleTncLink(st, p->tcp.Protocol, n);
}

std::vector<std::string> PortLines(const Station& st) {
    std::vector<std::string> lines;
    st.ports.each([&](const TncPort& p) {
        // An open port shows the radio port it was opened with. If it opened on 0 and the settings
        // now say 1, the line says 0 until it is opened again.
        const int radio = Open(p) ? p.radioPortInUse : (p.number() == 1 ? st.tnc.radioPort : p.setup.radioPort);
        std::string line = p.label() + " " + Describe(st, p);
        if (KindOf(st, p) != PortType::SerialText) line += " radio " + std::to_string(radio);
        lines.push_back(line + " " + StateOf(p));
    });
    return lines;
}

}  // namespace harbor
