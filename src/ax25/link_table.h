// The five links, one per converse pane: 1 is the primary connection (it also
// takes calls), 2..5 are opened by the operator.
#pragma once

#include <array>
#include <string_view>

#include "ax25/link.h"

namespace harbor {

inline constexpr int kChannelCount = 5;

// Indexed 1..5; index 0 is unused so channel numbers read as in the panes.
struct ChannelTable {
    ChannelTable();
    std::array<Link, kChannelCount + 1> entry;
    Link& operator[](int n) { return entry[static_cast<std::size_t>(n)]; }
    const Link& operator[](int n) const { return entry[static_cast<std::size_t>(n)]; }
};

// Lowest channel whose link is up, being made or being ended with exactly
// these calls (remote = the frame's source, local = its destination); 0 for none.
int FindChannelByCalls(const ChannelTable& table, std::string_view remote, std::string_view local);

}  // namespace harbor
