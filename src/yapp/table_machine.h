// A machine written as a transition table: each row says, for one state and
// one input, which action of the owner runs and which state follows. The owner
// keeps the table as a static array and hands each input to fire().
#pragma once

#include <span>

namespace harbor {

template <class Owner, class State, class Input, class Arg>
class TableMachine {
public:
    using Action = void (Owner::*)(Arg);
    struct Row {
        State from;
        Input on;
        Action act;
        State to;
    };

    TableMachine(std::span<const Row> table, State initial) : table_(table), state_(initial) {}

    State state() const { return state_; }

    // For an action that cannot end where its row says (a failure, the last piece out).
    void moveTo(State s) { state_ = s; }

    // An input with no row for the current state is ignored: it changes nothing.
    // The row's state is taken before the action runs, so the action may still move on.
    void fire(Owner& owner, Input in, Arg arg) {
        for (const Row& row : table_) {
            if (row.from != state_ || row.on != in) continue;
            state_ = row.to;
            (owner.*row.act)(arg);
            return;
        }
    }

private:
    std::span<const Row> table_;
    State state_;
};

}  // namespace harbor
