#pragma once

#include <string>

#include "platform/colour.h"

namespace harbor {

inline constexpr float kDefaultFontSize = 12.0f;
inline constexpr float kMinFontSize = 6.0f;
inline constexpr float kMaxFontSize = 72.0f;

struct DisplaySettings {
    OleColor ConverseBackColor = 16777215;
    OleColor ConverseTextColor = 0;
    OleColor ConverseReceiveColor = 16711680;
    OleColor ConverseTransmitColor = 32768;
    float ConverseFontSize = kDefaultFontSize;
    // The converse panes' and the monitor's font family; empty: the
    // window's own.
    std::string ConverseFontFamily;
    // Received lines of the converse panes start with the time.
    bool Timestamps = false;
};

}  // namespace harbor
