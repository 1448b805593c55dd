// --monitor-log: every monitor line is also appended to a file (UTF-8),
// written out once the batch of received bytes that produced it has been
// handled.
#pragma once

#include <optional>

#include <cstdio>
#include <string>

#include "platform/monitor_box.h"

namespace harbor {

// The line as UTF-8 (monitor lines are UTF-8 text); control characters
// inside it, and a byte that is no UTF-8, are written as <0xNN>, so each
// monitor line is exactly one line of the file and the file reads as UTF-8.
std::string MonitorLogLine(std::string_view line);

class MonitorLog {
public:
    explicit MonitorLog(const std::string& path);
    ~MonitorLog();
    bool ok() const { return file_ != nullptr; }
    void write(std::string_view line);
    void flush();
    // The first write error, once; later calls return nothing.
    std::optional<std::string> takeError();

private:
    void failed();
    std::FILE* file_ = nullptr;
    bool dirty_ = false;
    std::string error_;
    bool errorTaken_ = false;
};

struct Station;
// Writes the log out; a write error is shown once in the converse box and
// the status.
void FlushMonitorLog(MonitorLog* log, Station& st);

// A monitor box that also writes each line to a log.
class TeeMonitorBox : public MonitorBox {
public:
    TeeMonitorBox(MonitorBox& inner, MonitorLog* log) : inner_(inner), log_(log) {}
    void appendLine(std::string_view line) override {
        inner_.appendLine(line);
        if (log_) log_->write(line);
    }
    void clear() override { inner_.clear(); }
    std::string text() const override { return inner_.text(); }
    void setMaxLines(int lines) override { inner_.setMaxLines(lines); }
    void setFontFamily(std::string_view family) override { inner_.setFontFamily(family); }

private:
    MonitorBox& inner_;
    MonitorLog* log_;
};

}  // namespace harbor
