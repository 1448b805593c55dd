// Which pane the converse box shows and what the hidden panes hold.
#pragma once

#include <array>
#include <string>

namespace harbor {

struct PaneState {
    int ActiveChannel = 1;   // 0 monitor, 1..5 channels
    std::array<bool, 6> PaneConnected{};
    std::array<std::string, 6> PaneCaption;
    std::array<std::string, 6> PaneText;
    std::array<bool, 6> ChannelCommandMode{};
};

}  // namespace harbor
