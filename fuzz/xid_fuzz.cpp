// Arbitrary bytes as the field of a far station's XID: taken apart or
// refused, never read past; what is taken stays within what a link uses,
// and what we would answer with reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ax25/xid.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto theirs = harbor::DecodeXid(harbor::ByteView(data, size));
    if (!theirs) return 0;
    if (theirs->windowRx && (*theirs->windowRx < 1 || *theirs->windowRx > 127)) std::abort();
    if (theirs->iFieldRx && *theirs->iFieldRx < 1) std::abort();
    harbor::XidParams ours = harbor::XidDefaults(128);
    ours.windowRx = 127;
    const harbor::XidParams agreed = harbor::NegotiateXid(ours, *theirs);
    auto back = harbor::DecodeXid(harbor::EncodeXid(agreed));
    if (!back || back->windowRx != agreed.windowRx || back->iFieldRx != agreed.iFieldRx ||
        back->retries != agreed.retries || back->ackTimerMs != agreed.ackTimerMs || back->srej != agreed.srej || back->modulus != agreed.modulus)
        std::abort();
    return 0;
}
