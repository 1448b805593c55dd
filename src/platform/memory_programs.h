// Programs in memory: a process list the test sets, and the starts asked for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/programs.h"

namespace harbor {

class MemoryPrograms : public Programs {
public:
    struct Start {
        std::string path;
        std::string folder;
        std::string logPath;
    };
    std::vector<std::string> runningNames() const override { return running; }
    std::optional<std::string> start(const std::string& path, const std::string& folder,
                                     const std::string& logPath) override {
        starts.push_back({path, folder, logPath});
        if (failure) return failure;
        if (startedRuns) running.push_back(path.substr(path.find_last_of('/') + 1));
        return std::nullopt;
    }
    std::vector<std::string> running;
    std::vector<Start> starts;
    std::optional<std::string> failure;  // set: every start fails so
    bool startedRuns = true;             // a started program shows in the list
};

}  // namespace harbor
