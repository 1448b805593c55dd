// Wires one station to Qt: socket events and the link timer in, a hook after
// each batch of input (the monitor log flushes there). Every way into the
// station passes the gate, so none re-enters it. The link timer sleeps until
// the station's next deadline instead of waking every 100 ms.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "app/handler_gate.h"

namespace harbor {

struct Station;
class QtTcpClient;
class QtSerialPort;

class TerminalHost : public QObject {
public:
    TerminalHost(Station& st, QtTcpClient& tcp, std::function<void()> afterInput);
    // The serial port's events: received bytes, and the port failing while open.
    void attachSerial(QtSerialPort& serial);
    void startTimers();
    void stopTimers();
    // Operator actions (buttons, keys, console lines) enter here.
    void deliver(std::function<void()> handler) { gate_.deliver(std::move(handler)); }
    void runNow(const std::function<void()>& handler) { gate_.runNow(handler); }

private:
    void armSetupTimer();
    void armLinkTimer();
    Station& st_;
    QtTcpClient& tcp_;
    HandlerGate gate_;
    // Single shot, armed for the station's next deadline after each handler.
    QTimer timer1_;
    bool timersOn_ = false;
    // Wakes a TNC set-up sequence when its pause is over.
    QTimer setupTimer_;
    bool tickWaiting_ = false;
};

}  // namespace harbor
