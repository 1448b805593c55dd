/*
 * Turns link parameters into an XID information field and back, and settles two sets of them into
 * one. EncodeXid and DecodeXid share one layout: a format byte, a group byte, a two-byte length,
 * then parameters as identifier, length and value, high byte first. An empty optional means the
 * parameter was not stated, and NegotiateXid fills it from the other side or, except for the
 * timer, from a default.
 */
#include "ax25/xid.h"

#include <algorithm>
#include <cstdint>

namespace harbor {

namespace {
constexpr std::uint8_t kFormat = 0x82;
constexpr std::uint8_t kGroup = 0x80;
constexpr std::uint8_t kClasses = 2;
constexpr std::uint8_t kOptional = 3;
constexpr std::uint8_t kIFieldRx = 6;
constexpr std::uint8_t kWindowRx = 8;
constexpr std::uint8_t kAckTimer = 9;
constexpr std::uint8_t kRetries = 10;
// Optional functions, as three bytes read most significant first.
constexpr std::uint32_t kRej = 0x020000;
constexpr std::uint32_t kSrej = 0x040000;
constexpr std::uint32_t kExtendedAddress = 0x800000;
constexpr std::uint32_t kMod8 = 0x000400;
constexpr std::uint32_t kMod128 = 0x000800;
constexpr std::uint32_t kTest = 0x002000;
constexpr std::uint32_t kFcs16 = 0x008000;
constexpr std::uint32_t kSyncTx = 0x000002;
// Balanced asynchronous mode, half duplex.
constexpr std::uint32_t kAbmHalfDuplex = 0x2100;

// Only the low `length` bytes are written and higher bits are lost, so the caller must choose a
// length that holds the value: 2048 in two bytes goes out as 0x08 0x00.
void Put(Bytes& out, std::uint8_t id, std::uint32_t value, int length) {
    out.push_back(id);
    out.push_back(static_cast<std::uint8_t>(length));
    for (int i = length - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A value stated by one side only is taken as it is, even above `otherwise`, which counts only
// when neither side states one.
int Smaller(const std::optional<int>& a, const std::optional<int>& b, int otherwise) {
    if (a && b) return std::min(*a, *b);
    return a ? *a : b ? *b : otherwise;
}
}  // namespace

XidParams XidDefaults(int modulus) {
    XidParams p;
    p.srej = true;
    p.modulus = modulus;
    p.iFieldRx = 256;
    p.windowRx = modulus == 128 ? 32 : 4;
    p.ackTimerMs = 3000;
    p.retries = 10;
    return p;
}

Bytes EncodeXid(const XidParams& p) {
    Bytes group;
    Put(group, kClasses, kAbmHalfDuplex, 2);
    // One value carries both settings, so stating either states both: an unset srej goes out as
    // not supported, an unset modulus as 8.
    if (p.srej || p.modulus) {
        std::uint32_t f = kRej | kExtendedAddress | kTest | kFcs16 | kSyncTx;
        if (p.srej.value_or(false)) f |= kSrej;
        f |= p.modulus.value_or(8) == 128 ? kMod128 : kMod8;
        Put(group, kOptional, f, 3);
    }
    // The field length travels in bits: 256 bytes are sent as 2048, and DecodeXid divides by 8
    // again.
    if (p.iFieldRx) Put(group, kIFieldRx, static_cast<std::uint32_t>(*p.iFieldRx) * 8, 2);
    if (p.windowRx) Put(group, kWindowRx, static_cast<std::uint32_t>(*p.windowRx), 1);
    if (p.ackTimerMs) {
        const auto ms = static_cast<std::uint32_t>(*p.ackTimerMs);
        Put(group, kAckTimer, ms, ms > 0xFFFF ? 3 : 2);
    }
    if (p.retries) Put(group, kRetries, static_cast<std::uint32_t>(*p.retries), 1);
    // Built in place: GCC 12 at -O2 takes an insert after a 4-byte
    // initializer list for a write past its end.
    Bytes out;
    out.reserve(4 + group.size());
    for (std::uint8_t b : {kFormat, kGroup, static_cast<std::uint8_t>(group.size() >> 8),
                           static_cast<std::uint8_t>(group.size())})
        out.push_back(b);
    out.insert(out.end(), group.begin(), group.end());
    return out;
}

std::optional<XidParams> DecodeXid(ByteView info) {
    XidParams p;
    // An XID without a field says nothing and changes nothing.
    if (info.empty()) return p;
    if (info.size() < 4 || info[0] != kFormat || info[1] != kGroup) return std::nullopt;
    const std::size_t length = (static_cast<std::size_t>(info[2]) << 8) | info[3];
    // The size check above keeps this subtraction from wrapping. Bytes beyond the stated length
    // are ignored.
    if (length > info.size() - 4) return std::nullopt;
    std::size_t at = 4;
    const std::size_t end = 4 + length;
    while (at < end) {
        if (end - at < 2) return std::nullopt;
        const std::uint8_t id = info[at];
        const std::size_t n = info[at + 1];
        at += 2;
        if (n > end - at) return std::nullopt;
        // Values wider than four bytes are none we know; they are skipped.
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < n && n <= 4; ++i) v = (v << 8) | info[at + i];
        at += n;
        if (n == 0 || n > 4) continue;
        switch (id) {
        case kOptional:
            p.srej = (v & kSrej) != 0;
            // Both modulus bits, or neither, leave the modulus unset, so the other side's value
            // decides.
            if ((v & kMod128) && !(v & kMod8)) p.modulus = 128;
            else if ((v & kMod8) && !(v & kMod128)) p.modulus = 8;
            break;
        case kIFieldRx:
            // Fewer than 8 bits would round down to zero bytes, so such a value counts as not
            // stated.
            if (v >= 8) p.iFieldRx = static_cast<int>(std::min<std::uint32_t>(v / 8, 8191));
            break;
        case kWindowRx:
            if (v >= 1) p.windowRx = static_cast<int>(std::min<std::uint32_t>(v, 127));
            break;
        case kAckTimer:
            if (v >= 1) p.ackTimerMs = static_cast<int>(std::min<std::uint32_t>(v, 3600000));
            break;
        case kRetries:
            if (v >= 1) p.retries = static_cast<int>(std::min<std::uint32_t>(v, 255));
            break;
        default:
            break;
        }
    }
    return p;
}

XidParams NegotiateXid(const XidParams& ours, const XidParams& theirs) {
    XidParams p;
    p.srej = ours.srej.value_or(true) && theirs.srej.value_or(true);
    // Must be settled before the window, whose default depends on it.
    p.modulus = Smaller(ours.modulus, theirs.modulus, 8);
    p.iFieldRx = Smaller(ours.iFieldRx, theirs.iFieldRx, 256);
    p.windowRx = Smaller(ours.windowRx, theirs.windowRx, p.modulus == 128 ? 32 : 4);
    // The longer timer wins, so neither side waits less than it asked for; it stays unset if
    // neither states one.
    if (ours.ackTimerMs && theirs.ackTimerMs) p.ackTimerMs = std::max(*ours.ackTimerMs, *theirs.ackTimerMs);
    else p.ackTimerMs = ours.ackTimerMs ? ours.ackTimerMs : theirs.ackTimerMs;
    p.retries = Smaller(ours.retries, theirs.retries, 10);
    return p;
}

}  // namespace harbor
