// How the next typed line is taken.
#pragma once

#include <string>

namespace harbor {

struct InputState {
    bool LocalCommandMode = false;
    bool LocalMailboxMode = false;
    bool MailboxWaitEnter = false;
    // ENTER was pressed: the next output starts on a new line.
    bool EchoLineBreak = false;
};

}  // namespace harbor
