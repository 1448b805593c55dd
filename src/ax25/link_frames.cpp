/*
 * Turns received bytes into a decoded frame and builds outgoing headers and one-off replies.
 * Decoding first finds the control byte, and every later offset is counted from it. A header is
 * stored as raw 7-byte addresses, filled either from call signs or by turning a received frame
 * around; the flag bits are settled only when a frame is produced. The reply builders keep no link
 * state: each reverses the frame it answers, so the answer retraces the same digipeaters.
 */
#include "ax25/link_frames.h"

#include <algorithm>

namespace harbor {

// Yields nothing when the address walk fails. Otherwise k is the index of the control byte, so k =
// 28 means two digipeaters: (28 - 14) / 7. The top bit of an address's seventh byte tells whether
// that digipeater has already repeated the frame.
std::optional<ReceivedFrame> DecodeFrame(ByteView frame, int port) {
    auto control = WalkAddresses(frame);
    if (!control) return std::nullopt;
    ReceivedFrame f;
    f.bytes = frame;
    f.port = port;
    f.k = *control;
    f.control = frame[f.k];
    f.source = Ax25DecodeCall(frame, 7);
    f.destination = Ax25DecodeCall(frame, 0);
    f.path.reserve((f.k - kHeaderLength) / kAddressLength);
    for (std::size_t at = kHeaderLength; at < f.k; at += kAddressLength)
        f.path.push_back({Ax25DecodeCall(frame, at), (frame[at + 6] & 0x80) != 0});
    return f;
}

void LinkHeader::clear() {
    remote_.fill(0);
    local_.fill(0);
    path_.clear();
}

void LinkHeader::build(std::string_view remote, std::string_view local, const std::vector<std::string>& path) {
    Bytes field(kHeaderLength + path.size() * kAddressLength, 0);
    Ax25EncodeCall(remote, field, 0);
    Ax25EncodeCall(local, field, 7);
    for (std::size_t i = 0; i < path.size(); ++i) Ax25EncodeCall(path[i], field, kHeaderLength + i * kAddressLength);
    std::copy_n(field.begin(), 7, remote_.begin());
    std::copy_n(field.begin() + 7, 7, local_.begin());
    path_.assign(field.begin() + kHeaderLength, field.end());
}

// Source becomes destination, and digipeaters are copied last to first: with two of them, the one
// at offset 21 lands at 0 and the one at 14 lands at 7. Flag bits come along unchanged, which is
// harmless because frame() rewrites them.
void LinkHeader::reverseOf(const ReceivedFrame& f) {
    std::copy_n(f.bytes.begin() + 7, 7, remote_.begin());
    std::copy_n(f.bytes.begin(), 7, local_.begin());
    std::size_t digis = (f.k - kHeaderLength) / kAddressLength;
    path_.assign(digis * kAddressLength, 0);
    for (std::size_t i = 0; i < digis; ++i) {
        std::size_t from = kHeaderLength + (digis - 1 - i) * kAddressLength;
        std::copy_n(f.bytes.begin() + static_cast<long>(from), kAddressLength,
                    path_.begin() + static_cast<long>(i * kAddressLength));
    }
}

Bytes LinkHeader::frame(bool command, std::uint8_t control) const {
    Bytes out;
    out.reserve(kHeaderLength + path_.size() + 2);
    out.insert(out.end(), remote_.begin(), remote_.end());
    out.insert(out.end(), local_.begin(), local_.end());
    out.insert(out.end(), path_.begin(), path_.end());
    // Command and response differ only in the top bits of the two SSID bytes: set on the
    // destination for a command, on the source for a response. Both branches also clear the end
    // mark.
    if (command) {
        out[6] = static_cast<std::uint8_t>((out[6] & 0xFE) | 0x80);
        out[13] &= 0x7E;
    } else {
        out[6] &= 0x7E;
        out[13] = static_cast<std::uint8_t>((out[13] & 0xFE) | 0x80);
    }
    // Not yet repeated, and the end mark only on the last address.
    for (std::size_t at = kHeaderLength; at < out.size(); at += kAddressLength) out[at + 6] &= 0x7E;
    // Must run before the control byte is appended, while the last byte still belongs to an
    // address; without digipeaters that is the source.
    out.back() |= 0x01;
    out.push_back(control);
    return out;
}

// The F bit echoes the P bit of the frame being answered.
Bytes UaReplyTo(const ReceivedFrame& f) {
    LinkHeader h;
    h.reverseOf(f);
    return h.frame(false, static_cast<std::uint8_t>(kCtlUa | (f.control & kPfBit)));
}

Bytes DmReplyTo(const ReceivedFrame& f) {
    LinkHeader h;
    h.reverseOf(f);
    return h.frame(false, static_cast<std::uint8_t>(kCtlDm | (f.control & kPfBit)));
}

Bytes FrmrReplyTo(const ReceivedFrame& f, int vs, int vr, Modulus modulus) {
    LinkHeader h;
    h.reverseOf(f);
    Bytes reply = h.frame(false, static_cast<std::uint8_t>(kCtlFrmr | (f.control & kPfBit)));
    const std::uint8_t cr = f.command() ? 0 : 1;
    if (!modulus.extended()) {
        // The rejected control field, our V(R), C/R and V(S), then W: a
        // control field not implemented here.
        reply.push_back(f.control);
        // With V(R) = 3 and V(S) = 5, rejecting a command gives 0x60 | 0x0A = 0x6A; rejecting a
        // response gives 0x7A.
        reply.push_back(static_cast<std::uint8_t>((modulus.wrap(vr) << 5) | (cr << 4) | (modulus.wrap(vs) << 1)));
        reply.push_back(0x01);
        return reply;
    }
    // Modulo 128 the field is five bytes: the rejected control field in two
    // (a U frame's one byte, then zero), V(S), V(R) with C/R, then W.
    const bool twoBytes = (IsIFrame(f.control) || IsSFrame(f.control)) && f.bytes.size() > f.k + 1;
    reply.push_back(f.control);
    reply.push_back(twoBytes ? f.bytes[f.k + 1] : 0);
    reply.push_back(static_cast<std::uint8_t>(modulus.wrap(vs) << 1));
    reply.push_back(static_cast<std::uint8_t>((modulus.wrap(vr) << 1) | cr));
    reply.push_back(0x01);
    return reply;
}

// The information field follows the control byte directly, with no PID between them.
Bytes XidReplyTo(const ReceivedFrame& f, ByteView info) {
    LinkHeader h;
    h.reverseOf(f);
    Bytes reply = h.frame(false, static_cast<std::uint8_t>(kCtlXid | (f.control & kPfBit)));
    reply.insert(reply.end(), info.begin(), info.end());
    return reply;
}

}  // namespace harbor
