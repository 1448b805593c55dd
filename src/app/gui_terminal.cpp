/*
 * Joins the main window to the station and sees the program through start, exit and restart.
 * Widgets are bound to the station's control and field ids, while clicks, edits and dialog answers
 * travel back to it as work handed to host_. Buttons that stand for operator actions go through
 * runAction() by name. An exit goes through mayClose(), which may ask first and let
 * releaseAndClose() end the links, and then unload(), which runs afterClose_ or quits. The flags
 * asking_, releasing_, released_ and unloaded_ keep those steps in order.
 */
#include "app/gui_terminal.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QShortcut>
#include <utility>
#include <QDateTime>
#include <chrono>
#include <cstdio>

#include "app/address_book_window.h"
#include "app/date_text.h"
#include "app/macro_keys.h"
#include "app/qt_text.h"
#include "app/serial_config_dialog.h"
#include "station/actions/operator_actions.h"
#include "station/console/entries.h"
#include "station/console/console_output.h"
#include "station/transport/serial_link.h"
#include "station/transport/tnc_setup.h"
#include "station/channel/file_transfer.h"
#include "station/console/local_viewer.h"
#include "station/screens/mail_handoff.h"
#include "station/screens/restart.h"
#include "station/screens/sound_modem.h"
#include "station/channel/links.h"

#include "station/channel/panes.h"
#include "station/tools/beacon.h"
#include "station/tools/heard_connect.h"
#include "station/tools/unproto.h"
#include "station/console/keyboard.h"
#include "station/screens/terminal_window.h"
#include "station/screens/tnc_settings_form.h"
#include "station/transport/tcp_link.h"

