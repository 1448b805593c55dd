// Other programs on this computer: which are running, and starting one.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace harbor {

class Programs {
public:
    virtual ~Programs() = default;
    // File names (no folder) of the executables of every running process.
    virtual std::vector<std::string> runningNames() const = 0;
    // Starts `path` with no arguments and no shell, detached, in `folder`,
    // its output appended to `logPath`. The reason when it cannot start.
    virtual std::optional<std::string> start(const std::string& path, const std::string& folder,
                                             const std::string& logPath) = 0;
};

}  // namespace harbor
