// The front end without a window: converse text to stdout as it is printed,
// monitor lines behind "MON: ", status changes behind "STATUS: ", message
// boxes behind "BOX: "; each stdin line is typed into the converse box and
// ENTER pressed, unless it starts with "/" (the window's buttons).
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <vector>
#include <memory>
#include <string>

#include "app/console_encoding.h"
#include "app/console_progress.h"
#include "app/qt_programs.h"
#include "app/console_stream.h"
#include "app/monitor_log.h"
#include "app/options.h"
#include "app/qt_port_devices.h"
#include "app/qt_widgets.h"
#include "app/terminal_host.h"
#include "platform/memory_platform.h"
#include "platform/native_file_system.h"
#include "station/station.h"

namespace harbor {

class ConsoleMessageBoxes : public MessageBoxes {
public:
    void show(std::string_view text, std::string_view title, BoxIcon icon) override;
    // Answered No, or Later when a typed line answers; the answer comes
    // through `deliver`, which must run it after this call.
    void ask(std::string_view text, std::string_view title, std::function<void(BoxAnswer)> answered) override;
    std::function<void(std::string_view)> write;
    std::function<void(std::function<void()>)> deliver;
    // Yes/No questions whose answer the next typed line gives.
    bool answerLater = false;
};

class ConsoleTerminal : public QObject {
public:
    // `terminalCodeset`: the encoding the operator's terminal reads and
    // types, as the locale named it before Qt started.
    ConsoleTerminal(const Options& options, const std::string& terminalCodeset);
    ~ConsoleTerminal() override;
    // Handles one line read from stdin; false when the console should end.
    bool handleLine(const std::string& line);

private:
    // Hidden panes' unfinished lines: a line cut over several frames is
    // printed once it ends, as one line; one left unfinished (a prompt) is
    // printed after a quiet moment, unless its start could still grow into
    // a tag.
    struct HeldLine {
        std::string text;
        bool received = false;
    };

    void readStdin();
    void typeLine(const std::string& line);
    // After ENTER: a line the station refused (a character the send charset
    // cannot hold) is not left in the box to join the next one.
    void dropRefusedInput();
    bool command(const std::string& line);
    // Every station-side command goes through the operator actions.
    void runAction(std::string_view line);
    void out(std::string_view text);
    // Every byte to stdout goes through here, in the terminal's encoding.
    void write(std::string_view text);
    // A line read from stdin as the terminal typed it.
    bool handleTyped(const std::string& bytes);
    // A line of the console's own; while a station's line is open on the
    // shown pane it waits for that line's end (or a quiet moment), so a line
    // cut over several frames stays one line.
    void tagged(std::string_view line);
    void taggedNow(std::string_view line);
    void flushDeferred();
    void hiddenPaneText(int pane, std::string_view text, bool received);
    // `marked`: written with the backslash whatever it reads like.
    void printHiddenLine(int pane, const HeldLine& line, bool marked = false);
    // Station line starts held so long that they must be a prompt: written
    // marked, on the shown pane and the hidden ones.
    void releasePrompts();
    // `all`: also the lines that could still turn into one that reads like
    // the terminal's own.
    void flushHeldLines(bool all);
    void showPane(int pane);
    // What the stream holds is judged as a whole line; the console goes on
    // at a line start.
    void endStreamLine();
    void flush();
    // Ends the console as the window's close does, without asking: text
    // queued on an up link is sent first, then the far stations hear DISC.
    void leave();
    void leaveStep();
    void finish();
    // Runs an answer as an input of its own, after the handler that asked.
    void deliverLater(std::function<void()> answer);

    ConsoleEncoding encoding_;
    std::unique_ptr<MonitorLog> log_;
    MemoryConverseBox converse_;
    MemoryMonitorBox monitorBox_;
    TeeMonitorBox monitor_;
    // The console has no buttons or boxes: what the station writes to them goes
    // nowhere, and the values are read from the station itself.
    MemoryControls controls_;
    SystemClock clock_;
    QtPortDevices devices_;
    ConsoleMessageBoxes messages_;
    ConsoleProgressWindow progress_;
    ConsoleFileChooser chooser_;
    QtPrograms programs_;
    QtSettingsStore store_;
    NativeFileSystem files_;
    Platform platform_;
    Station station_;
    TerminalHost host_;
    QSocketNotifier stdin_;
    std::string pending_;
    ConverseStream stream_;
    bool echoing_ = true;
    bool atLineStart_ = true;
    std::map<int, HeldLine> held_;
    QTimer heldTimer_;
    QTimer promptTimer_;
    bool receivedOpen_ = false;
    std::vector<std::string> deferred_;
    QTimer deferTimer_;
    bool finished_ = false;
    QTimer leaveTimer_;
    bool released_ = false;
    std::size_t unsentCancelled_ = 0;
    bool waitSaid_ = false;
    std::uint64_t ackedSeen_ = 0;
    std::chrono::steady_clock::time_point progressAt_;
    std::chrono::steady_clock::time_point releasedAt_;
};

// How the console writes converse text: CR LF and lone CR end a line.
std::string ConsoleText(std::string_view converse);

}  // namespace harbor
