/*
 * The outermost handler sets busy_, then works off the queue in order of arrival before afterEach
 * runs.
 */
#include "app/handler_gate.h"

#include <utility>

namespace harbor {

namespace {

struct Hold {
    explicit Hold(bool& flag) : flag_(flag) { flag_ = true; }
    ~Hold() { flag_ = false; }
    bool& flag_;
};

}  // namespace

void HandlerGate::deliver(std::function<void()> handler) {
    if (busy_) {
        waiting_.push_back(std::move(handler));
        return;
    }
    {
        Hold hold(busy_);
        handler();
        drain();
    }
    if (afterEach) afterEach();
}

void HandlerGate::runNow(const std::function<void()>& handler) {
    if (busy_) {
        // Runs nested in the current handler, ahead of those waiting.
        handler();
        return;
    }
    {
        Hold hold(busy_);
        handler();
        drain();
    }
    if (afterEach) afterEach();
}

void HandlerGate::drain() {
    // Handlers run here may deliver more; those join the end and are run too.
    while (!waiting_.empty()) {
        auto next = std::move(waiting_.front());
        waiting_.pop_front();
        next();
    }
}

}  // namespace harbor
