/*
 * Decides whether a heard frame is to be repeated and makes the copy to send. Calls are kept
 * already encoded, so each frame is compared byte by byte without decoding its addresses.
 */
#include "ax25/digipeat.h"

#include <algorithm>

#include "ax25/address_line.h"
#include "ax25/ax25_codec.h"
#include "core/callsign.h"

namespace harbor {

namespace {

constexpr std::uint8_t kRepeated = 0x80;
// Leaves out the repeated flag, the reserved bits and the end mark, which may differ between two
// forms of the same address.
constexpr std::uint8_t kSsidBits = 0x1E;

bool SameAddress(const Bytes& call, ByteView frame, std::size_t at) {
    return std::equal(call.begin(), call.begin() + 6, frame.begin() + static_cast<long>(at)) &&
           (call[6] & kSsidBits) == (frame[at + 6] & kSsidBits);
}

}  // namespace

bool DigipeaterCalls::add(std::string_view call) {
    if (!IsValidCallsign(call)) return false;
    Bytes address(kAddressLength, 0);
    Ax25EncodeCall(NormalCall(call), address, 0);
    calls_.push_back(std::move(address));
    return true;
}

std::optional<Bytes> DigipeaterCalls::repeat(ByteView frame) const {
    auto control = WalkAddresses(frame);
    if (!control) return std::nullopt;
    const std::size_t end = *control;
    // Eight digipeaters put the control byte at 14 + 8 * 7 = 70 at the latest.
    if (end > kHeaderLength + kMaxDigipeaters * kAddressLength) return std::nullopt;
    for (std::size_t at = kHeaderLength; at < end; at += kAddressLength) {
        if (frame[at + 6] & kRepeated) continue;
        // Only the first address not yet repeated counts: one of ours further along has to wait
        // for those before it.
        if (std::none_of(calls_.begin(), calls_.end(), [&](const Bytes& c) { return SameAddress(c, frame, at); }))
            return std::nullopt;
        Bytes copy(frame.begin(), frame.end());
        copy[at + 6] |= kRepeated;
        return copy;
    }
    // Reached when the path is empty or wholly repeated.
    return std::nullopt;
}

}  // namespace harbor
