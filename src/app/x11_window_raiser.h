// The mail hand-off on an X11 display, through libxcb.
#pragma once

#include <string>

#include "platform/window_raiser.h"

namespace harbor {

class X11WindowRaiser : public WindowRaiser {
public:
    // `display` as in $DISPLAY; empty: there is no X11 display (Wayland, console).
    explicit X11WindowRaiser(std::string display) : display_(std::move(display)) {}
    bool raiseWindowTitled(const std::string& title) override;

private:
    std::string display_;
};

// The display to hand to X11WindowRaiser: $DISPLAY when Qt itself runs on X11, else none.
std::string X11DisplayForQt();

}  // namespace harbor
