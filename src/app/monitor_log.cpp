/*
 * Appends monitor lines to a file through a buffer and keeps the text of the first error for one
 * report. A failure may show in write or only in flush, so both check for it, and FlushMonitorLog
 * flushes before it asks for the error.
 */
#include "app/monitor_log.h"

#include <cerrno>
#include <cstring>

#include "app/console_stream.h"
#include "station/console/console_output.h"

namespace harbor {

std::string MonitorLogLine(std::string_view line) {
    std::string out;
    out.reserve(line.size() + 8);
    AppendVisible(out, line);
    out.push_back('\n');
    return out;
}

MonitorLog::MonitorLog(const std::string& path) : file_(std::fopen(path.c_str(), "ab")) {
    // setvbuf must come before any other use of the stream; 1 << 16 is 65536 bytes.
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
    // errno must be read before another library call can change it; later errors leave the first
    // text in place.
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
