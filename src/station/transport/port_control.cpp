#include "station/transport/port_control.h"

#include "station/station.h"
#include "station/transport/serial_link.h"
#include "station/transport/tcp_link.h"

namespace harbor {

std::optional<std::string> OpenPort(Station& st, int n) {
    TncPort* p = st.ports.find(n);
    if (!p) return "There is no port " + std::to_string(n);
    if (p->active != PortKind::None) return "Port " + p->label() + " is open";
    if (IsSerial(p->setup.kind)) return "Serial ports beyond port 1 cannot be opened yet";
    return ToggleTncLink(st, p->setup.kind == PortType::Agw ? TncProtocol::Agw : TncProtocol::Kiss, n);
}

std::optional<std::string> ClosePort(Station& st, int n) {
    TncPort* p = st.ports.find(n);
    if (!p) return "There is no port " + std::to_string(n);
    if (p->active == PortKind::None && !p->tcp.TcpLinkOpen) return "Port " + p->label() + " is closed";
    if (p->active == PortKind::Serial) {
        SerialPortLost(st, "closed", n);
        return std::nullopt;
    }
    return ToggleTncLink(st, p->tcp.Protocol, n);
}

std::vector<std::string> PortLines(const Station& st) {
    std::vector<std::string> lines;
    st.ports.each([&](const TncPort& p) {
        lines.push_back(p.label() + (p.active == PortKind::None ? " closed" : " open"));
    });
    return lines;
}

}  // namespace harbor
