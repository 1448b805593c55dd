// The AGW packet engine protocol (a sound modem's "AGWPE" TCP port): the
// 36-byte header every message starts with, and the messages this terminal
// sends. No I/O: bytes in, bytes out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/text.h"

namespace harbor {

inline constexpr std::size_t kAgwHeaderLength = 36;
// Call fields are 10 bytes, a NUL-terminated text of at most 9 characters.
inline constexpr std::size_t kAgwCallLength = 10;
// Longer than any message an engine sends for one frame (an AX.25 frame with
// eight digipeaters and 2,048 bytes of information, or its monitor text); a
// header that announces more is garbage.
inline constexpr std::uint32_t kMaxAgwDataLength = 8192;
// AGW radio ports a terminal may name: the KISS port nibble's range.
inline constexpr int kMaxAgwRadioPort = 15;
// More radio ports than any engine has. A header's data kind, an ASCII
// letter, is above it: a stream read four bytes late does not pass for one.
inline constexpr int kMaxAgwPortNumber = 63;

// Data kinds this terminal uses.
inline constexpr char kAgwRawFrame = 'K';        // a raw AX.25 frame, either way
inline constexpr char kAgwRawMonitoring = 'k';   // toggles raw frames to this client

struct AgwHeader {
    std::uint8_t port = 0;
    char kind = 0;
    std::uint8_t pid = 0;
    std::string callFrom;
    std::string callTo;
    std::uint32_t dataLength = 0;
    std::uint32_t user = 0;
};

struct AgwFrame {
    AgwHeader header;
    Bytes data;
};

// Header and data as they go on the wire; dataLength is the data's size.
// Calls longer than 9 characters are cut; nothing when the data is longer
// than kMaxAgwDataLength.
Bytes EncodeAgwFrame(const AgwHeader& header, ByteView data);
// The header at the start of `bytes` (at least kAgwHeaderLength of them), or
// nothing when it cannot be one: reserved bytes not zero, a port beyond
// kMaxAgwPortNumber, a data kind that is not a letter, or a data length
// beyond kMaxAgwDataLength.
std::optional<AgwHeader> DecodeAgwHeader(ByteView bytes);

// 'k': raw frames of every radio port to this client from now on. The engine
// toggles on each one, and starts every new client with them off.
Bytes AgwRawMonitoringRequest(int radioPort);
// 'K': one AX.25 frame (no FCS) to transmit on the radio port, behind the
// leading byte the protocol gives the port in (port << 4). Nothing when the
// frame cannot go.
Bytes AgwRawFrameMessage(int radioPort, std::string_view callFrom, std::string_view callTo, ByteView ax25);
// The AX.25 frame of a received 'K' message (behind its leading byte); an
// empty view for any other message or a 'K' without a frame.
ByteView AgwRawFramePayload(const AgwFrame& frame);

}  // namespace harbor
