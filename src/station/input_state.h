// How the next typed line is taken.
#pragma once

#include <string>

namespace harbor {

struct InputState {
    bool LocalCommandMode = false;
    bool LocalMailboxMode = false;
    bool MailboxWaitEnter = false;
    std::string SerialMode = "KISS";
};

}  // namespace harbor
