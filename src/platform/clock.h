#pragma once

namespace harbor {

// Time of day in seconds since local midnight, as every timeout reads it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual float secondsSinceMidnight() const = 0;
};

}  // namespace harbor
