// Where a link, the beacon or unproto hands a frame: one TNC port.
#pragma once

#include "core/text.h"

namespace harbor {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Nothing is sent (and nothing said) while the port is closed, or for a
    // frame the port cannot carry.
    virtual void sendFrame(ByteView ax25) = 0;
    // The port is up and would carry a frame now.
    virtual bool canSend() const = 0;
};

}  // namespace harbor
