// A handler that arrives while another runs (an answer that handler queued)
// waits for that one to return.
#include <gtest/gtest.h>

#include <string>

#include "app/handler_gate.h"

namespace harbor {
namespace {

TEST(HandlerGate, HandlersArrivingInsideAHandlerRunAfterIt) {
    HandlerGate gate;
    std::string order;
    int flushes = 0;
    gate.afterEach = [&] { ++flushes; };
    gate.deliver([&] {
        order += "a(";
        // As an answer the handler queued would arrive.
        gate.deliver([&] { order += "b"; });
        gate.deliver([&] {
            order += "c";
            gate.deliver([&] { order += "d"; });
        });
        order += ")";
    });
    EXPECT_EQ(order, "a()bcd");
    EXPECT_EQ(flushes, 1);
    EXPECT_FALSE(gate.busy());
}

TEST(HandlerGate, AHandlerThatThrowsLeavesTheGateOpen) {
    HandlerGate gate;
    EXPECT_THROW(gate.deliver([] { throw 1; }), int);
    bool ran = false;
    gate.deliver([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(HandlerGate, RunNowRunsAtOnceAndHoldsOthersBack) {
    HandlerGate gate;
    std::string order;
    gate.runNow([&] {
        gate.deliver([&] { order += "later"; });
        order += "now,";
    });
    EXPECT_EQ(order, "now,later");
}

}  // namespace
}  // namespace harbor
