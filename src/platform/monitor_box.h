#pragma once

#include <string>
#include <string_view>

namespace harbor {

// The monitor pane: decoded lines, newest last. Appending costs the same
// however much the box holds; beyond its line limit the oldest lines drop.
class MonitorBox {
public:
    virtual ~MonitorBox() = default;
    virtual void appendLine(std::string_view line) = 0;
    virtual void clear() = 0;
    // Plain text, each line followed by CR LF.
    virtual std::string text() const = 0;
    virtual void setMaxLines(int lines) = 0;
    // Empty: the box's own family.
    virtual void setFontFamily(std::string_view family) = 0;
};

inline constexpr int kDefaultMonitorLines = 10000;

}  // namespace harbor
