// Which pane the converse box shows and what the hidden panes hold.
#pragma once

#include <array>
#include <optional>
#include <deque>
#include <string>

#include "panes/pane_document.h"

namespace harbor {

struct PaneState {
    int ActiveChannel = 1;   // 0 monitor, 1..5 channels
    std::array<bool, 6> PaneConnected{};
    std::array<std::string, 6> PaneCaption;
    // Panes 1..5 while hidden; the shown one lives in the converse box.
    std::array<PaneDocument, 6> PaneText;
    std::array<bool, 6> ChannelCommandMode{};
    // A station's line that its last frame left unfinished, per pane: that
    // station's next frame goes on with it while the pane still ends with
    // exactly that text.
    struct OpenLine {
        std::string from;
        std::string tail;
    };
    std::array<std::optional<OpenLine>, 6> OpenReceivedLine;
    // Lines typed on each pane, newest last (at most 100), and the one shown
    // while Up and Down walk them (size() = none).
    std::array<std::deque<std::string>, 6> History;
    std::array<std::size_t, 6> HistoryAt{};
};

}  // namespace harbor
