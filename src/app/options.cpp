/*
 * Reads the command line into Options, which then act in two places: PrepareFiles makes the
 * folders and tries the log file, and ApplyOptions sets the addresses and ports on a loaded
 * station. Parsing stops at the first argument it cannot use and returns nothing, with the reason
 * in error. Addresses stay text in Options: they are checked while parsing and parsed again when
 * applied.
 */
#include "app/options.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/port_devices.h"
#include "setup/store_settings.h"
#include "station/station.h"
#include "station/transport/port_control.h"
#include "station/transport/tcp_link.h"

namespace harbor {

std::optional<Options> ParseOptions(int argc, char** argv, const std::string& executableFolder,
                                    std::string& error) {
    Options o;
    // The environment comes first so that --home can override it; an empty HARBOR_HOME counts as
    // unset.
    if (const char* env = std::getenv("HARBOR_HOME"); env && *env) o.home = env;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the next argument as it stands, leading dashes included, and moves i past it so
        // the loop does not read it as an option.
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
        } else if (arg == "--kiss" || arg == "--agw") {
            const bool agw = arg == "--agw";
            std::string address;
            if (!value(address)) return std::nullopt;
            if (!ParseTcpAddress(address)) {
                error = std::string(arg) + " needs HOST:PORT, not " + address;
                return std::nullopt;
            }
            // The first --kiss and the first --agw both belong to port 1. With --kiss A --agw B
            // --kiss C, A and B are port 1's two addresses and C becomes port 2.
            std::string& first = agw ? o.agw : o.kiss;
            if (first.empty()) {
                first = address;
            } else if (static_cast<int>(o.morePorts.size()) + 1 < kMaxPorts) {
                // The + 1 in the test counts port 1, so morePorts holds at most kMaxPorts - 1
                // entries.
                o.morePorts.push_back({agw, address});
            } else {
                error = "at most " + std::to_string(kMaxPorts) + " ports: port 1 and " +
                        std::to_string(kMaxPorts - 1) + " more --kiss or --agw";
                return std::nullopt;
            }
        } else if (arg == "--log-dir") {
            if (!value(o.logDir)) return std::nullopt;
        } else if (arg == "--monitor-detail") {
            o.monitorDetail = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else {
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
    }
    if (o.home.empty()) o.home = executableFolder;
    // An installed program lives in a folder its user cannot write
    // (/usr/bin): its files go to the user's data folder instead.
    if (o.home == executableFolder && ::access(executableFolder.c_str(), W_OK) != 0) {
        // Also reached when --home or HARBOR_HOME names that same folder. With HOME=/home/op and
        // no XDG_DATA_HOME, home becomes /home/op/.local/share/harbor-terminal; with neither set,
        // the executable's folder stays.
        const char* data = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (data && *data) o.home = std::string(data) + "/harbor-terminal";
        else if (home && *home) o.home = std::string(home) + "/.local/share/harbor-terminal";
    }
    // The folder as the platform reports it: no trailing separator but at the root.
    while (o.home.size() > 1 && o.home.back() == '/') o.home.pop_back();
    return o;
}

void ApplyOptions(const Options& options, Station& st) {
    st.MonitorDetail = options.monitorDetail;
    if (!options.logDir.empty()) st.SessionLogFolder = options.logDir;
    if (auto kiss = ParseTcpAddress(options.kiss)) {
        st.ports[1].tcp.Host = kiss->host;
        st.ports[1].tcp.Port = kiss->port;
    }
    if (auto agw = ParseTcpAddress(options.agw)) {
        st.ports[1].agw.Host = agw->host;
        st.ports[1].agw.Port = agw->port;
        // With both --kiss and --agw given, the KISS address is still set, but the protocol ends
        // as AGW.
        st.tnc.protocol = TncProtocol::Agw;
    }
    int number = 2;
    for (const auto& more : options.morePorts) {
        const auto address = ParseTcpAddress(more.address);
        if (!address || !PortList::Valid(number)) continue;
        // number moves on only when a port is added, so a skipped entry leaves no gap.
        AddTcpPort(st, number++, more.agw ? TncProtocol::Agw : TncProtocol::Kiss, *address);
    }
    ShowTcpAddress(st);
}

std::optional<std::string> PrepareFiles(const Options& o) {
    std::error_code ec;
    if (!std::filesystem::is_directory(o.home, ec)) {
        std::filesystem::create_directories(o.home, ec);
        if (ec || !std::filesystem::is_directory(o.home))
            return "cannot create the program folder " + o.home + ": " + (ec ? ec.message() : "not a folder");
    }
    if (!o.logDir.empty()) {
        // ec only words the message: what decides is whether the folder is there afterwards.
        std::filesystem::create_directories(o.logDir, ec);
        if (!std::filesystem::is_directory(o.logDir))
            return "cannot create the session log folder " + o.logDir + ": " + (ec ? ec.message() : "not a folder");
    }
    if (!o.monitorLog.empty()) {
        // Append mode creates a missing file and leaves an existing one's lines in place.
        std::FILE* f = std::fopen(o.monitorLog.c_str(), "ab");
        if (!f) return "cannot open the monitor log " + o.monitorLog + ": " + std::strerror(errno);
        std::fclose(f);
    }
    return std::nullopt;
}

}  // namespace harbor
