#include "kisshub/kiss_hub.h"

#include <QTimer>
#include <cstdio>

#include "kiss/kiss_codec.h"

namespace harbor {

QByteArray KissWire(ByteView body) {
    Bytes wire = KissWrap(body);
    return QByteArray(reinterpret_cast<const char*>(wire.data()), static_cast<qsizetype>(wire.size()));
}

KissHub::KissHub(HubOptions options) : options_(options), rng_(options.seed), lose_(options.loss) {
    connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
}

bool KissHub::listen() { return server_.listen(QHostAddress::LocalHost, options_.port); }

void KissHub::accept() {
    while (QTcpSocket* s = server_.nextPendingConnection()) {
        KissResetBuffer(clients_[s]);
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { receive(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            clients_.erase(s);
            s->deleteLater();
        });
        if (options_.verbose) std::fprintf(stderr, "kisshub: client %zu connected\n", clients_.size());
    }
}

void KissHub::receive(QTcpSocket* from) {
    auto it = clients_.find(from);
    if (it == clients_.end()) return;
    QByteArray data = from->readAll();
    KissAppendBytes(it->second, ByteView(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                         static_cast<std::size_t>(data.size())));
    std::vector<QByteArray> frames;
    KissExtractFrames(it->second, [&](ByteView frame) { frames.push_back(KissWire(frame)); });
    for (const auto& wire : frames) relay(from, wire);
}

void KissHub::relay(QTcpSocket* from, const QByteArray& wire) {
    if (lose_(rng_)) {
        if (options_.verbose) std::fprintf(stderr, "kisshub: frame of %lld bytes lost\n", static_cast<long long>(wire.size()));
        return;
    }
    auto deliver = [this, from, wire] {
        for (auto& [client, state] : clients_)
            if (client != from) client->write(wire);
    };
    if (options_.delayMs > 0) QTimer::singleShot(options_.delayMs, this, deliver);
    else deliver();
}

}  // namespace harbor
