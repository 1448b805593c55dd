#include "app/monitor_log.h"

namespace harbor {

std::string MonitorLogLine(std::string_view line) {
    std::string out;
    out.reserve(line.size() + 1);
    for (char c : line) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "<0x%02x>", u);
            out.append(buf);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('\n');
    return out;
}

MonitorLog::MonitorLog(const std::string& path) : file_(std::fopen(path.c_str(), "ab")) {
    if (file_) std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
}

MonitorLog::~MonitorLog() {
    if (file_) std::fclose(file_);
}

void MonitorLog::write(std::string_view line) {
    if (!file_) return;
    std::string out = MonitorLogLine(line);
    std::fwrite(out.data(), 1, out.size(), file_);
    dirty_ = true;
}

void MonitorLog::flush() {
    if (file_ && dirty_) std::fflush(file_);
    dirty_ = false;
}

}  // namespace harbor
