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
class QtPortDevices;

class TerminalHost : public QObject {
public:
    // Every port's socket and serial device report to the station with the port's number.
    TerminalHost(Station& st, QtPortDevices& devices, std::function<void()> afterInput);
    void startTimers();
    void stopTimers();
    // Operator actions (buttons, keys, console lines) enter here.
    void deliver(std::function<void()> handler) { gate_.deliver(std::move(handler)); }
    void runNow(const std::function<void()>& handler) { gate_.runNow(handler); }

private:
    void armSetupTimer();
    void armLinkTimer();
    void attachSocket(int port);
    void attachSerial(int port);
    Station& st_;
    QtPortDevices& devices_;
    HandlerGate gate_;
    // Single shot, armed for the station's next deadline after each handler.
    QTimer timer1_;
    bool timersOn_ = false;
    // Wakes a TNC set-up sequence when its pause is over.
    QTimer setupTimer_;
    bool tickWaiting_ = false;
};

}  // namespace harbor
