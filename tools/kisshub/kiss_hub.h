// A KISS TCP hub: every frame one client sends goes to every other client,
// optionally lost or delayed, like stations sharing one radio channel. The
// hub can also play digipeaters that repeat what they hear for every client.
#pragma once

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <memory>
#include <random>

#include "ax25/digipeat.h"
#include "kiss/kiss_receiver.h"

namespace harbor {

struct HubOptions {
    quint16 port = 8100;
    double loss = 0.0;
    int delayMs = 0;
    unsigned seed = 1;
    bool verbose = false;
    DigipeaterCalls digipeaters;
};

class KissHub : public QObject {
public:
    explicit KissHub(HubOptions options);
    bool listen();
    QString errorString() const { return server_.errorString(); }

private:
    void accept();
    void receive(QTcpSocket* from);
    // One transmission on the air: `from` (none for a digipeater) does not hear it.
    void transmit(QTcpSocket* from, const Bytes& kissFrame);
    // Every client but `from` hears it, and so do the digipeaters: the one
    // next in its path sends it on.
    void heard(QTcpSocket* from, const Bytes& kissFrame);

    HubOptions options_;
    QTcpServer server_;
    std::map<QTcpSocket*, KissState> clients_;
    std::mt19937 rng_;
    std::bernoulli_distribution lose_;
};

// FEND, the body escaped, FEND.
QByteArray KissWire(ByteView body);

}  // namespace harbor
