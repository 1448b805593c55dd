/*
 * Joins a terminal to two far stations by moving frames between in-memory sockets and the stations
 * by hand. The constructor opens port 1, then port 2, and throws away what opening wrote. After
 * that run() alternates a 0.1 s timer step with carry(), which hands each port's sent frames to
 * its own far station and feeds the due replies back.
 */
#include "support/two_ports.h"

#include "station/transport/tcp_link.h"
#include "support/frames.h"

namespace harbor::test {

TwoPorts::TwoPorts(const std::string& call, FarStation& far1, FarStation& far2) {
    // Slot 0 stays null so that the port number is the index.
    far_[1] = &far1;
    far_[2] = &far2;
    t.load();
    t.openTcp(call);
    openPort2();
    takeSent(1);
    takeSent(2);
}

void TwoPorts::openPort2() {
    PortSetup hf;
    hf.kind = PortType::KissTcp;
    hf.name = "HF";
    t.st.ports.add(2, hf);
    ToggleTncLink(t.st, TncProtocol::Kiss, 2);
    socket(2).setState(TcpState::Connected);
    WskissConnect(t.st, 2);
}

std::vector<Bytes> TwoPorts::takeSent(int port) {
    Bytes stream;
    // Chunks are joined before decoding, so a frame split over two writes still comes out whole.
    for (const auto& chunk : socket(port).sent) stream.insert(stream.end(), chunk.begin(), chunk.end());
    socket(port).sent.clear();
    return Unkiss(stream);
}

void TwoPorts::receive(int port, const Bytes& ax25) { WskissDataArrival(t.st, Kiss(ax25), port); }

void TwoPorts::carry() {
    // The cap ends an exchange in which both sides keep answering without the clock moving.
    for (int guard = 0; guard < 100; ++guard) {
        bool any = false;
        for (int port : {1, 2}) {
            for (const auto& frame : takeSent(port)) far_[port]->hear(now(), frame);
            for (const auto& frame : far_[port]->due(now())) {
                receive(port, frame);
                any = true;
            }
        }
        if (!any) return;
    }
}

void TwoPorts::run(float seconds) {
    carry();
    // The small slack keeps a rounded sum just under the target from adding an extra tick.
    for (float done = 0; done < seconds - 1e-4f; done += 0.1f) {
        t.run(0.1f);
        carry();
    }
}

void TwoPorts::losePort(int port) {
    socket(port).setState(TcpState::Closed);
    WskissClose(t.st, port);
}

}  // namespace harbor::test
