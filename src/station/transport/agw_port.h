// An AGW engine as a port uses it: raw frames both ways over its TCP link.
// The terminal runs its own AX.25 link layer on top, as over KISS.
#pragma once

#include "core/text.h"

namespace harbor {

struct Station;
class TncPort;

// The socket came up: a fresh receive buffer, and raw frames asked for.
void AgwLinkUp(TncPort& port);
// One AX.25 frame to transmit on the radio port, as a 'K' message.
void SendAgwAx25(Station& st, TncPort& port, ByteView ax25);
// Received bytes: whole messages are cut out; the radio port's raw frames
// go to the dispatcher, everything else is dropped.
void AgwDataArrival(Station& st, TncPort& port, ByteView bytes);

}  // namespace harbor