namespace harbor {

namespace {

// An action's problems and answers in a message box; its tagged lines are
// the console's, the window shows the same on its own controls.
class WindowReply : public ActionReply {
public:
    explicit WindowReply(MessageBoxes& boxes) : boxes_(boxes) {}
    void box(std::string_view text) override { boxes_.show(text, kAppTitle, BoxIcon::Information); }
    void info(std::string_view, std::string_view) override {}

private:
    MessageBoxes& boxes_;
};

}  // namespace

void GuiTerminal::runAction(std::string line) {
    // The work owns its copy of the line, so it does not depend on the caller's string. The reply
    // is built inside the work and lives just as long as the action's call.
    host_.deliver([this, line = std::move(line)] {
        WindowReply reply(messages_);
        RunOperatorAction(station_, line, reply);
    });
}

// The station is built over platform_, the bundle of window-backed parts, and host_ over the
// station. The body binds the controls and wires the callbacks first, then loads the station and
// applies the options, and starts the timers near the end, when the station is loaded.
GuiTerminal::GuiTerminal(const Options& options)
    : log_(options.monitorLog.empty() ? nullptr : std::make_unique<MonitorLog>(options.monitorLog)),
      converse_(*window_.TxtConverse),
      monitorBox_(*window_.TxtMonitor),
      monitor_(monitorBox_, log_.get()),
      messages_(&window_),
      progress_(&window_),
      chooser_(&window_),
      platform_{converse_, monitor_, controls_, clock_, devices_, messages_, store_, files_, progress_, chooser_,
                programs_},
      station_(platform_, options.home),
      host_(station_, devices_, [this] {
          // log_ is null when no monitor log path was given, and that null is what gets passed
          // here.
          FlushMonitorLog(log_.get(), station_);
      }) {
    // Kept for restart(), which hands it to the new process as its --home argument.
    home_ = options.home;
    // Answers of boxes and dialogs come back as inputs of their own.
    messages_.deliver = [this](std::function<void()> answer) { host_.deliver(std::move(answer)); };
    chooser_.deliver = [this](std::function<void()> answer) { host_.deliver(std::move(answer)); };
    auto& w = window_;
    controls_.bind(ButtonId::SoundModemTnc, *w.CmdConnectTCP);
    controls_.bind(ButtonId::SerialTnc, *w.cmdConnectSerial);
    controls_.bind(ButtonId::Beacon, *w.cmdBeaconToggle);
    controls_.bind(ButtonId::MonitorPane, *w.cmdMonitor);
    // Counts on the five channel pane ids being consecutive: k = 2 binds the id two after
    // ChannelPane1 to cmdChannel[2].
    for (int k = 0; k < 5; ++k)
        controls_.bind(static_cast<ButtonId>(static_cast<int>(ButtonId::ChannelPane1) + k),
                       *w.cmdChannel[static_cast<std::size_t>(k)]);
    controls_.bind(ButtonId::Disconnect, *w.cmdDisconnect);
    controls_.bind(ButtonId::StartSoundModem, *w.Command4);
    controls_.bind(FieldId::Callsign, *w.TxtCallsign);
    controls_.bind(FieldId::YappSendFolder, *w.Text1);
    controls_.bind(FieldId::PortDisplay, *w.Text2);
    controls_.bind(FieldId::ReceiveFolder, *w.Text3);
    controls_.bind(FieldId::Status, *w.TxtStatus);
    controls_.bind(FieldId::BeaconInterval, *w.TxtBeaconInterval);
    controls_.bind(FieldId::Clock, *w.txtClock);
    controls_.bind(FieldId::Date, *w.txtDate);
    controls_.bind(FieldId::ModemStatus, *w.txtshowmodem);

    // The boxes' values live in the station: their start values and every change go there
    // (a change the station made itself comes back unchanged).
    auto edits = [this](QLineEdit* box, void (*edit)(Station&, std::string_view)) {
        // The connection below reports only later changes, so the text already in the box is sent
        // once here. Both lambdas hold copies of the text, not references to the widget's.
        const std::string start = FromQt(box->text());
        host_.deliver([this, edit, start] { edit(station_, start); });
        QObject::connect(box, &QLineEdit::textChanged, &window_, [this, edit](const QString& text) {
            const std::string typed = FromQt(text);
            host_.deliver([this, edit, typed] { edit(station_, typed); });
        });
    };
    edits(w.TxtCallsign, &EditCallsignBox);
    edits(w.Text1, &EditYappSendFolder);
    edits(w.TxtBeaconInterval, &EditBeaconInterval);
    edits(w.TxtUnprotoTo, &EditUnprotoDestination);
    QObject::connect(w.chkUnproto, &QCheckBox::toggled, &window_,
                     [this](bool on) { host_.deliver([this, on] { SetMonitorUnproto(station_, on); }); });

    // runNow and not deliver: the work refers to the caller's key and may change it, so it has to
    // be finished before this callback returns. The key-down handler below needs the same.
    w.TxtConverse->onKeyPress = [this](int& key) { host_.runNow([&] { ConverseKeyPress(station_, key); }); };
    w.TxtConverse->onInputEdited = [this] {
        const std::string typed = converse_.input();
        host_.runNow([this, &typed] { ConverseInputEdited(station_, typed); });
    };
    w.TxtConverse->beforePaste = [this] { host_.runNow([this] { ConverseBeforePaste(station_); }); };
    w.TxtConverse->onPaste = [this] { host_.runNow([this] { ConverseInputChanged(station_); }); };
    w.TxtConverse->onKeyDown = [this](int& key, int shift) {
        host_.runNow([&] { ConverseKeyDown(station_, key, shift); });
    };
    // mayClose() can refuse a close that is asked for; unload() belongs to one that goes through.
    // A refused close can be made again later, as releaseAndClose() does.
    w.onClose = [this] { unload(); };
    w.onCloseRequest = [this] { return mayClose(); };
    wireButtons();
    auto* detail = new QAction(QStringLiteral("Monitor detail"), w.TxtMonitor);
    detail->setCheckable(true);
    // Set before toggled is connected, so showing the start state does not run a "detail" action.
    // The timestamps entry further down keeps the same order.
    detail->setChecked(options.monitorDetail);
    QObject::connect(detail, &QAction::toggled, &window_,
                     [this](bool on) { runAction(on ? "detail on" : "detail off"); });
    w.TxtMonitor->addAction(detail);
    auto* heard = new QAction(QStringLiteral("Stations heard..."), w.TxtMonitor);
    QObject::connect(heard, &QAction::triggered, &window_, [this] { showHeardWindow(); });
    w.TxtMonitor->addAction(heard);
    w.TxtMonitor->setContextMenuPolicy(Qt::ActionsContextMenu);

    // The options come after the load, so where both set a value the option's stands. The
    // timestamps entry is made after both because it takes its tick from the station.
    TerminalLoad(station_);
    ApplyOptions(options, station_);
    auto* stamps = new QAction(QStringLiteral("Timestamps on received lines"), w.TxtConverse);
    stamps->setCheckable(true);
    stamps->setChecked(station_.display.Timestamps);
    QObject::connect(stamps, &QAction::toggled, &window_, [this](bool on) {
        host_.deliver([this, on] {
            if (!SetTimestamps(station_, on))
                messages_.show("The timestamps setting could not be kept for the next start.", kAppTitle,
                               BoxIcon::Warning);
        });
    });
    w.TxtConverse->addAction(stamps);
    auto* saveAs = new QAction(QStringLiteral("Save As…"), w.TxtConverse);
    QObject::connect(saveAs, &QAction::triggered, &window_, [this] { chooseSavePath(); });
    w.TxtConverse->addAction(saveAs);
    alerts_ = std::make_unique<WindowAlerts>(window_, *w.TxtConverse, station_, host_, messages_);
    // A macro runs inside the gate; its "/" lines are operator actions.
    new MacroKeys(w, station_, [this](std::function<void()> work) { host_.deliver(std::move(work)); },
                  [this](std::string_view line) {
                      WindowReply reply(messages_);
                      return RunOperatorAction(station_, line, reply);
                  });
    AddAddressBookMenu(w.TxtConverse, &window_, host_, station_);
    w.CboTNC->setEditable(true);
    // Pressing Enter on a typed name does not add it to the list, which keeps holding just the
    // known models.
    w.CboTNC->setInsertPolicy(QComboBox::NoInsert);
    for (const auto& model : TncModels()) w.CboTNC->addItem(ToQt(model));
    w.CboTNC->setCurrentIndex(0);
    // The drop-down is at least 24 pixels wider than its widest entry needs, however narrow the
    // box itself is.
    w.CboTNC->view()->setMinimumWidth(w.CboTNC->view()->sizeHintForColumn(0) + 24);
    host_.startTimers();
    clockTimer_.setInterval(1000);
    QObject::connect(&clockTimer_, &QTimer::timeout, &window_, [this] { showClock(); });
    clockTimer_.start();
    // Fills the clock at once; the timer's first tick is a second away.
    showClock();
}

// The dialog is made on first use and its callbacks are wired just that once. tncShown_ holds the
// form as last read from the station, and goes to ApplyTncSettingsForm() beside the edited one.
// After a successful apply it is read again, so the dialog shows what the station now holds and
// not what was typed.
void GuiTerminal::showTncSettings() {
    if (!tncSettings_) {
        tncSettings_ = new TncSettingsDialog(&window_);
        tncSettings_->onApply = [this](const TncSettingsForm& form) {
            host_.deliver([this, form] {
                const auto problems = ApplyTncSettingsForm(station_, form, tncShown_);
                // The form is applied even if the dialog has gone by the time this work runs; only
                // showing the outcome needs it.
                if (!tncSettings_) return;
                if (!problems.empty()) {
                    tncSettings_->showProblems(problems);
                    return;
                }
                tncShown_ = ReadTncSettingsForm(station_);
                tncSettings_->applied(tncShown_);
            });
        };
        tncSettings_->onOpenClose = [this](int n) {
            host_.deliver([this, n] {
                const auto refused = OpenOrClosePort(station_, n);
                if (!tncSettings_) return;
                tncSettings_->showProblems(refused ? std::vector<std::string>{*refused} : std::vector<std::string>{});
                showPortStates();
            });
        };
        tncSettings_->onWantPortStates = [this] { host_.deliver([this] { showPortStates(); }); };
    }
    // Filled afresh each time: a value changed elsewhere shows.
    if (!tncSettings_->isVisible()) {
        // Only while the dialog is hidden: pressing the button again with it open just raises it
        // and leaves the entries being edited alone.
        tncShown_ = ReadTncSettingsForm(station_);
        tncSettings_->setForm(tncShown_);
    }
    tncSettings_->show();
    tncSettings_->raise();
    tncSettings_->activateWindow();
}

void GuiTerminal::showPortStates() {
    if (!tncSettings_) return;
    std::vector<std::pair<int, std::string>> states;
    // Port numbers start at 1, and a port with an empty state is left out. Each state carries its
    // number because the list can have gaps: with states for ports 1 and 3 it holds two entries,
    // numbered 1 and 3.
    for (int n = 1; n <= kMaxStoredPorts; ++n)
        if (std::string state = PortState(station_, n); !state.empty()) states.emplace_back(n, std::move(state));
    tncSettings_->setPortStates(states);
}

void GuiTerminal::chooseSavePath() {
    // One save dialog at a time: a second request brings the open one forward.
    if (saveDialog_) {
        saveDialog_->raise();
        return;
    }
    // Not modal: the links keep running while the operator picks a name.
    auto* dialog = new QFileDialog(&window_, QStringLiteral("Save Pane As"), QDir::homePath(),
                                   QStringLiteral("Text files (*.txt);;All files (*)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Added when the typed name has no suffix: "notes" is saved as "notes.txt".
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, &window_, [this](const QString& file) {
        // Paths are the file system's bytes, not text.
        const std::string path = QFile::encodeName(file).toStdString();
        host_.deliver([this, path] { SaveShownPane(station_, path); });
    });
    saveDialog_ = dialog;
    dialog->open();
}

// Clicks are wired in three ways: operator actions run by name through act, station work is
// delivered through on, and work on windows and dialogs is called straight from the click.
void GuiTerminal::wireButtons() {
    auto& w = window_;
    // The action is copied into the connection, as the clicks come long after this method and its
    // locals are gone.
    auto on = [&](QPushButton* b, std::function<void()> action) {
        QObject::connect(b, &QPushButton::clicked, &window_, [this, action] { host_.deliver(action); });
    };
    // A button that is an operator action runs it by name, as the console's command does.
    auto act = [&](QPushButton* b, std::string action) {
        QObject::connect(b, &QPushButton::clicked, &window_, [this, action] { runAction(action); });
    };
    act(w.CmdConnectTCP, "tnc");
    QObject::connect(w.cmdTncSettings, &QPushButton::clicked, &window_, [this] { showTncSettings(); });
    act(w.cmdBeaconToggle, "beacon");
    act(w.cmdMonitor, "pane 0");
    // The buttons count from 0 but the channel panes from 1, pane 0 being the monitor:
    // cmdChannel[4] runs "pane 5".
    for (int k = 0; k < 5; ++k)
        act(w.cmdChannel[static_cast<std::size_t>(k)], "pane " + std::to_string(k + 1));
    // Alt+0 the monitor, Alt+1..5 the channels, wherever the focus is.
    for (int k = 0; k <= 5; ++k) {
        // The digit keys have consecutive codes, so k = 3 gives Alt+3 and runs "pane 3".
        auto* key = new QShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_0 + k)), &window_);
        key->setContext(Qt::WindowShortcut);
        QObject::connect(key, &QShortcut::activated, &window_, [this, k] { runAction("pane " + std::to_string(k)); });
    }
    act(w.cmdDisconnect, "disconnect");
    act(w.CmdSendYapp, "yapp");
    act(w.cmdLocalMailbox, "mailbox");
    act(w.Command4, "soundmodem");
    on(w.Command8, [this] { CmdResetSoundModemClick(station_); });
    progress_.onButton = [this](int channel) { runAction("cancel " + std::to_string(channel)); };
    act(w.cmdConnectSerial, "serial");
    QObject::connect(w.Cmdsetkiss, &QPushButton::clicked, &window_, [this] {
        // A model the list does not hold is no choice.
        const bool chosen = window_.CboTNC->currentIndex() >= 0;
        // Without a choice from the list the action still runs, with nothing after "setkiss ", and
        // the answer is left to it.
        runAction("setkiss " + (chosen ? FromQt(window_.CboTNC->currentText()) : std::string()));
    });
    QObject::connect(w.Cmdserialport, &QPushButton::clicked, &window_, [this] {
        // The window hides while the screen is up; links and timers go on.
        auto* setup = new SerialConfigDialog(SettingsFiles(files_, station_.ProgramFolder), messages_, &window_);
        setup->onPortShown = [this](const std::string& shown) { controls_.field(FieldId::PortDisplay).setText(shown); };
        // finished comes however the dialog ends, accepted or closed, so the main window is sure
        // to be shown again. deleteLater() is used because the dialog is still sending this
        // signal.
        QObject::connect(setup, &QDialog::finished, &window_, [this, setup] {
            setup->deleteLater();
            window_.showMaximized();
        });
        window_.hide();
        setup->showMaximized();
    });
    act(w.CmdClearConverse, "clear");
    QObject::connect(w.CmdReturntoDirectory, &QPushButton::clicked, &window_, [this] { openFileSetup(); });
    // EXIT: the start screen comes forward; the links and timers go on behind it.
    on(w.Command1, [this] {
        window_.hide();
        start_.raise();
        start_.activateWindow();
    });
    on(w.Command2, [this] { CmdReturnToPacketMailClick(station_, raiser_); });
    QObject::connect(w.Cmdrestart, &QPushButton::clicked, &window_, [this] { restart(); });
    start_.onEnter = [this] { enter(); };
    // Leaving from the start screen takes the same way out as closing the main window, so quit()
    // runs only after the station is unloaded.
    start_.onExit = [this] { exitProgram([] { QCoreApplication::quit(); }); };
}

