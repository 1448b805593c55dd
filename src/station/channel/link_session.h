// What a link's in-sequence information fields are for, behind the channel's
// file transfer: the pane's converse text by default, or the mailbox
// dialogue. The channel swaps sessions only between calls.
#pragma once

#include <cstdint>

#include "core/text.h"

namespace harbor {

struct Station;
struct Channel;

class LinkSession {
public:
    virtual ~LinkSession() = default;
    virtual void onData(Station& st, Channel& channel, std::uint8_t pid, ByteView info) = 0;
    // Everything sent has been acknowledged and nothing waits.
    virtual void onWindowOpen(Station&, Channel&) {}
    virtual void onLinkDown(Station&, Channel&) {}
};

// Text for the channel's pane.
class ConverseSession : public LinkSession {
public:
    void onData(Station& st, Channel& channel, std::uint8_t pid, ByteView info) override;
};

}  // namespace harbor
