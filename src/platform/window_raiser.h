#pragma once

#include <string>

namespace harbor {

// Brings another program's top-level window to the front.
class WindowRaiser {
public:
    virtual ~WindowRaiser() = default;
    // Restores the window whose title is exactly `title` if it is minimized and
    // raises it; false when there is none or no window system to ask.
    virtual bool raiseWindowTitled(const std::string& title) = 0;
};

}  // namespace harbor
