#pragma once

#include <cstdint>

namespace harbor {

// Packed colour with blue in the high byte (blue * 65536 + green * 256 + red),
// the form the settings files store.
using OleColor = std::uint32_t;

constexpr OleColor Rgb(unsigned red, unsigned green, unsigned blue) {
    return (blue & 0xFF) << 16 | (green & 0xFF) << 8 | (red & 0xFF);
}
constexpr unsigned RedOf(OleColor c) { return c & 0xFF; }
constexpr unsigned GreenOf(OleColor c) { return (c >> 8) & 0xFF; }
constexpr unsigned BlueOf(OleColor c) { return (c >> 16) & 0xFF; }

}  // namespace harbor
