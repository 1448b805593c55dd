/*
 * Holds the station's ports and answers for each whether frames can go out and how its messages
 * are labelled. PortList keeps port n in slot n - 1, creates it on demand and gives senders a sink
 * even for a port that does not exist.
 */
#include "station/transport/tnc_port.h"

#include "station/station.h"
#include "station/transport/frame_out.h"

namespace harbor {

TncPort::TncPort(Station& st, int number, TcpClient& socket_, SerialPort& device_)
    : socket(socket_), device(device_), st_(st), number_(number) {
    KissResetBuffer(kiss);
}

void TncPort::sendFrame(ByteView ax25) { SendAx25(st_, *this, ax25); }

// Asks the socket or device itself, because active is already set while a TCP link is still
// opening.
bool TncPort::canSend() const {
    switch (active) {
    case PortKind::Tcp:
    case PortKind::Agw: return socket.state() == TcpState::Connected;
    case PortKind::Serial: return device.isOpen();
    case PortKind::None: break;
    }
    return false;
}

void TncPort::forget() {
    if (socket.state() != TcpState::Closed) socket.close();
    if (device.isOpen()) device.close();
    tcp = TcpLinkState{};
    agw = AgwState{};
    serial = SerialState{};
    active = PortKind::None;
    KissResetBuffer(kiss);
}

std::string TncPort::label() const {
    std::string text = std::to_string(number_);
    if (!setup.name.empty()) text += " (" + setup.name + ")";
    return text;
}

// Line breaks ahead of the stars stay in front: "\r\n*** TCP connected" becomes "\r\n*** Port 2
// (HF): TCP connected".
std::string TncPort::named(std::string_view text) const {
    if (st_.ports.count() <= 1) return std::string(text);
    const std::string port = "Port " + label() + ": ";
    const auto stars = text.find("*** ");
    if (stars == std::string_view::npos) return port + std::string(text);
    return std::string(text.substr(0, stars + 4)) + port + std::string(text.substr(stars + 4));
}

PortList::PortList(Station& st, PortDevices& devices) : st_(st), devices_(devices) { add(1, PortSetup{}); }

TncPort& PortList::add(int n, const PortSetup& setup) {
    auto& slot = ports_[Index(n)];
    // An existing port keeps its object, link and buffers; only its set-up is replaced. The caller
    // must pass n from 1 to kMaxPorts.
    if (!slot) slot = std::make_unique<TncPort>(st_, n, devices_.tcp(n), devices_.serial(n));
    slot->setup = setup;
    return *slot;
}

void PortList::remove(int n) {
    // Destroys the port, so references to it, including one from sink(), must no longer be used.
    if (n > 1 && Valid(n)) ports_[Index(n)].reset();
}

int PortList::openCount() const {
    int count = 0;
    each([&](const TncPort& p) {
        if (p.active != PortKind::None) ++count;
    });
    return count;
}

int PortList::count() const {
    int count = 0;
    each([&](const TncPort&) { ++count; });
    return count;
}

FrameSink& PortList::sink(int n) {
    TncPort* p = find(n);
    return p ? static_cast<FrameSink&>(*p) : none_;
}

}  // namespace harbor
