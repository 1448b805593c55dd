// Received frames of channels 2..5.
#pragma once

#include <cstdint>

#include "core/text.h"

namespace harbor {

struct Station;

// The four definitions in channel_link.cpp have empty bodies, so calling these changes no channel
// record and sends nothing.
void ChannelReceiveIFrame(Station& st, int n, ByteView frame, std::size_t k);
void ChannelReceiveRR(Station& st, int n, std::uint8_t c);
void ChannelHandleUa(Station& st, int n, ByteView frame);
void ChannelHandleDisc(Station& st, int n, ByteView frame);

}  // namespace harbor
