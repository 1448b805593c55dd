#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/window_raiser.h"

namespace harbor {

// Windows are titles the test lists; raising one is recorded.
class MemoryWindowRaiser : public WindowRaiser {
public:
    bool raiseWindowTitled(const std::string& title) override {
        asked.push_back(title);
        if (!windows.contains(title)) return false;
        raised.push_back(title);
        return true;
    }
    std::set<std::string> windows;
    std::vector<std::string> asked;
    std::vector<std::string> raised;
};

}  // namespace harbor
