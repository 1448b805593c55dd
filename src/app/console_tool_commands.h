// The console's /unproto, /heard and /timestamps.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace harbor {

struct Station;

// Handles the command if it is one of them; `tagged` writes a console line.
bool ToolConsoleCommand(Station& st, const std::string& name, const std::string& arg,
                        const std::function<void(std::string_view)>& tagged);

}  // namespace harbor
