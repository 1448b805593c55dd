// Making, accepting and ending the primary connection (channel 1).
#pragma once

#include <cstdint>
#include <string>

#include "core/text.h"

namespace harbor {

struct Station;

// Connect timing: SABM every 3 s, 5 resends; through a digipeater 8 s and 8.
inline constexpr float kSabmInterval = 3.0f;
inline constexpr int kSabmRetries = 5;
inline constexpr float kSabmIntervalVia = 8.0f;
inline constexpr int kSabmRetriesVia = 8;
// DISC every 2 s, 3 resends.
inline constexpr float kDiscInterval = 2.0f;
inline constexpr int kDiscRetries = 3;

void PrimaryInitialise(Station& st);
void PrimaryConnect(Station& st);
void PrimarySendSabm(Station& st);
void PrimarySendDisc(Station& st);
// Every received U frame other than UI.
void HandleControlFrame(Station& st, std::uint8_t c, ByteView frame);
void PrimaryHandleUa(Station& st, ByteView frame);
void Ax25ReplyUa(Station& st, ByteView frame);
void Ax25ReplyDm(Station& st, ByteView frame);
void PrimaryReset(Station& st);
void PrimaryCheckConnectTimeout(Station& st);
void PrimaryCheckDisconnectTimeout(Station& st);
// The calls of the link as its stored header holds them (own at 7, remote at 0).
std::string PrimaryOwnCall(const Station& st);
std::string PrimaryRemoteCall(const Station& st);
// Where the control byte of the link's frames stands: after the digipeater, if any.
std::size_t PrimaryControlOffset(const Station& st);
// Copies the stored header and marks it as a command or a response.
Bytes PrimaryFrameHeader(const Station& st, bool command, std::size_t extra);
// Puts the connect command's digipeater into a frame sized for it.
void Ax25InsertVia(const Station& st, Bytes& frame);

}  // namespace harbor
