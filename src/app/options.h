#pragma once

#include <optional>
#include <string>

namespace harbor {

struct Options {
    bool console = false;
    std::string home;        // program folder: settings files are found from it
    std::string monitorLog;  // empty: none
};

// Parses the command line; an error message when it cannot be used.
std::optional<Options> ParseOptions(int argc, char** argv, const std::string& executableFolder,
                                    std::string& error);

inline constexpr const char* kUsage =
    "usage: harbor-terminal [--console] [--home DIR] [--monitor-log FILE]\n"
    "  --console          run without a window: converse text on stdout, typed lines on stdin\n"
    "  --home DIR         program folder holding the settings files (default: HARBOR_HOME,\n"
    "                     else the folder of the executable)\n"
    "  --monitor-log FILE append every monitor line to FILE\n";

}  // namespace harbor
