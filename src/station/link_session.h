// What a link's in-sequence information fields are for. The converse pane
// takes them by default; file transfer and the mailbox dialogue plug in here.
#pragma once

#include <cstdint>

#include "core/text.h"

namespace harbor {

struct Station;

class LinkSession {
public:
    virtual ~LinkSession() = default;
    virtual void onData(Station& st, int channel, std::uint8_t pid, ByteView info) = 0;
    // Everything sent has been acknowledged and nothing waits.
    virtual void onWindowOpen(Station&, int) {}
    virtual void onLinkDown(Station&, int) {}
};

// Text for the channel's pane.
class ConverseSession : public LinkSession {
public:
    void onData(Station& st, int channel, std::uint8_t pid, ByteView info) override;
};

}  // namespace harbor
