// Which pane the converse box shows; the panes themselves belong to their channels.
#pragma once

namespace harbor {

struct PaneState {
    int ActiveChannel = 1;   // 0 monitor, 1..5 channels
};

}  // namespace harbor
