#pragma once

#include <array>
#include <memory>
#include <string>

#include "ax25/link_table.h"
#include "yapp/yapp_progress.h"
#include "yapp/yapp_session.h"

namespace harbor {

struct TransferState {
    // One file transfer machine per link (index = channel).
    std::array<std::unique_ptr<YappSession>, kChannelCount + 1> yapp;
    // The progress window's row of each channel's transfer (index = channel).
    std::array<YappProgress, kChannelCount + 1> progress;
    // Text typed for a channel while a transfer owns its link waits here
    // and goes out after it.
    std::array<std::string, kChannelCount + 1> heldText;
};

}  // namespace harbor
