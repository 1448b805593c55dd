// What a digipeater transmits of a frame it hears: the same frame with its own
// address in the path marked as repeated.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace harbor {

// Addresses a digipeater answers to, each "CALL" or "CALL-n"; nothing for a
// call an AX.25 address cannot carry.
class DigipeaterCalls {
public:
    bool add(std::string_view call);
    bool empty() const { return calls_.empty(); }
    // The copy to transmit when the first address of the frame's path that
    // has not repeated it yet is one of these calls (letters and SSID); nothing
    // otherwise, or when the address field is malformed or holds more
    // digipeaters than AX.25 allows.
    std::optional<Bytes> repeat(ByteView frame) const;

private:
    std::vector<Bytes> calls_;   // 7-byte encoded addresses
};

}  // namespace harbor
