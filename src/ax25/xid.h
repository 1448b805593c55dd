// The information field of an AX.25 2.2 XID frame: the parameters two
// stations negotiate after a SABME connect. Each one is optional; a missing
// one keeps the value in use.
#pragma once

#include <optional>

#include "core/text.h"

namespace harbor {

struct XidParams {
    std::optional<bool> srej;        // selective reject offered (else REJ only)
    std::optional<int> modulus;      // 8 or 128
    std::optional<int> iFieldRx;     // longest information field taken, bytes
    std::optional<int> windowRx;     // I frames taken outstanding at once
    std::optional<int> ackTimerMs;   // T1
    std::optional<int> retries;      // N2
};

// AX.25 2.2's values for a far station that does not negotiate.
XidParams XidDefaults(int modulus);

Bytes EncodeXid(const XidParams& p);
// Nothing for a field that is not an XID parameter group, or whose lengths
// run past its end. Unknown parameters are skipped.
std::optional<XidParams> DecodeXid(ByteView info);

// What both sides can do: the smaller window, field and retries, SREJ only
// when both offer it. T1 takes the longer of the two: a shorter wait than
// the far station's turn resends frames still being answered.
XidParams NegotiateXid(const XidParams& ours, const XidParams& theirs);

}  // namespace harbor
