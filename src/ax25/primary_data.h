// Text over the primary connection: the send queue, I frames, RR, REJ.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/text.h"

namespace harbor {

struct Station;

inline constexpr std::size_t kMaxIFrameText = 200;
// Our own unacknowledged I frame is sent again after T1, at most this often.
inline constexpr float kIFrameT1 = 6.0f;
inline constexpr float kIFrameT1Via = 16.0f;
inline constexpr int kIFrameRetries = 10;

// Applies a received N(R); returns how many frames it acknowledged.
int PrimaryAcceptNr(Station& st, int nr);
void PrimaryReceiveIFrame(Station& st, ByteView frame, std::uint8_t c, std::size_t k, int n);
void SendRR_KISS(Station& st, bool pollFinal, bool response);
void PrimaryQueueText(Station& st, std::string_view text);
void PrimaryFlushQueue(Station& st);
void PrimarySendIFrame(Station& st, std::string_view text);
void PrimaryHandleRej(Station& st, ByteView frame, std::uint8_t c);
// RR and RNR of the primary connection.
void HandleRR_KISS(Station& st, std::uint8_t c, ByteView frame);
// Link-timer step: resend our unacknowledged I frame, or give the link up.
void PrimaryCheckIFrameTimeout(Station& st);
// True for a command frame (C bit in the destination) with the P bit set.
bool IsPolledCommand(ByteView frame, std::uint8_t c);

}  // namespace harbor