// The program opens on the start screen; the main window first appears through enter().
void GuiTerminal::show() { start_.showMaximized(); }

void GuiTerminal::showHeardWindow() {
    if (!heard_) {
        heard_ = new HeardWindow(station_.heard, &window_);
        heard_->onCall = [this](const std::string& call, int port) {
            host_.deliver([this, call, port] { ConnectHeardStation(station_, call, port); });
            window_.activateWindow();
            window_.TxtConverse->setFocus();
        };
    }
    heard_->show();
    heard_->raise();
    heard_->activateWindow();
}

// The file set-up screen is created without a parent, so no window deletes it. It also holds a
// reference to the station, and this body runs before the members are destroyed, so it goes while
// the station still exists.
GuiTerminal::~GuiTerminal() { delete fileSetup_; }

void GuiTerminal::openFileSetup() {
    if (fileSetup_) return;
    // The main window hides; its links and timers go on.
    window_.hide();
    // The screen's station work runs through runNow(), so it has finished when the screen goes on
    // to read the results.
    fileSetup_ = new FileSetupScreen(
        station_, [this](const std::function<void()>& work) { host_.runNow(work); },
        QFile::decodeName(station_.ProgramFolder.c_str()));
    fileSetup_->onShowMainWindow = [this] {
        window_.showMaximized();
        window_.raise();
    };
    fileSetup_->onClosed = [this] {
        // The screen is calling this from its own code, so it is deleted later. The pointer is
        // cleared at once: while it is set, openFileSetup() returns early and a reload would show
        // nothing.
        fileSetup_->deleteLater();
        fileSetup_ = nullptr;
    };
    fileSetup_->onReload = [this] { openFileSetup(); };
    fileSetup_->onTncSettings = [this] { showTncSettings(); };
    fileSetup_->showMaximized();
}

