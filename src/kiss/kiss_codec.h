// KISS byte framing: escaping for the wire and unescaping of received bodies.
#pragma once

#include <cstdint>

#include "core/text.h"

namespace harbor {

inline constexpr std::uint8_t FEND = 0xC0;
inline constexpr std::uint8_t FESC = 0xDB;
inline constexpr std::uint8_t TFEND = 0xDC;
inline constexpr std::uint8_t TFESC = 0xDD;
inline constexpr std::uint8_t kKissDataCommand = 0x00;
// FEND, command and FEND included.
inline constexpr std::size_t kMaxKissFrame = 4097;

// FEND, the body escaped, FEND: any KISS frame, command byte included in body.
Bytes KissWrap(ByteView body);
// FEND, the data command for `port` (0..15, in the high nibble),
// escaped-frame FEND, or an empty array when the result would exceed
// kMaxKissFrame.
Bytes KissEncodeFrame(ByteView ax25, int port = 0);

// Unescapes the bytes between two FENDs into out (cleared first). A FESC
// before any byte other than TFEND/TFESC yields that byte; a trailing FESC
// is dropped.
void KissUnescape(ByteView body, Bytes& out);

}  // namespace harbor
