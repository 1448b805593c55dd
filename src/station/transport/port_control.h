// Any TNC port by its number: made from the store, opened, closed, listed.
// Port 1 is also what the main window's buttons open.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "setup/store_settings.h"
#include "setup/tnc_settings.h"

namespace harbor {

struct Station;
struct PortSettings;

// The station's ports become those the store names (port 1 takes its kind,
// name and what its section overrides); a port that is open keeps its link
// until it is next opened, one the store no longer names is closed first.
void MakePorts(Station& st, const PortSettings& settings);
// Port n (2 and up) speaks KISS or AGW at that address, in place of what
// the store named for it; kept for this run only.
void AddTcpPort(Station& st, int n, TncProtocol protocol, const TcpAddress& address);
// Opens port n as its set-up says; the refusal when it cannot be tried
// ("There is no port 3", "Port 2 is open").
std::optional<std::string> OpenPort(Station& st, int n);
// Closes port n; the links on it end first, each pane told.
std::optional<std::string> ClosePort(Station& st, int n);
// One line for each port that exists: its number and name, kind, address,
// radio port and whether it is open ("2 (HF) AGW 127.0.0.1:8000 radio 1 open").
std::vector<std::string> PortLines(const Station& st);

}  // namespace harbor
