// "Restart Program": which executable the fresh copy is, after asking.
#pragma once

#include <functional>
#include <string>

namespace harbor {

struct Station;

// Asks the operator; on Yes reads "Terminalprogram.DAT", checks the program
// is there and hands its path to `restart` (else a box says why).
void CmdRestartClick(Station& st, std::function<void(const std::string& program)> restart);

// "ENTER" on the start screen: the port display from "PortNumber.txt".
void ShowPortOnEnter(Station& st);

}  // namespace harbor
