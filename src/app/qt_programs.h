// Running programs from /proc, and detached starts through QProcess.
#pragma once

#include "platform/programs.h"

namespace harbor {

class QtPrograms : public Programs {
public:
    std::vector<std::string> runningNames() const override;
    std::optional<std::string> start(const std::string& path, const std::string& folder,
                                     const std::string& logPath) override;
};

}  // namespace harbor
