// A KISS TCP hub: every frame one client sends goes to every other client,
// optionally lost or delayed, like stations sharing one radio channel.
#pragma once

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <memory>
#include <random>

#include "kiss/kiss_receiver.h"

namespace harbor {

struct HubOptions {
    quint16 port = 8100;
    double loss = 0.0;
    int delayMs = 0;
    unsigned seed = 1;
    bool verbose = false;
};

class KissHub : public QObject {
public:
    explicit KissHub(HubOptions options);
    bool listen();
    QString errorString() const { return server_.errorString(); }

private:
    void accept();
    void receive(QTcpSocket* from);
    void relay(QTcpSocket* from, const QByteArray& wire);

    HubOptions options_;
    QTcpServer server_;
    std::map<QTcpSocket*, KissState> clients_;
    std::mt19937 rng_;
    std::bernoulli_distribution lose_;
};

// FEND, the body escaped, FEND.
QByteArray KissWire(ByteView body);

}  // namespace harbor
