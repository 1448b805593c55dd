// One AGW engine link carrying raw AX.25 frames, without I/O: bytes from the
// engine and the time in, the radio port's frames out; a frame to send in,
// the message for the engine out. The terminal runs its own link layer on
// top, as over KISS.
#pragma once

#include <functional>
#include <string_view>

#include "agw/agw_receiver.h"
#include "agw/sent_frames.h"
#include "core/text.h"

namespace harbor {

class AgwRawLink {
public:
    using FrameSink = std::function<void(ByteView ax25)>;

    // The socket came up: a fresh receive buffer, and the message that asks
    // the engine for raw frames.
    Bytes open(int radioPort);
    // The 'K' message that transmits one AX.25 frame (its calls shown in the
    // header), or nothing when the frame cannot go. Noted, so that the
    // engine's echo of it is known.
    Bytes send(ByteView ax25, int radioPort, std::string_view callFrom, std::string_view callTo, float now);
    // Received bytes: each raw frame heard on the radio port goes to sink;
    // other radio ports' frames, our own coming back, other messages and
    // garbage are dropped.
    void receive(ByteView bytes, int radioPort, float now, const FrameSink& sink);

private:
    AgwReceiver receiver_;
    SentFrames sent_;
};

}  // namespace harbor