void GuiTerminal::enter() {
    // Done before the window is shown, so the port is up to date when it appears.
    host_.runNow([this] { ShowPortOnEnter(station_); });
    window_.showMaximized();
    window_.raise();
    window_.activateWindow();
    window_.TxtConverse->setFocus();
}

void GuiTerminal::exitProgram(std::function<void()> then) {
    // Set before close(), since with no links up unload() may run, and use it, before close()
    // returns. When the close is refused because a question or a release is under way, it stays
    // for the close that follows. Refused for another reason it is dropped, or a later ordinary
    // close would run it. A newer request replaces an older one still waiting.
    afterClose_ = std::move(then);
    // Closing the main window asks when links are up, releases them, and
    // unloads; afterClose_ runs from there.
    if (!window_.close() && !releasing_ && !asking_) afterClose_ = nullptr;
}

void GuiTerminal::restart() {
    host_.deliver([this] {
        CmdRestartClick(station_, [this](const std::string& exe) {
            // Not inside the handler: closing unloads the station.
            QTimer::singleShot(0, &window_, [this, exe] {
                exitProgram([this, exe] {
                    // The fresh copy keeps this one's program folder.
                    QProcess::startDetached(QFile::decodeName(exe.c_str()),
                                            {QStringLiteral("--home"), QFile::decodeName(home_.c_str())});
                    // unload() does not quit when it has a follow-up to run, so the follow-up has
                    // to. The new process is started from here, after the station is unloaded, and
                    // being detached it outlives this one.
                    QCoreApplication::quit();
                });
            });
        });
    });
}

