#include "app/console_terminal.h"

#include "app/console_input.h"
#include "app/console_stream.h"

#include <QCoreApplication>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <unistd.h>

#include "core/utf8.h"
#include "station/actions/macro_actions.h"
#include "station/actions/operator_actions.h"
#include "station/console/console_output.h"
#include "setup/store_settings.h"
#include "station/channel/file_transfer.h"
#include "station/channel/links.h"
#include "station/console/keyboard.h"
#include "station/screens/terminal_window.h"

namespace harbor {

namespace {

// out trims the converse box to this size once it holds more than twice as much, so the costly
// copy is made once for about a million new characters and not at every write.
constexpr std::size_t kConsoleConverseLimit = 1 << 20;

// The console's own lines of /help, after the actions'.
constexpr const char* kConsoleHelp =
    "  /quit          leave\n"
    "  /help          this list\n"
    "Any other line is typed into the converse box and ENTER pressed.\n"
    "Text is read and written in the terminal's encoding (the locale's, UTF-8 today); a character\n"
    "it cannot show is written <U+XXXX>, a control character <0xNN>.\n"
    "Output: converse text as it is; monitor lines start with \"MON: \", status changes with\n"
    "\"STATUS: \", message boxes with \"BOX: \", the progress window with \"YAPP: \", alerts with\n"
    "\"ALERT: \"; a command's answers with its own tag (\"BOOK: \", \"MACRO: \", \"TEXT: \", \"BEACON: \",\n"
    "\"PORTS: \"...).\n";

// An action's answers as tagged lines.
class ConsoleReply : public ActionReply {
public:
    explicit ConsoleReply(std::function<void(std::string_view)> tagged) : tagged_(std::move(tagged)) {}
    void box(std::string_view text) override { info("BOX", text); }
    void info(std::string_view tag, std::string_view text) override {
        tagged_(std::string(tag) + ": " + std::string(text) + "\n");
    }

private:
    std::function<void(std::string_view)> tagged_;
};

// Longer than any line a station sends; held no longer than this.
constexpr std::size_t kMaxHeldLine = 64 * 1024;
constexpr int kHeldLineQuietMs = 1500;
// A station's line start that could still grow into a tag waits this long
// for its line: longer than a line's frames take apart on a slow link, short
// enough that a BBS prompt ("CMD", "PASSWORD:") shows while the BBS waits.
constexpr int kHeldPromptQuietMs = 3000;
}  // namespace

// CR and CR LF each become one LF, and a lone LF stays: "a\r\nb\rc" gives three lines. Nothing is
// remembered between calls, so a CR LF must not be split over two of them.
std::string ConsoleText(std::string_view converse) {
    std::string out;
    out.reserve(converse.size());
    for (std::size_t i = 0; i < converse.size(); ++i) {
        char c = converse[i];
        if (c == '\r') {
            out.push_back('\n');
            if (i + 1 < converse.size() && converse[i + 1] == '\n') ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void ConsoleMessageBoxes::show(std::string_view text, std::string_view, BoxIcon) {
    if (write) write("BOX: " + ConsoleText(text) + "\n");
}

// Prints the question and answers it in code: Later when answerLater is set, which leaves Y or N
// to the operator, else No. The answer goes through `deliver` and is not called from here, so the
// code that asks can finish first.
void ConsoleMessageBoxes::ask(std::string_view text, std::string_view, std::function<void(BoxAnswer)> answered) {
    const BoxAnswer a = answerLater ? BoxAnswer::Later : BoxAnswer::No;
    if (write) write("BOX: " + ConsoleText(text) + (answerLater ? " (answer Y or N)\n" : " (No)\n"));
    if (deliver && answered) deliver([answered = std::move(answered), a] { answered(a); });
}

ConsoleTerminal::ConsoleTerminal(const Options& options, const std::string& terminalCodeset)
    : encoding_(terminalCodeset),
      log_(options.monitorLog.empty() ? nullptr : std::make_unique<MonitorLog>(options.monitorLog)),
      monitor_(monitorBox_, log_.get()),
      platform_{converse_, monitor_, controls_, clock_, devices_, messages_, store_, files_, progress_, chooser_,
                programs_},
      station_(platform_, options.home),
      host_(station_, devices_, [this] { flush(); }),
      stdin_(STDIN_FILENO, QSocketNotifier::Read) {
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    messages_.write = [this](std::string_view line) {
        tagged(line);
        flush();
    };
    progress_.write = [this](std::string_view line) { tagged(line); };
    messages_.answerLater = true;
    messages_.deliver = [this](std::function<void()> answer) { deliverLater(std::move(answer)); };
    chooser_.deliver = [this](std::function<void()> answer) { deliverLater(std::move(answer)); };
    converse_.onInsert = [this](std::string_view text) {
        if (!echoing_) return;
        out(stream_.feed(text, station_.ShowingReceivedText));
        // Only a station's line partly written keeps tagged lines waiting; a
        // start still held is not on the screen yet.
        receivedOpen_ = station_.ShowingReceivedText && !atLineStart_;
        if (!receivedOpen_) flushDeferred();
        if (station_.ShowingReceivedText && stream_.holdsReceivedStart()) promptTimer_.start(kHeldPromptQuietMs);
    };
    monitorBox_.setMaxLines(1000);
    monitorBox_.onLine = [this](std::string_view line) { tagged("MON: " + MonitorLogLine(line)); };

    station_.onHiddenPaneText = [this](int pane, std::string_view text, bool received) {
        hiddenPaneText(pane, text, received);
    };
    station_.alerts.onAlert = [this](const Alert& a) { tagged("ALERT: " + a.text + "\n"); };
    station_.shown.onChange = [this](ShownValue which, const std::string& text) {
        if (which == ShownValue::Status) tagged("STATUS: " + text + "\n");
    };
    heldTimer_.setSingleShot(true);
    connect(&heldTimer_, &QTimer::timeout, this, [this] { flushHeldLines(false); });
    promptTimer_.setSingleShot(true);
    connect(&promptTimer_, &QTimer::timeout, this, [this] { releasePrompts(); });
    deferTimer_.setSingleShot(true);
    connect(&deferTimer_, &QTimer::timeout, this, [this] { flushDeferred(); });
    TerminalLoad(station_);
    ApplyOptions(options, station_);
    host_.startTimers();
    connect(&stdin_, &QSocketNotifier::activated, this, [this] { readStdin(); });
    flush();
}

ConsoleTerminal::~ConsoleTerminal() { finish(); }

void ConsoleTerminal::deliverLater(std::function<void()> answer) {
    // The zero timeout runs from the event loop, after the current call has returned. With `this`
    // as its context it is dropped when the terminal is destroyed, and finished_ covers the time
    // between finish and then.
    QTimer::singleShot(0, this, [this, answer = std::move(answer)] {
        if (!finished_) host_.deliver(answer);
    });
}

void ConsoleTerminal::tagged(std::string_view line) {
    if (!receivedOpen_) {
        taggedNow(line);
        return;
    }
    deferred_.emplace_back(line);
    // Later lines do not restart the timer, so a station that sends an endless line holds up the
    // first waiting one for about 1.5 s at most.
    if (!deferTimer_.isActive()) deferTimer_.start(kHeldLineQuietMs);
}

void ConsoleTerminal::flushDeferred() {
    receivedOpen_ = false;
    deferTimer_.stop();
    // The list is emptied before the loop, and its lines come out in the order they were deferred.
    for (const auto& line : std::exchange(deferred_, {})) taggedNow(line);
}

void ConsoleTerminal::taggedNow(std::string_view line) {
    // A tagged line always starts a line of its own, even after a prompt. A
    // station's line start still held stays held: it is not on the screen.
    out(stream_.releaseOwn());
    if (!atLineStart_) {
        write("\n");
        atLineStart_ = true;
        stream_.startLine();
    }
    // Its text may hold a station's bytes (a file name, a call): they must
    // not drive the operator's terminal. Line ends are the console's own.
    std::string shown;
    shown.reserve(line.size() + 8);
    AppendVisible(shown, line, true);
    out(shown);
}

void ConsoleTerminal::write(std::string_view text) {
    if (encoding_.utf8()) {
        // The text is checked already: only the terminal's encoding differs.
        std::fwrite(text.data(), 1, text.size(), stdout);
        return;
    }
    const std::string bytes = encoding_.toTerminal(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void ConsoleTerminal::out(std::string_view text) {
    if (text.empty()) return;
    write(text);
    atLineStart_ = text.back() == '\n';
    if (converse_.size() > 2 * kConsoleConverseLimit) {
        // A headless station runs for weeks: keep only the recent tail.
        std::string all = converse_.text();
        // Not inside a character.
        std::string tail = all.substr(CharacterBoundary(all, all.size() - kConsoleConverseLimit));
        echoing_ = false;
        converse_.setText(tail);
        echoing_ = true;
    }
}

void ConsoleTerminal::flush() {
    out(stream_.releaseOwn());
    std::fflush(stdout);
    FlushMonitorLog(log_.get(), station_);
}

void ConsoleTerminal::readStdin() {
    char buf[4096];
    const ssize_t n = ReadInput(STDIN_FILENO, buf, sizeof buf);
    // Someone else made the input non-blocking and took what was there.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
        // A last line without its line break is still typed.
        if (!pending_.empty()) {
            std::string line = std::exchange(pending_, {});
            if (line.back() == '\r') line.pop_back();
            InputBatch batch(station_);
            host_.runNow([&] { handleTyped(line); });
            host_.runNow([&] { batch.end(); });
            flush();
        }
        leave();
        return;
    }
    pending_.append(buf, static_cast<std::size_t>(n));
    std::size_t nl;
    // Lines read together are typed together: they share frames.
    InputBatch batch(station_);
    while ((nl = pending_.find('\n')) != std::string::npos) {
        std::string line = pending_.substr(0, nl);
        pending_.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool goOn = true;
        host_.runNow([&] { goOn = handleTyped(line); });
        if (!goOn) {
            host_.runNow([&] { batch.end(); });
            leave();
            return;
        }
    }
    host_.runNow([&] { batch.end(); });
    flush();
}

bool ConsoleTerminal::handleTyped(const std::string& bytes) {
    // A path names a file as the system spells it: its bytes stay.
    const std::string name = Upper(bytes.substr(0, bytes.find(' ')));
    if (name == "/SEND" || name == "/SERIAL-SETUP") return handleLine(bytes);
    return handleLine(encoding_.fromTerminal(bytes));
}

// False means /quit; every other line gives true, an unknown command included. An empty line is
// typed, which comes to a bare ENTER.
bool ConsoleTerminal::handleLine(const std::string& line) {
    // "//" sends a line that starts with "/" ("/EX" ends a message in a mailbox).
    if (line.starts_with("//")) {
        typeLine(line.substr(1));
        return true;
    }
    if (!line.empty() && line[0] == '/') return command(line);
    typeLine(line);
    return true;
}

void ConsoleTerminal::typeLine(const std::string& line) {
    int key = ' ';
    ConverseKeyPress(station_, key);
    echoing_ = false;
    converse_.moveCaretToEnd();
    converse_.insertText(line);
    echoing_ = true;
    ConverseInputEdited(station_, converse_.input());
    key = kKeyEnter;
    // The operator's terminal showed the line; the pane's line break after
    // it is not one more.
    stream_.skipLineBreak(atLineStart_);
    ConverseKeyPress(station_, key);
    stream_.skipLineBreak(false);
    dropRefusedInput();
}

void ConsoleTerminal::dropRefusedInput() {
    // The notice above it names the character; the operator types the line again.
    if (converse_.input().empty()) return;
    echoing_ = false;
    converse_.replaceInput("");
    echoing_ = true;
    ConverseInputEdited(station_, converse_.input());
}

bool ConsoleTerminal::command(const std::string& line) {
    auto space = line.find(' ');
    std::string name = Upper(line.substr(0, space));
    std::string arg = space == std::string::npos ? std::string() : Trim(line.substr(space + 1));
    if (name == "/QUIT") return false;
    if (name == "/HELP") {
        tagged("Commands:\n" + OperatorActionHelp() + kConsoleHelp);
    } else if (!FindOperatorAction(name)) {
        tagged("BOX: Unknown console command " + name + " (try /help)\n");
    } else if (name == "/MACRO") {
        // Its "/" lines are console commands: /pane keeps the console's stream
        // with the pane. The console would end under the macro's feet on /quit.
        ConsoleReply reply([this](std::string_view l) { tagged(l); });
        RunMacroByName(station_, arg, reply, [&](std::string_view l) {
            if (Upper(l.substr(0, l.find(' '))) == "/QUIT") {
                tagged("BOX: A macro does not run /quit\n");
                return false;
            }
            return command(std::string(l));
        });
    } else if (name == "/PANE" && arg.size() == 1 && arg[0] >= '0' && arg[0] <= '5') {
        // The console's stream follows the pane it shows.
        showPane(arg[0] - '0');
    } else {
        runAction(line);
    }
    return true;
}

void ConsoleTerminal::runAction(std::string_view line) {
    ConsoleReply reply([this](std::string_view l) { tagged(l); });
    RunOperatorAction(station_, line, reply);
}

void ConsoleTerminal::hiddenPaneText(int pane, std::string_view text, bool received) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        const bool complete = end != std::string_view::npos;
        const std::string_view piece = text.substr(start, complete ? end - start : std::string_view::npos);
        auto found = held_.find(pane);
        if (found != held_.end() && found->second.received != received) {
            // The terminal's own line never joins a station's, nor the other way round.
            printHiddenLine(pane, found->second);
            held_.erase(found);
            found = held_.end();
        }
        HeldLine line = found == held_.end() ? HeldLine{{}, received} : std::move(found->second);
        if (found != held_.end()) held_.erase(found);
        line.text.append(piece);
        if (complete || line.text.size() >= kMaxHeldLine) {
            printHiddenLine(pane, line);
        } else {
            if (received && MayYetBeATag(line.text)) promptTimer_.start(kHeldPromptQuietMs);
            held_[pane] = std::move(line);
            heldTimer_.start(kHeldLineQuietMs);
        }
        if (!complete) break;
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
}

void ConsoleTerminal::printHiddenLine(int pane, const HeldLine& line, bool marked) {
    if (line.text.empty()) return;
    std::string shown;
    AppendVisible(shown, line.text);
    // A station's line never reads like the terminal's own after the tag.
    if (line.received && (marked || LooksLikeOwnMessage(shown))) shown.insert(0, "\\");
    tagged("CH " + std::to_string(pane) + ": " + shown + "\n");
}

void ConsoleTerminal::flushHeldLines(bool all) {
    for (auto it = held_.begin(); it != held_.end();) {
        // However long a station takes, a line that could still grow into a
        // tag waits until it can no longer, as on the shown pane.
        if (!all && it->second.received && MayYetBeATag(it->second.text)) {
            ++it;
            continue;
        }
        printHiddenLine(it->first, it->second);
        it = held_.erase(it);
    }
    flush();
}

void ConsoleTerminal::releasePrompts() {
    // The console is ending: what is held is judged as the whole line then.
    if (leaveTimer_.isActive()) return;
    if (stream_.holdsReceivedStart()) {
        out(stream_.releaseReceivedStart());
        receivedOpen_ = !atLineStart_;
    }
    for (auto it = held_.begin(); it != held_.end();) {
        if (!it->second.received || !MayYetBeATag(it->second.text)) {
            ++it;
            continue;
        }
        printHiddenLine(it->first, it->second, true);
        it = held_.erase(it);
    }
    flush();
}

void ConsoleTerminal::showPane(int to) {
    const int from = station_.panes.ActiveChannel;
    // A station's line start the console holds goes on being held with its
    // pane, shown or not, so its line is judged whole wherever it ends.
    std::string leaving;
    if (from >= 1 && from != to) leaving = stream_.takeReceivedStart();
    else if (from == 0 && to != 0 && stream_.holdsReceivedStart()) endStreamLine();
    std::string arriving;
    if (auto it = held_.find(to); it != held_.end() && it->second.received && MayYetBeATag(it->second.text)) {
        arriving = std::move(it->second.text);
        held_.erase(it);
    }
    // What the other panes held back comes out before this one is shown.
    flushHeldLines(false);
    runAction("pane " + std::to_string(to));
    if (!leaving.empty()) {
        held_[from] = HeldLine{std::move(leaving), true};
        heldTimer_.start(kHeldLineQuietMs);
    }
    if (!arriving.empty()) {
        out(stream_.releaseOwn());
        if (!atLineStart_) {
            write("\n");
            atLineStart_ = true;
            stream_.startLine();
        }
        out(stream_.feed(arriving, true));
    }
    flush();
}

void ConsoleTerminal::endStreamLine() {
    out(stream_.endLine());
    if (!atLineStart_) {
        write("\n");
        atLineStart_ = true;
        stream_.startLine();
    }
}

// Stops reading input, then runs leaveStep at once and every 100 ms after that. A second call
// while the timer runs changes nothing, so the timeout is not connected twice.
void ConsoleTerminal::leave() {
    stdin_.setEnabled(false);
    if (leaveTimer_.isActive()) return;
    leaveTimer_.setInterval(100);
    connect(&leaveTimer_, &QTimer::timeout, this, [this] { leaveStep(); });
    leaveTimer_.start();
    leaveStep();
}

void ConsoleTerminal::leaveStep() {
    using namespace std::chrono;
    if (!released_) {
        // A link that stops making progress ends by itself after its retries.
        // A file being sent could take hours: it ends with the link.
        // One busy for ever (RNR) is given up after a minute without progress.
        bool sending = false;
        std::uint64_t acked = 0;
        for (const Channel& c : station_.channels) {
            sending = sending || (c.link.state() == LinkState::Connected && c.link.unsent() > 0 &&
                                  !TransferActive(station_, c.number));
            acked += c.link.acknowledged();
        }
        const auto now = steady_clock::now();
        if (!waitSaid_ || acked != ackedSeen_) {
            ackedSeen_ = acked;
            progressAt_ = now;
        }
        if (sending && now - progressAt_ > seconds(60)) sending = false;
        if (sending && station_.ports.openCount() > 0) {
            if (!waitSaid_) tagged("*** Sending the queued text before disconnecting\n");
            waitSaid_ = true;
            flush();
            return;
        }
        // A link that ends with its DISC answered says its own unsent text;
        // only a cancelled attempt's, and that of a link still unanswered at
        // the end, are told here.
        host_.runNow([&] {
            for (const Channel& c : station_.channels)
                if (c.link.Connecting()) unsentCancelled_ += c.link.unsent();
            ReleaseAllLinks(station_);
        });
        released_ = true;
        releasedAt_ = steady_clock::now();
        flush();
    }
    // The far stations' answers to DISC are waited for at most 3 s.
    if (LinksInUse(station_) > 0 && steady_clock::now() - releasedAt_ < seconds(3)) return;
    std::size_t unsent = unsentCancelled_;
    for (const Channel& c : station_.channels)
        if (c.link.InUse()) unsent += c.link.unsent();
    if (unsent > 0) tagged("*** " + std::to_string(unsent) + " characters not sent\n");
    leaveTimer_.stop();
    finish();
    QCoreApplication::quit();
}

void ConsoleTerminal::finish() {
    if (finished_) return;
    finished_ = true;
    heldTimer_.stop();
    promptTimer_.stop();
    for (const auto& [pane, line] : std::exchange(held_, {})) printHiddenLine(pane, line);
    flushDeferred();
    host_.stopTimers();
    TerminalUnload(station_);
    flushDeferred();
    // A station's last line start is judged and written, never lost.
    endStreamLine();
    flush();
}

}  // namespace harbor
