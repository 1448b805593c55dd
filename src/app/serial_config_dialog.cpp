/*
 * Lets the operator choose port, rate, handshake and mode, and keeps the choice in the settings
 * files. The constructor fills the lists and restores the saved values through load(), then
 * connects the signals. From then on changes run check(), which colours the port and rate lists
 * and enables the start button only when all four hold a valid choice. start() saves and closes,
 * while reset() clears the saved choice and leaves the dialog open.
 */
#include "app/serial_config_dialog.h"

#include <QSerialPortInfo>

#include "app/qt_text.h"
#include "core/text.h"
#include "platform/message_boxes.h"
#include "setup/serial_settings.h"
#include "ui_serial_config_dialog.h"

namespace harbor {

namespace {

void Fill(QComboBox& list, const std::vector<std::string>& entries) {
    for (const auto& entry : entries) list.addItem(ToQt(entry));
}

// White for a valid choice, red for one still missing.
void Mark(QComboBox& list, bool chosen) {
    list.setStyleSheet(chosen ? QStringLiteral("background-color: rgb(255, 255, 255);")
                              : QStringLiteral("background-color: rgb(255, 0, 0);"));
}

}  // namespace

SerialConfigDialog::SerialConfigDialog(SettingsFiles files, MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SerialConfigDialog>()), files_(std::move(files)), boxes_(boxes) {
    ui_->setupUi(this);
    QFont large = font();
    large.setPointSize(18);
    large.setBold(true);
    for (auto* list : {ui_->CboPort, ui_->Cbobaud, ui_->cboHandshake, ui_->cboSerialMode}) list->setFont(large);
    // Runs before the signals are connected: filling in the saved rate would otherwise trigger
    // check() and bring up the rate hint. load() calls check() itself at its end.
    load();
    auto changed = [this] { check(); };
    // These two are watched by index and by text, since a typed entry need not move the index.
    for (auto* list : {ui_->CboPort, ui_->Cbobaud}) {
        connect(list, &QComboBox::currentIndexChanged, this, changed);
        connect(list, &QComboBox::editTextChanged, this, changed);
    }
    connect(ui_->cboSerialMode, &QComboBox::activated, this, changed);
    connect(ui_->CboPort, &QComboBox::currentIndexChanged, this, [this](int i) {
        ui_->portDescription->setText(i < 0 ? QString() : ui_->CboPort->itemData(i, Qt::ToolTipRole).toString());
    });
    connect(ui_->Cmdok, &QPushButton::clicked, this, [this] { start(); });
    connect(ui_->CmdCancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(ui_->cmdreset, &QPushButton::clicked, this, [this] { reset(); });
}

SerialConfigDialog::~SerialConfigDialog() = default;

void SerialConfigDialog::load() {
    auto& u = *ui_;
    // The ports that exist come first, by device path (USB TNCs among them).
    const auto present = QSerialPortInfo::availablePorts();
    std::vector<std::string> paths;
    for (const auto& info : present) paths.push_back(FromQt(info.systemLocation()));
    Fill(*u.CboPort, PortChoices(paths));
    for (const auto& info : present) {
        QString about = info.description();
        if (!info.manufacturer().isEmpty()) about += QStringLiteral(" (") + info.manufacturer() + QStringLiteral(")");
        // Looked up by its text, as the position in the list is up to PortChoices. The description
        // rides on the entry as its tool tip, where the index handler in the constructor finds it.
        const int at = u.CboPort->findText(info.systemLocation());
        if (at >= 0) u.CboPort->setItemData(at, about, Qt::ToolTipRole);
    }
    Fill(*u.Cbobaud, BaudRateChoices());
    Fill(*u.cboHandshake, HandshakeChoices());
    // The first entry stands unless the file names another one; an unknown text changes nothing.
    u.cboHandshake->setCurrentIndex(0);
    if (auto line = files_.readLine(kHandshakeFile)) {
        const int found = u.cboHandshake->findText(ToQt(Trim(*line)), Qt::MatchFixedString);
        if (found >= 0) u.cboHandshake->setCurrentIndex(found);
    }
    u.CboPort->setCurrentIndex(-1);
    if (auto line = files_.readLine(kPortFile); line && !Trim(*line).empty()) {
        const QString port = ToQt(Trim(*line));
        const int found = u.CboPort->findText(port, Qt::MatchFixedString);
        // Selects nothing when the saved port is not listed. The text must be set after this,
        // because changing the index rewrites the edit field. A saved path such as /dev/ttyUSB3
        // thus stays visible while its device is unplugged.
        u.CboPort->setCurrentIndex(found);
        if (found < 0) u.CboPort->setEditText(port);
    }
    u.Cbobaud->setCurrentIndex(-1);
    // Holds for a missing file and for a blank line alike.
    std::string rate = "1200";
    if (auto line = files_.readLine(kBaudFile); line && !Trim(*line).empty()) rate = Trim(*line);
    u.Cbobaud->setEditText(ToQt(rate));
    Fill(*u.cboSerialMode, SerialModeChoices());
    // The second entry is the default; only a saved NORMAL selects the first.
    u.cboSerialMode->setCurrentIndex(1);
    if (auto line = files_.readLine(kSerialModeFile); line && Canon(*line) == "NORMAL")
        u.cboSerialMode->setCurrentIndex(0);
    // The rate hint is for a rate the operator picks, not for the saved one.
    RateHintShown = hasChoice(*u.Cbobaud);
    check();
}

// A typed text that names an entry chooses it; the port list also takes
// any device path.
bool SerialConfigDialog::hasChoice(const QComboBox& list) const {
    if (!list.isEditable()) return list.currentIndex() >= 0;
    // In an editable list the index can lag behind what was typed, so the text decides. The match
    // ignores case.
    const QString text = list.currentText().trimmed();
    if (text.isEmpty()) return false;
    if (&list == ui_->CboPort && text.startsWith(QLatin1Char('/'))) return true;
    return list.findText(text, Qt::MatchFixedString) >= 0;
}

// Gives the trimmed text as it stands in the field, or an empty string when it is no valid choice.
std::string SerialConfigDialog::choice(const QComboBox& list) const {
    return hasChoice(list) ? Trim(FromQt(list.currentText())) : std::string();
}

void SerialConfigDialog::check() {
    auto& u = *ui_;
    Mark(*u.CboPort, hasChoice(*u.CboPort));
    const bool rate = hasChoice(*u.Cbobaud);
    Mark(*u.Cbobaud, rate);
    if (!rate) {
        // Arms the hint again: it shows each time the rate goes from invalid to valid, but not on
        // a change straight from one listed rate to another.
        RateHintShown = false;
    } else if (!RateHintShown) {
        // Set before the box is shown, so a check that runs meanwhile does not queue a second one.
        RateHintShown = true;
        boxes_.show("Please select the handshake and operating mode before starting.", "Serial Configuration",
                    BoxIcon::Information);
    }
    u.Cmdok->setEnabled(hasChoice(*u.CboPort) && rate && hasChoice(*u.cboHandshake) &&
                        hasChoice(*u.cboSerialMode));
}

void SerialConfigDialog::start() {
    auto& u = *ui_;
    SelectedPort = choice(*u.CboPort);
    SelectedBaud = choice(*u.Cbobaud);
    const SerialChoice chosen{SelectedPort, SelectedBaud, choice(*u.cboHandshake), choice(*u.cboSerialMode)};
    // On refusal the dialog stays open for another try, and neither the port display nor the
    // caller hears of the choice.
    if (auto refused = SaveSerialChoice(files_, chosen)) {
        // A failed write is told from a rejected choice only by these opening words, so they must
        // match the text SaveSerialChoice returns.
        const bool failed = refused->starts_with("Unable to write");
        boxes_.show(*refused, kAppTitle, failed ? BoxIcon::Critical : BoxIcon::Information);
        return;
    }
    if (onPortShown) onPortShown(SelectedPort + " @ " + SelectedBaud);
    accept();
}

// Leaves the settings files as they were.
void SerialConfigDialog::cancel() {
    SelectedPort.clear();
    SelectedBaud.clear();
    reject();
}

void SerialConfigDialog::reset() {
    // A failure is reported, yet the form is cleared all the same.
    if (auto failed = ResetSerialChoice(files_)) boxes_.show(*failed, kAppTitle, BoxIcon::Critical);
    SelectedPort.clear();
    SelectedBaud.clear();
    ui_->CboPort->setCurrentIndex(-1);
    // Needed besides the index: a typed path has index -1 already, so setting -1 changes nothing
    // and the text would stay.
    ui_->CboPort->clearEditText();
    ui_->Cbobaud->setEditText(QStringLiteral("1200"));
    if (onPortShown) onPortShown("No Port Open");
    // Covers the case where no field changed and so no signal ran it.
    check();
}

}  // namespace harbor
