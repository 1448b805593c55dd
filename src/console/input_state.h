// How the next typed line is taken, and the digipeater of the next connect.
#pragma once

#include <string>

namespace harbor {

struct InputState {
    bool LocalCommandMode = false;
    bool LocalMailboxMode = false;
    bool MailboxWaitEnter = false;
    bool ViaEnabled = false;
    std::string ViaCallsign;
    std::string SerialMode = "KISS";
};

}  // namespace harbor
