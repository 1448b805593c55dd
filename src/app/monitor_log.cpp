/*
 * Appends monitor lines to a file through a 64 KiB buffer, so a busy channel does not cost a
 * system call per line. write() fills the buffer, and FlushMonitorLog empties it and reports the
 * first failure once. Without an open file, both writing and flushing do nothing.
 */
#include "app/monitor_log.h"

#include <cerrno>

#include "station/console/console_output.h"
#include <cstring>

namespace harbor {

std::string MonitorLogLine(std::string_view line) {
    std::string out;
    out.reserve(line.size() + 8);
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t run = i;
        while (run < line.size() && (static_cast<unsigned char>(line[run]) >= 0x20 || line[run] == '\t')) ++run;
        out.append(line.substr(i, run - i));
        if (run == line.size()) break;
        char buf[8];
        // A carriage return becomes <0x0d>: six characters and the terminator, which fit the eight
        // bytes. Bytes from 0x80 up are copied unchanged.
        std::snprintf(buf, sizeof buf, "<0x%02x>", static_cast<unsigned char>(line[run]));
        out.append(buf);
        i = run + 1;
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
    if (std::fwrite(out.data(), 1, out.size(), file_) != out.size()) failed();
    dirty_ = true;
}

void MonitorLog::flush() {
    if (file_ && dirty_ && std::fflush(file_) != 0) failed();
    dirty_ = false;
}

void MonitorLog::failed() {
    // errno is read before another call can change it. Clearing the stream's error flag lets later
    // lines be tried again.
    if (error_.empty()) error_ = std::strerror(errno);
    std::clearerr(file_);
}

void FlushMonitorLog(MonitorLog* log, Station& st) {
    if (!log) return;
    log->flush();
    if (auto error = log->takeError()) {
        PrintConverse(st, "*** Monitor log cannot be written: " + *error + "\r\n");
        SetStatus(st, "Monitor log cannot be written");
    }
}

std::optional<std::string> MonitorLog::takeError() {
    if (error_.empty() || errorTaken_) return std::nullopt;
    errorTaken_ = true;
    return error_;
}

}  // namespace harbor
