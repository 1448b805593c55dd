// One station handler at a time: an input that comes while a handler runs
// (one the handler itself caused, such as an answer it queued) waits here
// until that handler has returned, so the station is never entered twice.
#pragma once

#include <deque>
#include <functional>

namespace harbor {

class HandlerGate {
public:
    // Runs now, or after the handler that is running returns.
    void deliver(std::function<void()> handler);
    // A handler whose effect must happen now (a key whose code the caller
    // reads back); it still holds the gate so others wait behind it.
    void runNow(const std::function<void()>& handler);
    bool busy() const { return busy_; }
    // After each outermost handler and the ones it held back.
    std::function<void()> afterEach;

private:
    void drain();
    bool busy_ = false;
    std::deque<std::function<void()>> waiting_;
};

}  // namespace harbor
