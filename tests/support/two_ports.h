// One terminal with TNC ports 1 and 2 open over KISS TCP, each port on an
// air of its own with a far station there, on the terminal's virtual clock.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "support/far_station.h"
#include "support/test_station.h"

namespace harbor::test {

class TwoPorts {
public:
    // far1 is heard on port 1's air, far2 on port 2's ("HF").
    TwoPorts(const std::string& call, FarStation& far1, FarStation& far2);
    TestStation t;

    // Opens port 2 as the operator would; the constructor does it already.
    void openPort2();
    // AX.25 frames the terminal wrote to port n's socket since the last take.
    std::vector<Bytes> takeSent(int port);
    // A frame from port n's modem.
    void receive(int port, const Bytes& ax25);
    // Runs the terminal's timer in 100 ms ticks; each air carries frames
    // between the terminal and its far station only.
    void run(float seconds);
    float now() const { return t.mp.clock.secondsSinceMidnight(); }
    // Port n's modem goes away: its socket closes by itself.
    void losePort(int port);
    MemoryTcpClient& socket(int port) { return t.mp.devices.tcp(port); }

private:
    void carry();
    std::array<FarStation*, 3> far_{};
};

}  // namespace harbor::test