void GuiTerminal::showClock() {
    // Date and time come from one reading, so they cannot fall on either side of midnight.
    QDateTime now = QDateTime::currentDateTime();
    // Qt counts Monday as 1 to Sunday as 7; the remainder turns Sunday into 0 and leaves Monday to
    // Saturday at 1 to 6.
    LocalDateTime t{now.date().year(), now.date().month(), now.date().day(), now.date().dayOfWeek() % 7,
                    now.time().hour(), now.time().minute(), now.time().second()};
    controls_.field(FieldId::Clock).setText(FormatClock(t));
    // In the system's language; written to the widget, as its names need not be Latin-1.
    window_.txtDate->setText(DateText(now.date()));
}

bool GuiTerminal::mayClose() {
    // While the box is open or the links are being released, another close is turned away, so
    // there is no second question and no second release.
    if (releasing_ || asking_) return false;
    const int up = LinksInUse(station_);
    // released_ lets the close through even if a link is still up after the wait; without it the
    // operator would be asked again.
    if (up == 0 || released_) return true;
    asking_ = true;
    messages_.ask(std::to_string(up) + " connections are up. Disconnect and exit?", kAppTitle, [this](BoxAnswer a) {
        // Cleared first, because the close that ends the release is refused while it is set. On
        // any answer but Yes the follow-up is dropped, so closing the window another day's session
        // long does not restart the program by surprise.
        asking_ = false;
        if (a == BoxAnswer::Yes) releaseAndClose();
        else afterClose_ = nullptr;
    });
    return false;
}

