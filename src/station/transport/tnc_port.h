// One TNC port: a sound modem's KISS or AGW socket, or a serial TNC, with
// its own receive buffers, connection state and reconnect timer. Port 1 is
// the one the main window's buttons open; the others come from the store.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "kiss/kiss_receiver.h"
#include "platform/port_devices.h"
#include "setup/port_settings.h"
#include "station/transport/agw_state.h"
#include "station/transport/frame_sink.h"
#include "station/transport/serial_state.h"
#include "station/transport/tcp_link_state.h"

namespace harbor {

struct Station;

// What is open on a port now.
enum class PortKind { None, Tcp, Serial, Agw };

class TncPort final : public FrameSink {
public:
    TncPort(Station& st, int number, TcpClient& socket, SerialPort& device);
    int number() const { return number_; }

    void sendFrame(ByteView ax25) override;
    bool canSend() const override;
    // "2", or "2 (HF)" when it has a name.
    std::string label() const;
    // Its link to the TNC is open or being opened.
    bool open() const { return active != PortKind::None; }
    // What the port says, naming it once the station has more than one
    // port: "*** TCP connected" becomes "*** Port 2 (HF): TCP connected".
    std::string named(std::string_view text) const;
    // Closes its socket and device quietly and forgets its link's state and
    // buffers; its set-up stays. Links on it are the caller's.
    void forget();

    // Its set-up; port 1's address fields mirror the older keys.
    PortSetup setup;
    PortKind active = PortKind::None;
    // The radio port of the TNC link that is open: a new setting waits for
    // the next opening, so links up on this radio are not moved to another.
    int radioPortInUse = 0;
    // Given on the command line: used for this run, never written to the store.
    bool forThisRun = false;
    KissState kiss;
    TcpLinkState tcp;
    AgwState agw;
    SerialState serial;
    TcpClient& socket;
    SerialPort& device;

private:
    Station& st_;
    int number_;
};

// Ports 1..kMaxPorts; port 1 always exists.
class PortList {
public:
    PortList(Station& st, PortDevices& devices);
    TncPort& operator[](int n) { return *ports_[Index(n)]; }
    const TncPort& operator[](int n) const { return *ports_[Index(n)]; }
    TncPort* find(int n) { return Valid(n) ? ports_[Index(n)].get() : nullptr; }
    const TncPort* find(int n) const { return Valid(n) ? ports_[Index(n)].get() : nullptr; }
    static bool Valid(int n) { return n >= 1 && n <= kMaxPorts; }
    // Port n comes into being with this set-up (a port that exists takes it
    // for its next opening); port 1 cannot be removed.
    TncPort& add(int n, const PortSetup& setup);
    void remove(int n);
    // The ports that exist, lowest first.
    template <typename F>
    void each(F&& f) {
        for (auto& p : ports_)
            if (p) f(*p);
    }
    template <typename F>
    void each(F&& f) const {
        for (const auto& p : ports_)
            if (p) f(static_cast<const TncPort&>(*p));
    }
    // Ports with a link to their TNC open or being opened.
    int openCount() const;
    // Ports that exist, open or not.
    int count() const;
    // Where frames for port n go; nowhere when it does not exist.
    FrameSink& sink(int n);

private:
    class NoPort final : public FrameSink {
    public:
        void sendFrame(ByteView) override {}
        bool canSend() const override { return false; }
    };
    NoPort none_;
    static std::size_t Index(int n) { return static_cast<std::size_t>(n - 1); }
    Station& st_;
    PortDevices& devices_;
    std::array<std::unique_ptr<TncPort>, kMaxPorts> ports_;
};

}  // namespace harbor
