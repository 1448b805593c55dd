// In-memory platform services: the console front end and the tests run the
// terminal on these.
#pragma once

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "platform/memory_programs.h"
#include "platform/memory_progress_window.h"
#include "platform/platform.h"
#include "platform/memory_converse_box.h"

namespace harbor {

class MemoryMonitorBox : public MonitorBox {
public:
    void appendLine(std::string_view line) override;
    void clear() override { lines_.clear(); }
    std::string text() const override;
    void setMaxLines(int lines) override { maxLines_ = static_cast<std::size_t>(lines); }
    void setFontFamily(std::string_view family) override { fontFamily_ = family; }
    const std::deque<std::string>& lines() const { return lines_; }
    const std::string& fontFamily() const { return fontFamily_; }
    std::function<void(std::string_view)> onLine;

private:
    std::deque<std::string> lines_;
    std::string fontFamily_;
    std::size_t maxLines_ = kDefaultMonitorLines;
};

class MemoryButton : public Button {
public:
    std::string caption() const override { return caption_; }
    void setCaption(std::string_view c) override { caption_ = std::string(c); }
    OleColor backColor() const override { return colour_; }
    void setBackColor(OleColor c) override { colour_ = c; }
    bool visible() const override { return visible_; }
    void setVisible(bool v) override { visible_ = v; }
    bool enabled() const override { return enabled_; }
    void setEnabled(bool e) override { enabled_ = e; }
    std::string toolTip() const override { return toolTip_; }
    void setToolTip(std::string_view t) override { toolTip_ = std::string(t); }
    bool marked() const override { return marked_; }
    void setMarked(bool m) override { marked_ = m; }

private:
    std::string caption_;
    std::string toolTip_;
    OleColor colour_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool marked_ = false;
};

class MemoryField : public TextField {
public:
    std::string text() const override { return text_; }
    void setText(std::string_view t) override {
        text_ = std::string(t);
        if (onChange) onChange(text_);
    }
    std::function<void(const std::string&)> onChange;

private:
    std::string text_;
};

class MemoryControls : public Controls {
public:
    MemoryControls();
    Button& button(ButtonId id) override { return buttons_[static_cast<std::size_t>(id)]; }
    TextField& field(FieldId id) override { return fields_[static_cast<std::size_t>(id)]; }
    MemoryField& memoryField(FieldId id) { return fields_[static_cast<std::size_t>(id)]; }

private:
    std::array<MemoryButton, static_cast<std::size_t>(ButtonId::Count)> buttons_;
    std::array<MemoryField, static_cast<std::size_t>(FieldId::Count)> fields_;
};

class ManualClock : public Clock {
public:
    float secondsSinceMidnight() const override { return static_cast<float>(now_); }
    std::string isoDate() const override { return date; }
    void set(float seconds) { now_ = seconds; }
    std::string date = "2026-12-16";
    // Moves forward, wrapping at midnight as a time of day does.
    void advance(float seconds);

private:
    // Kept in double so that many small steps do not drift; read as a real
    // clock would be, in single precision.
    double now_ = 36000.0;
};

// A socket that records what is sent and whose state the test sets.
class MemoryTcpClient : public TcpClient {
public:
    void connectTo(std::string_view host, std::uint16_t port) override;
    void close() override { state_ = TcpState::Closed; }
    TcpState state() const override { return state_; }
    std::uint16_t remotePort() const override { return port_; }
    const std::string& host() const { return host_; }
    bool send(ByteView bytes) override;
    void setState(TcpState s) { state_ = s; }
    std::vector<Bytes> sent;
    std::function<void(ByteView)> onSend;
    int connectCalls = 0;

private:
    TcpState state_ = TcpState::Closed;
    std::string host_;
    std::uint16_t port_ = 0;
};

// A port that records its settings and what is written; the test decides
// whether it exists, opens and takes writes.
class MemorySerialPort : public SerialPort {
public:
    void setPortNumber(int number) override { device = "COM" + std::to_string(number); }
    void setDevice(std::string_view path) override { device = std::string(path); }
    void setSettings(std::string_view s) override { settings = std::string(s); }
    void setHandshaking(Handshake h) override { handshake = h; }
    void setRtsEnable(bool on) override { rts = on; }
    void setDtrEnable(bool on) override { dtr = on; }
    void setReceiveThreshold(int t) override { threshold = t; }
    void clearBuffers() override { input.clear(); }
    void clearInput() override { input.clear(); }
    bool isAvailable() override { return available; }
    std::optional<std::string> open() override;
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    int inBufferCount() const override { return static_cast<int>(input.size()); }
    Bytes read() override { return std::exchange(input, {}); }
    bool write(ByteView bytes) override;
    std::size_t bytesToWrite() const override { return pending; }
    SerialError lastError() const override { return error; }

