/*
 * Cuts received information fields into YAPP packets and builds the ones to send. YappParser
 * gathers bytes in buf_ until the length that wanted() reads from the packet itself is reached,
 * and KindOf then names the result. YappAnswerAt works without the parser: it looks only at the
 * start of a field and keeps nothing between calls. After a cancel, YappReadAfterCancel drives the
 * parser just to know where packets end. YappAppendFields splits a finished packet to suit the
 * link.
 */
#include "yapp/yapp_packet.h"

#include <algorithm>
#include <string>

namespace harbor {

bool YappIsLead(std::uint8_t b) {
    switch (b) {
    case kYappSoh:
    case kYappStx:
    case kYappEtx:
    case kYappEot:
    case kYappEnq:
    case kYappAck:
    case kYappDle:
    case kYappNak:
    case kYappCan:
        return true;
    default:
        return false;
    }
}

namespace {

// ENQ and ACK leads are told apart by their second byte, so p must hold two bytes for those.
YappKind KindOf(ByteView p) {
    switch (p[0]) {
    case kYappSoh: return YappKind::HD;
    case kYappStx: return YappKind::DT;
    case kYappEtx: return YappKind::EF;
    case kYappEot: return YappKind::ET;
    case kYappDle: return YappKind::TX;
    case kYappNak: return YappKind::NR;
    case kYappCan: return YappKind::CN;
    case kYappEnq:
        if (p[1] == 0x01) return YappKind::SI;
        if (p[1] == 0x02) return YappKind::RI;
        return YappKind::Unknown;
    case kYappAck:
        switch (p[1]) {
        case 1: return YappKind::RR;
        case 2: return YappKind::RF;
        case 3: return YappKind::AF;
        case 4: return YappKind::AT;
        case 5: return YappKind::CA;
        default: return YappKind::Unknown;
        }
    default:
        return YappKind::Unknown;
    }
}

}  // namespace

ByteView YappPacket::body() const {
    switch (kind) {
    case YappKind::HD:
    case YappKind::DT:
    case YappKind::NR:
    case YappKind::CN:
    case YappKind::TX:
        return raw.subspan(2);
    case YappKind::RI:
        return raw.subspan(3);
    default:
        return {};
    }
}

// 0 means the length is not known yet. A DT of 02 00 gives 258, as a zero length stands for 256
// data bytes; an RI needs its third byte first and reaches at most 3 + 255 = 258, which buf_ just
// holds.
std::size_t YappParser::wanted() const {
    if (len_ < 2) return 0;
    switch (buf_[0]) {
    case kYappEtx:
    case kYappEot:
    case kYappAck:
        return 2;
    case kYappStx:
        return 2 + (buf_[1] == 0 ? 256u : buf_[1]);
    case kYappSoh:
    case kYappDle:
    case kYappNak:
    case kYappCan:
        return 2u + buf_[1];
    case kYappEnq:
        if (buf_[1] != 0x02) return 2;
        return len_ < 3 ? 0 : 3u + buf_[2];
    default:
        return 1;
    }
}

std::size_t YappParser::pendingData() const {
    return (len_ > 2 && buf_[0] == kYappStx) ? len_ - 2 : 0;
}

std::optional<YappPacket> YappParser::next(ByteView& in) {
    for (;;) {
        const std::size_t want = wanted();
        if (want > 0 && len_ == want) {
            // Only the count is cleared: raw still points into buf_, which the next copy
            // overwrites.
            len_ = 0;
            ByteView raw(buf_.data(), want);
            return YappPacket{KindOf(raw), raw};
        }
        if (in.empty()) {
            // Waiting for the rest of a CN would swallow the next field, a new SI perhaps.
            if (len_ < 2 || buf_[0] != kYappCan) return std::nullopt;
            // A field ending after 18 05 41 gives a CN of those three bytes, though 7 were
            // announced. A lone 18 is kept, as its length byte may open the next field.
            ByteView raw(buf_.data(), len_);
            len_ = 0;
            return YappPacket{YappKind::CN, raw};
        }
        if (len_ == 0 && !YappIsLead(in[0])) {
            // Skip a run of noise in one step.
            auto it = std::find_if(in.begin(), in.end(), YappIsLead);
            in = in.subspan(static_cast<std::size_t>(it - in.begin()));
            continue;
        }
        // Length bytes one at a time, then the rest in one copy.
        const std::size_t take = want == 0 ? 1 : std::min(want - len_, in.size());
        std::copy_n(in.begin(), take, buf_.begin() + static_cast<std::ptrdiff_t>(len_));
        len_ += take;
        in = in.subspan(take);
    }
}

std::optional<YappPacket> YappAnswerAt(ByteView field) {
    if (field.size() < 2) return std::nullopt;
    switch (field[0]) {
    case kYappAck:
        if (field[1] < 1 || field[1] > 5) return std::nullopt;
        return YappPacket{KindOf(field), field.first(2)};
    case kYappCan:
    case kYappNak: {
        const std::size_t whole = std::min<std::size_t>(field.size(), 2u + field[1]);
        return YappPacket{KindOf(field), field.first(whole)};
    }
    default:
        return std::nullopt;
    }
}

YappAfterCancel YappReadAfterCancel(YappParser& parser, ByteView field, std::size_t& swallowed) {
    if (field.size() >= 2 && field[0] == kYappAck && field[1] == static_cast<std::uint8_t>(YappAckCode::CA))
        return YappAfterCancel::CancelAck;
    if (!field.empty() && field[0] == kYappCan) return YappAfterCancel::Cancel;
    // Text counts as such only between packets: with one half read, the same byte may be its data.
    // An empty field at a boundary is NotOurs too.
    if (parser.pending() == 0 && (field.empty() || !YappIsLead(field[0]))) return YappAfterCancel::NotOurs;
    swallowed += field.size();
    // The packets are dropped, but parsing them keeps pending() right for the next field.
    while (parser.next(field)) {
    }
    return YappAfterCancel::Swallow;
}

Bytes YappSendInit() { return {kYappEnq, 0x01}; }

Bytes YappAckPacket(YappAckCode code) { return {kYappAck, static_cast<std::uint8_t>(code)}; }

std::optional<Bytes> YappHeaderPacket(std::string_view name, std::uint64_t size) {
    std::string digits = std::to_string(size);
    // The 2 are the zero bytes: a 5-byte name and size 1234 give L = 11 and 13 bytes in all.
    std::size_t l = name.size() + digits.size() + 2;
    if (l > 255) return std::nullopt;
    Bytes p{kYappSoh, static_cast<std::uint8_t>(l)};
    p.insert(p.end(), name.begin(), name.end());
    p.push_back(0);
    p.insert(p.end(), digits.begin(), digits.end());
    p.push_back(0);
    return p;
}

Bytes YappEndOfFile() { return {kYappEtx, 0x01}; }

Bytes YappEndOfTransmission() { return {kYappEot, 0x01}; }

Bytes YappCancelPacket(std::string_view reason) {
    reason = reason.substr(0, 255);
    Bytes p;
    // Built in one growth: GCC 12 at -O3 misreads an insert after a two-byte list as out of bounds.
    p.reserve(2 + reason.size());
    p.push_back(kYappCan);
    p.push_back(static_cast<std::uint8_t>(reason.size()));
    p.insert(p.end(), reason.begin(), reason.end());
    return p;
}

void YappAppendFields(std::vector<Bytes>& out, ByteView packet, std::size_t maxField) {
    // A maxField of 0 would never advance the loop. At 128, a 300-byte packet goes out as 128, 128
    // and 44.
    maxField = std::max<std::size_t>(maxField, 1);
    for (std::size_t at = 0; at < packet.size(); at += maxField) {
        ByteView piece = packet.subspan(at, std::min(maxField, packet.size() - at));
        out.emplace_back(piece.begin(), piece.end());
    }
}

}  // namespace harbor
