// Any TNC port by its number: opened, closed, listed. Port 1 is also what
// the main window's buttons open.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace harbor {

struct Station;

// Opens port n as its set-up says; the refusal when it cannot be tried
// ("There is no port 3", "Port 2 is open").
std::optional<std::string> OpenPort(Station& st, int n);
// Closes port n; the links on it end first, each pane told.
std::optional<std::string> ClosePort(Station& st, int n);
// One line for each port that exists: its number and name, kind, address
// and whether it is open.
std::vector<std::string> PortLines(const Station& st);

}  // namespace harbor