    std::string device;
    std::string settings;
    Handshake handshake = Handshake::None;
    bool rts = false;
    bool dtr = false;
    int threshold = 0;
    bool available = true;
    // Set: open() fails with this description.
    std::optional<std::string> openError;
    // Set: write() takes nothing and reports this.
    std::optional<SerialError> writeError;
    std::size_t pending = 0;
    SerialError error;
    Bytes input;
    Bytes written;
    std::function<void(ByteView)> onWrite;
    int opens = 0;

private:
    bool open_ = false;
};

struct ShownBox {
    std::string text;
    std::string title;
    BoxIcon icon;
};

// Boxes are recorded; a question stays open until the test answers it, as
// an operator's click arriving after the call that asked.
class MemoryMessageBoxes : public MessageBoxes {
public:
    void show(std::string_view text, std::string_view title, BoxIcon icon) override;
    void ask(std::string_view text, std::string_view title, std::function<void(BoxAnswer)> answered) override;
    // Answers the oldest open question; false when none is open.
    bool answer(BoxAnswer a);
    std::size_t openQuestions() const { return open_.size(); }
    std::vector<ShownBox> shown;
    std::function<void(const ShownBox&)> onShow;

private:
    std::deque<std::function<void(BoxAnswer)>> open_;
};

class MemorySettingsStore : public SettingsStore {
public:
    std::string get(std::string_view app, std::string_view section, std::string_view key,
                    std::string_view fallback) const override;
    bool save(std::string_view app, std::string_view section, std::string_view key,
              std::string_view value) override;
    // A store that can no longer be written (a read-only settings file).
    bool refuseWrites = false;

private:
    std::map<std::string, std::string> values_;
};

// Port 1's devices are the platform's `tcp` and `serial`; the other ports
// get their own.
class MemoryPortDevices : public PortDevices {
public:
    MemoryPortDevices(MemoryTcpClient& tcp1, MemorySerialPort& serial1) : tcp1_(tcp1), serial1_(serial1) {}
    MemoryTcpClient& tcp(int n) override { return n <= 1 ? tcp1_ : tcp_[Index(n)]; }
    MemorySerialPort& serial(int n) override { return n <= 1 ? serial1_ : serial_[Index(n)]; }

private:
    static std::size_t Index(int n) { return static_cast<std::size_t>(std::min(n, kMaxPorts) - 2); }
    MemoryTcpClient& tcp1_;
    MemorySerialPort& serial1_;
    std::array<MemoryTcpClient, kMaxPorts - 1> tcp_;
    std::array<MemorySerialPort, kMaxPorts - 1> serial_;
};

// Everything a station needs, in memory; the file system is supplied.
struct MemoryPlatform {
    explicit MemoryPlatform(FileSystem& fs) : files(fs) {}
    MemoryConverseBox converse;
    MemoryMonitorBox monitor;
    MemoryControls controls;
    ManualClock clock;
    MemoryTcpClient tcp;
    MemorySerialPort serial;
    MemoryMessageBoxes messages;
    MemorySettingsStore store;
    FileSystem& files;
    MemoryProgressWindow progress;
    MemoryFileChooser chooser;
    MemoryPrograms programs;
    MemoryPortDevices devices{tcp, serial};
    Platform platform{converse, monitor, controls, clock, devices, messages, store, files, progress, chooser,
                      programs};
};

}  // namespace harbor
