// The operator's actions, one table for every front end: the console's
// commands, the window's buttons and keys, and macro lines run them by name,
// inside the station's gate. No front end calls the procedures behind them
// by itself.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace harbor {

struct Station;

// Where an action's answers go: the console prints them as tagged lines ("BOX: ...", "BEACON: ...");
// the window shows `box` lines in a message box and may ignore `info`.
class ActionReply {
public:
    virtual ~ActionReply() = default;
    virtual void box(std::string_view text) = 0;                         // a problem or a question's answer
    virtual void info(std::string_view tag, std::string_view text) = 0;  // e.g. ("BEACON", caption)
};

struct OperatorAction {
    std::string_view name;  // lower case, no slash: "beacon", "pane", "send"
    std::string_view args;  // "[N]", "N", "PATH", "" ...
    // For /help; a line break continues it on an indented line.
    std::string_view help;
    void (*run)(Station& st, std::string_view args, ActionReply& reply);
};

std::span<const OperatorAction> OperatorActions();
// Any case, with or without "/".
const OperatorAction* FindOperatorAction(std::string_view name);
// "/name args" or "name args": runs it; false (and a box line) when no such action.
bool RunOperatorAction(Station& st, std::string_view line, ActionReply& reply);
// The /help text, one entry per action, from the table.
std::string OperatorActionHelp();

}  // namespace harbor
