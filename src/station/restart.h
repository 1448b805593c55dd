// "Restart Program": which executable the fresh copy is, after asking.
#pragma once

#include <optional>
#include <string>

namespace harbor {

struct Station;

// Asks the operator, reads "Terminalprogram.DAT" and checks the program is
// there; the path to start, or nothing (a box has said why, or No).
std::optional<std::string> CmdRestartClick(Station& st);

// "ENTER" on the start screen: the port display from "PortNumber.txt".
void ShowPortOnEnter(Station& st);

}  // namespace harbor
