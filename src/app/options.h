#pragma once

#include <optional>
#include <string>
#include <vector>

namespace harbor {

struct Options {
    bool console = false;
    std::string home;        // program folder: settings files are found from it
    std::string monitorLog;  // empty: none
    std::string kiss;        // "HOST:PORT" of the KISS TCP port; empty: the stored one
    std::string agw;         // "HOST:PORT" of the AGW port; set: the sound-modem button speaks AGW
    bool help = false;
    bool monitorDetail = false;
    std::string logDir;      // session logs; empty: none
    // A second and later --kiss or --agw: ports 2, 3, ... in the order given,
    // for this run (the store's ports of those numbers give way).
    struct ExtraPort {
        bool agw = false;
        std::string address;   // "HOST:PORT"
    };
    std::vector<ExtraPort> morePorts;
};

// Creates the program folder if it is missing and checks that the monitor
// log can be written; the problem when not.
std::optional<std::string> PrepareFiles(const Options& options);

struct Station;
// What the command line says about a loaded station (the KISS and AGW
// addresses, the ports added for this run).
void ApplyOptions(const Options& options, Station& st);

// Parses the command line; an error message when it cannot be used.
std::optional<Options> ParseOptions(int argc, char** argv, const std::string& executableFolder,
                                    std::string& error);

inline constexpr const char* kUsage =
    "usage: harbor-terminal [--console] [--home DIR] [--monitor-log FILE] [--kiss HOST:PORT]\n"
    "                       [--agw HOST:PORT]\n"
    "  --console          run without a window: converse text on stdout, typed lines on stdin\n"
    "  --home DIR         program folder holding the settings files (default: HARBOR_HOME,\n"
    "                     else the folder of the executable, or ~/.local/share/harbor-terminal\n"
    "                     when that folder cannot be written)\n"
    "  --monitor-log FILE append every monitor line to FILE (UTF-8)\n"
    "  --kiss HOST:PORT   the sound modem's KISS TCP port (default: the stored one, else\n"
    "                     127.0.0.1:8100)\n"
    "  --agw HOST:PORT    the sound modem's AGW port; the sound-modem button then opens it\n"
    "                     instead of the KISS port (default: the stored one, else 127.0.0.1:8000)\n"
    "                     --kiss or --agw given again adds port 2, 3, ... for this run (/ports)\n"
    "  --monitor-detail   the monitor shows every frame in detail, ours included\n"
    "  --log-dir DIR      keep every link's converse text in DIR, one file per call and day\n"
    "  --help             this text\n";

}  // namespace harbor
