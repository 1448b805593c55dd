// Wires one station to Qt: socket events and the 100 ms link timer in,
// a hook after each batch of input (the monitor log flushes there).
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace harbor {

struct Station;
class QtTcpClient;

class TerminalHost : public QObject {
public:
    TerminalHost(Station& st, QtTcpClient& tcp, std::function<void()> afterInput);
    void startTimers();
    void stopTimers();

private:
    void handled();
    Station& st_;
    QtTcpClient& tcp_;
    std::function<void()> afterInput_;
    QTimer timer1_;
};

}  // namespace harbor
