/*
 * Stands in for the screen, clock, socket, serial port, message boxes and settings by recording
 * what it is given. Where a hook is set, it runs after the recording, so it sees the updated
 * state. Refusals come from fields filled in beforehand, and questions wait in a queue until they
 * are answered.
 */
#include "platform/memory_platform.h"

#include "core/elapsed.h"

namespace harbor {

void MemoryMonitorBox::appendLine(std::string_view line) {
    lines_.emplace_back(line);
    while (lines_.size() > maxLines_) lines_.pop_front();
    // Passes on the caller's view, not the stored copy, which the trim above may already have
    // dropped when the limit is 0.
    if (onLine) onLine(line);
}

std::string MemoryMonitorBox::text() const {
    std::string out;
    for (const auto& line : lines_) out.append(line).append("\r\n");
    return out;
}

MemoryControls::MemoryControls() {
    buttons_[static_cast<std::size_t>(ButtonId::SoundModemTnc)].setCaption("Connect SOUND MODEM TNC");
    buttons_[static_cast<std::size_t>(ButtonId::SerialTnc)].setCaption("Connect Serial TNC");
    buttons_[static_cast<std::size_t>(ButtonId::Beacon)].setCaption("Beacon On or Off");
    fields_[static_cast<std::size_t>(FieldId::BeaconInterval)].setText("1");
}

void ManualClock::advance(float seconds) {
    // Near midnight, 86000 plus 1000 gives 87000, which wraps to 600; the loop also handles steps
    // of several days.
    now_ += seconds;
    while (now_ >= static_cast<double>(kSecondsPerDay)) now_ -= static_cast<double>(kSecondsPerDay);
}

void MemoryTcpClient::connectTo(std::string_view host, std::uint16_t port) {
    host_ = std::string(host);
    port_ = port;
    // Stays at Connecting until setState reports an outcome.
    state_ = TcpState::Connecting;
    ++connectCalls;
}

bool MemoryTcpClient::send(ByteView bytes) {
    sent.emplace_back(bytes.begin(), bytes.end());
    if (onSend) onSend(bytes);
    return true;
}

std::optional<std::string> MemorySerialPort::open() {
    // A refused open leaves the open flag and the count of opens as they were.
    if (openError) return openError;
    open_ = true;
    ++opens;
    return std::nullopt;
}

bool MemorySerialPort::write(ByteView bytes) {
    if (writeError) {
        // A refused write records no bytes and skips onWrite; the error stays readable after later
        // writes succeed.
        error = *writeError;
        return false;
    }
    written.insert(written.end(), bytes.begin(), bytes.end());
    if (onWrite) onWrite(bytes);
    return true;
}

void MemoryMessageBoxes::show(std::string_view text, std::string_view title, BoxIcon icon) {
    shown.push_back({std::string(text), std::string(title), icon});
    if (onShow) onShow(shown.back());
}

void MemoryMessageBoxes::ask(std::string_view text, std::string_view title, std::function<void(BoxAnswer)> answered) {
    // Queued before the box is shown, so an onShow hook that calls answer() finds this question.
    open_.push_back(std::move(answered));
    show(text, title, BoxIcon::Question);
}

bool MemoryMessageBoxes::answer(BoxAnswer a) {
    if (open_.empty()) return false;
    // Taken off the queue before it runs, so a callback that asks or answers again cannot meet its
    // own entry.
    auto answered = std::move(open_.front());
    open_.pop_front();
    if (answered) answered(a);
    return true;
}

namespace {
std::string StoreKey(std::string_view app, std::string_view section, std::string_view key) {
    // The separator keeps "ab" with "c" apart from "a" with "bc".
    return std::string(app) + '\x1f' + std::string(section) + '\x1f' + std::string(key);
}
}  // namespace

std::string MemorySettingsStore::get(std::string_view app, std::string_view section, std::string_view key,
                                     std::string_view fallback) const {
    auto it = values_.find(StoreKey(app, section, key));
    // A value saved as empty comes back empty; the fallback is only for keys never saved.
    return it == values_.end() ? std::string(fallback) : it->second;
}

bool MemorySettingsStore::save(std::string_view app, std::string_view section, std::string_view key,
                               std::string_view value) {
    if (refuseWrites) return false;
    values_[StoreKey(app, section, key)] = std::string(value);
    return true;
}

}  // namespace harbor
