/*
 * Relays KISS frames between TCP clients from the Qt event loop. Bytes a client sends collect in
 * its own KissState until frames are complete; each frame then passes through the loss draw and
 * the delay before it is written to the other clients. A digipeated copy goes back through the
 * same loss and delay with no sender, so it can in turn be repeated.
 */
#include "kisshub/kiss_hub.h"

#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "ax25/ax25_codec.h"
#include "kiss/kiss_codec.h"

namespace harbor {

QByteArray KissWire(ByteView body) {
    Bytes wire = KissWrap(body);
    return QByteArray(reinterpret_cast<const char*>(wire.data()), static_cast<qsizetype>(wire.size()));
}

namespace {

// "SRC > DEST via D1*,D2" of a well-formed frame, `*` on the digipeaters that repeated it.
std::string AddressText(ByteView ax25) {
    std::string text = Ax25DecodeCall(ax25, 7) + " > " + Ax25DecodeCall(ax25, 0);
    // If the addresses cannot be walked, the end falls back to the header length and no path is
    // printed.
    const std::size_t end = WalkAddresses(ax25).value_or(kHeaderLength);
    for (std::size_t at = kHeaderLength; at < end; at += kAddressLength) {
        text += (at == kHeaderLength ? " via " : ",") + Ax25DecodeCall(ax25, at);
        // The top bit of an address's seventh byte marks it as repeated.
        if (ax25[at + 6] & 0x80) text += '*';
    }
    return text;
}

}  // namespace

KissHub::KissHub(HubOptions options) : options_(options), rng_(options.seed), lose_(options.loss) {
    connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
}

bool KissHub::listen() { return server_.listen(QHostAddress::LocalHost, options_.port); }

void KissHub::accept() {
    // One signal may cover several waiting connections, so the queue is emptied.
    while (QTcpSocket* s = server_.nextPendingConnection()) {
        KissResetBuffer(clients_[s]);
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { receive(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            // The entry goes first so that heard() no longer writes to this socket; deletion waits
            // because the socket is still emitting its signal.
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
    // Frames are copied out of the receive buffer, and sending starts only after extraction has
    // finished.
    std::vector<Bytes> frames;
    KissExtractFrames(it->second, [&](ByteView frame) { frames.emplace_back(frame.begin(), frame.end()); });
    for (const auto& frame : frames) transmit(from, frame);
}

void KissHub::transmit(QTcpSocket* from, const Bytes& kissFrame) {
    // One draw decides for all listeners together, so a lost frame reaches no client and no
    // digipeater.
    if (lose_(rng_)) {
        if (options_.verbose) std::fprintf(stderr, "kisshub: frame of %zu bytes lost\n", kissFrame.size());
        return;
    }
    // The timer holds its own copy of the frame. The sender may disconnect meanwhile, but heard()
    // only compares that pointer and never dereferences it.
    if (options_.delayMs > 0) QTimer::singleShot(options_.delayMs, this, [this, from, kissFrame] { heard(from, kissFrame); });
    else heard(from, kissFrame);
}

void KissHub::heard(QTcpSocket* from, const Bytes& kissFrame) {
    const QByteArray wire = KissWire(kissFrame);
    for (auto& [client, state] : clients_)
        if (client != from) client->write(wire);
    if (options_.digipeaters.empty()) return;
    ByteView ax25 = KissDataPayload(kissFrame);
    if (ax25.empty()) return;
    auto repeated = options_.digipeaters.repeat(ax25);
    if (!repeated) return;
    // Same KISS command byte and length; only the AX.25 part changed.
    Bytes copy = kissFrame;
    std::copy(repeated->begin(), repeated->end(), copy.begin() + 1);
    if (options_.verbose) std::fprintf(stderr, "kisshub: repeated %s\n", AddressText(*repeated).c_str());
    // A null sender matches no client, so the originator hears the repeat too. The cycle ends when
    // repeat() returns nothing.
    transmit(nullptr, copy);
}

}  // namespace harbor
