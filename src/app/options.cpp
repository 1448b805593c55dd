#include "app/options.h"

#include <cstdlib>
#include <string_view>

namespace harbor {

std::optional<Options> ParseOptions(int argc, char** argv, const std::string& executableFolder,
                                    std::string& error) {
    Options o;
    if (const char* env = std::getenv("HARBOR_HOME"); env && *env) o.home = env;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (arg == "--console") {
            o.console = true;
        } else if (arg == "--home") {
            if (!value(o.home)) return std::nullopt;
        } else if (arg == "--monitor-log") {
            if (!value(o.monitorLog)) return std::nullopt;
        } else {
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
    }
    if (o.home.empty()) o.home = executableFolder;
    // The folder as the platform reports it: no trailing separator but at the root.
    while (o.home.size() > 1 && o.home.back() == '/') o.home.pop_back();
    return o;
}

}  // namespace harbor
