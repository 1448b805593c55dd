#pragma once

#include <string>

namespace harbor {

// Time of day in seconds since local midnight, as every timeout reads it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual float secondsSinceMidnight() const = 0;
    // Today as "YYYY-MM-DD", for files kept per day.
    virtual std::string isoDate() const = 0;
};

}  // namespace harbor
