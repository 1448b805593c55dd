// The console's serial commands: /serial, /setkiss MODEL and
// /serial-setup PORT RATE HANDSHAKE MODE, the window's serial buttons.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace harbor {

struct Station;

// Handles the command if it is one of them; `tagged` writes a console line.
bool SerialConsoleCommand(Station& st, const std::string& name, const std::string& arg,
                          const std::function<void(std::string_view)>& tagged);

}  // namespace harbor
