#pragma once

#include <vector>

namespace harbor {

// A macro's key: F1..F12, with or without Shift.
struct MacroKey {
    int number = 1;
    bool shift = false;
    bool operator==(const MacroKey&) const = default;
};

struct MacroState {
    // The macros running now, outermost first: one that names a running
    // macro again would never end.
    std::vector<MacroKey> running;
};

}  // namespace harbor
