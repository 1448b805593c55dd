// The progress window's side of the channels' file transfers.
#pragma once

#include "yapp/yapp_progress.h"

namespace harbor {

struct TransferState {
    YappProgress progress;
    // The channel whose transfer the progress window shows; 0: none.
    int progressChannel = 0;
};

}  // namespace harbor