void GuiTerminal::releaseAndClose() {
    // Whatever is up now: links may have ended, or come up, while the box was open.
    const std::size_t unsent = ReleaseAllLinks(station_);
    if (unsent > 0) {
        const std::string note = "*** " + std::to_string(unsent) + " characters not sent";
        PrintConverse(station_, note + "\r\n");
        // The offset skips the four characters "*** ": for 12 unsent characters the error stream
        // gets "harbor-terminal: 12 characters not sent".
        std::fprintf(stderr, "harbor-terminal: %s\n", note.c_str() + 4);
    }
    // The far stations hear DISC; the window waits at most 3 s for their answers.
    releasing_ = true;
    // The steady clock is not moved by changes to the system time, so the wait keeps its length.
    const auto started = std::chrono::steady_clock::now();
    auto* poll = new QTimer(&window_);
    poll->setInterval(100);
    QObject::connect(poll, &QTimer::timeout, &window_, [this, poll, started] {
        // Checked every 100 ms: the wait ends early once no link is in use, and at 3 s whatever
        // their state.
        if (LinksInUse(station_) > 0 && std::chrono::steady_clock::now() - started < std::chrono::seconds(3)) return;
        poll->stop();
        poll->deleteLater();
        // Both flags change before close(), because mayClose() refuses while releasing_ is set and
        // needs released_ to accept a link that never answered.
        releasing_ = false;
        released_ = true;
        window_.close();
    });
    poll->start();
}

void GuiTerminal::unload() {
    // The station is unloaded once, even if the window reports its closing again.
    if (unloaded_) return;
    unloaded_ = true;
    // Both timers stop before the unload, so no tick reaches a station already unloaded.
    host_.stopTimers();
    clockTimer_.stop();
    TerminalUnload(station_);
    // Written after the unload, so monitor lines that the unload itself adds are included.
    FlushMonitorLog(log_.get(), station_);
    // Closing the main window itself ends the program too: the start
    // screen would otherwise lead back to an unloaded terminal.
    if (auto then = std::exchange(afterClose_, nullptr)) then();
    else QCoreApplication::quit();
}

}  // namespace harbor
