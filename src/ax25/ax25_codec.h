// AX.25 frame layout: address encoding, the digipeater slot, control bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/text.h"

namespace harbor {

inline constexpr std::size_t kAddressLength = 7;
inline constexpr std::size_t kHeaderLength = 14;   // destination + source
inline constexpr std::uint8_t kPidNoLayer3 = 0xF0;
inline constexpr std::uint8_t kPidEscape = 0xFE;
inline constexpr std::uint8_t kPfBit = 0x10;

inline constexpr std::uint8_t kCtlSabm = 0x3F;
inline constexpr std::uint8_t kCtlDisc = 0x53;
inline constexpr std::uint8_t kCtlUa = 0x63;
inline constexpr std::uint8_t kCtlDm = 0x0F;
inline constexpr std::uint8_t kCtlUi = 0x03;
inline constexpr std::uint8_t kCtlFrmr = 0x87;

enum class FrameKind { I, RR, RNR, REJ, OtherS, SABM, SABME, UA, DISC, DM, UI, XID, FRMR, OtherU };

FrameKind ClassifyControl(std::uint8_t c);
inline bool IsIFrame(std::uint8_t c) { return (c & 0x01) == 0; }
inline bool IsSFrame(std::uint8_t c) { return (c & 0x03) == 0x01; }
inline int NrOf(std::uint8_t c) { return c >> 5; }
inline int NsOf(std::uint8_t c) { return (c >> 1) & 7; }
inline bool PfOf(std::uint8_t c) { return (c & kPfBit) != 0; }

// Writes the 7-byte address of a callsign text ("CALL" or "CALL-n") at
// frame[offset]; the caller sizes the frame. SSID byte 0x60 + SSID * 2.
void Ax25EncodeCall(std::string_view call, Bytes& frame, std::size_t offset);
// "CALL" or "CALL-n" from the address at offset; "UNKNOWN" when the frame is
// too short.
std::string Ax25DecodeCall(ByteView frame, std::size_t offset);
// Puts a digipeater address at offset 14 and moves the extension bit to it.
// The frame must already hold the control byte at 21.
void InsertVia(Bytes& frame, std::string_view viaCall);

// Offset of the control byte after walking the address field, or nothing
// when the address field is malformed (too short, no end mark, the end mark
// on the destination, nothing after the addresses).
std::optional<std::size_t> WalkAddresses(ByteView frame);

// The SSID of a callsign text: the number after the first "-", low four bits.
int CallSsid(std::string_view call);

}  // namespace harbor
