// What the main window shows outside the panes and the edit boxes, kept by
// the station: front ends draw it and hear of each change.
#pragma once

#include <functional>
#include <string>

namespace harbor {

enum class ShownValue { Status, SoundModem, Beacon };

struct ShownValues {
    std::string status;
    // The sound modem the terminal started, as its box names it.
    std::string soundModem;
    // The beacon button's caption: untouched, "Beacon ON" or "Beacon OFF".
    std::string beacon = "Beacon On or Off";
    // Told after every change, also to the same text.
    std::function<void(ShownValue, const std::string&)> onChange;
};

}  // namespace harbor
