/*
 * Builds the TNC settings form and moves its values between widgets and a TncSettingsForm.
 * setForm() fills the fields and copies the ports into rows_, which the table only displays:
 * showRow() draws a row from rows_, and portEdited() and the row's own combo and spin box write
 * changes back. Row 0, when it holds port 1, mirrors the sound-modem fields instead, through
 * showPortOne(). Two flags steer the flow: showing_ marks cells filled by code, and staysOpen_
 * remembers that Apply rather than OK asked. OK and Apply pass form() to onApply, and the dialog
 * waits for showProblems() or applied().
 */
#include "app/tnc_settings_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cstddef>

#include "app/qt_text.h"
#include "setup/store_settings.h"
#include "setup/tnc_settings.h"

namespace harbor {

namespace {

// The PacLen box's lowest value stands for "each channel's own".
constexpr int kPacLenDefault = kMinPacLen - 1;

// The combo boxes are filled from these arrays in order, so a combo index is also an array index.
// ChoiceIndex and Chosen convert between the two.
constexpr SendCharset kSendChoices[] = {SendCharset::Latin1, SendCharset::Utf8};
constexpr CodePage kFallbackChoices[] = {CodePage::Latin1, CodePage::Cp1252, CodePage::Cp437};

// A value missing from the list gives index 0, so the combo box shows the first choice rather than
// none.
template <class T, std::size_t N> int ChoiceIndex(const T (&choices)[N], T value) {
    for (std::size_t k = 0; k < N; ++k)
        if (choices[k] == value) return static_cast<int>(k);
    return 0;
}

// An index outside the list gives the first choice. That covers the -1 a QComboBox reports while
// nothing is selected.
template <class T, std::size_t N> T Chosen(const T (&choices)[N], int index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? choices[index] : choices[0];
}

// Must stay in step with kKindNames, entry by entry. showPortOne() also relies on the first two
// places: it picks index 0 for KISS over TCP and 1 for AGW.
constexpr PortType kKindChoices[] = {PortType::KissTcp, PortType::Agw, PortType::SerialKiss, PortType::SerialText};
const char* const kKindNames[] = {"KISS over TCP", "AGW", "Serial KISS", "Serial text"};

// The new item has no owner until setItem() hands it to the table, which then deletes it when
// another item takes its cell.
QTableWidgetItem* Cell(const std::string& text, bool editable) {
    auto* item = new QTableWidgetItem(ToQt(text));
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

}  // namespace

TncSettingsDialog::TncSettingsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("TNC Settings"));
    setModal(false);
    auto* modem = new QGroupBox(QStringLiteral("Sound modem"));
    auto* modemForm = new QFormLayout(modem);
    // The widgets are made without a parent. addRow() puts them under the group box, and the
    // layouts at the end put the boxes under the dialog, which then deletes them all.
    modemForm->addRow(QStringLiteral("Protocol:"), protocol = new QComboBox);
    protocol->addItems({QStringLiteral("KISS over TCP"), QStringLiteral("AGW")});
    protocol->setToolTip(QStringLiteral("What \"Connect SOUND MODEM TNC\" opens"));
    modemForm->addRow(QStringLiteral("KISS host:"), kissHost = new QLineEdit);
    modemForm->addRow(QStringLiteral("KISS port:"), kissPort = new QLineEdit);
    modemForm->addRow(QStringLiteral("AGW host:"), agwHost = new QLineEdit);
    modemForm->addRow(QStringLiteral("AGW port:"), agwPort = new QLineEdit);
    modemForm->addRow(QStringLiteral("Radio port (0 to 15):"), radioPort = new QSpinBox);
    radioPort->setRange(0, kMaxRadioPort);
    radioPort->setToolTip(QStringLiteral("The modem's radio port, for modems with more than one radio"));

    auto* portsBox = new QGroupBox(QStringLiteral("Ports"));
    auto* portsColumn = new QVBoxLayout(portsBox);
    // StateColumn is the last of the Column values, which count from 0, so one more than it is the
    // number of columns: 6 + 1 = 7. The header labels follow the same order.
    ports = new QTableWidget(0, StateColumn + 1);
    ports->setHorizontalHeaderLabels({QStringLiteral("Port"), QStringLiteral("Name"), QStringLiteral("Kind"),
                                      QStringLiteral("Host or device"), QStringLiteral("Port or rate"),
                                      QStringLiteral("Radio port"), QStringLiteral("State")});
    ports->verticalHeader()->hide();
    ports->setSelectionBehavior(QAbstractItemView::SelectRows);
    ports->setSelectionMode(QAbstractItemView::SingleSelection);
    ports->horizontalHeader()->setSectionResizeMode(AddressColumn, QHeaderView::Stretch);
    ports->setToolTip(QStringLiteral(
        "Up to 8 TNC ports. Port 1 is the sound modem above (or the serial TNC of the file set-up) and what the "
        "main window's buttons open; a port given on the command line is for this run only"));
    portsColumn->addWidget(ports);
    auto* portButtons = new QHBoxLayout;
    portButtons->addWidget(addPort = new QPushButton(QStringLiteral("Add")));
    portButtons->addWidget(removePort = new QPushButton(QStringLiteral("Remove")));
    portButtons->addWidget(openClosePort = new QPushButton(QStringLiteral("Open")));
    portButtons->addStretch();
    portsColumn->addLayout(portButtons);
    addPort->setToolTip(QStringLiteral("A new port; it is kept and can be opened once applied"));
    removePort->setToolTip(QStringLiteral("Takes the port off the list when applied; an open port is closed first"));
    connect(ports, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { portEdited(item); });
    connect(ports, &QTableWidget::itemSelectionChanged, this, [this] { selectionMoved(); });
    connect(addPort, &QPushButton::clicked, this, [this] {
        auto row = NewPortRow(rows_);
        // No row comes back when no further port can be added; selectionMoved() disables the
        // button by the same test.
        if (!row) return;
        // rows_ grows before the table does, because showRow() reads the new row from it.
        rows_.push_back(*row);
        ports->setRowCount(static_cast<int>(rows_.size()));
        showRow(static_cast<int>(rows_.size()) - 1);
        ports->selectRow(static_cast<int>(rows_.size()) - 1);
        selectionMoved();
    });
    connect(removePort, &QPushButton::clicked, this, [this] {
        const int r = selectedRow();
        // Covers both no selection (-1) and the top row, where port 1 stands, so that row cannot
        // be removed here.
        if (r <= 0) return;
        rows_.erase(rows_.begin() + r);
        ports->removeRow(r);
        selectionMoved();
    });
    connect(openClosePort, &QPushButton::clicked, this, [this] {
        const int r = selectedRow();
        // Hands over the port's number, not its row: the two differ once a port in between is
        // missing, as when ports 1 and 3 fill rows 0 and 1.
        if (r >= 0 && onOpenClose) onOpenClose(rows_[static_cast<std::size_t>(r)].number);
    });
    // The state of a port opening or dropping, while the dialog is shown.
    stateTimer_.setInterval(1000);
    // The timer keeps running while the dialog is hidden, so visibility is tested at each tick and
    // a hidden dialog asks for nothing.
    connect(&stateTimer_, &QTimer::timeout, this, [this] {
        if (isVisible() && onWantPortStates) onWantPortStates();
    });
    stateTimer_.start();
    // Port 1's row shows the sound-modem fields as they are typed.
    connect(protocol, &QComboBox::currentIndexChanged, this, [this] { showPortOne(); });
    for (QLineEdit* e : {kissHost, kissPort, agwHost, agwPort})
        connect(e, &QLineEdit::textChanged, this, [this] { showPortOne(); });
    connect(radioPort, &QSpinBox::valueChanged, this, [this] { showPortOne(); });

    auto* link = new QGroupBox(QStringLiteral("Links"));
    auto* linkForm = new QFormLayout(link);
    linkForm->addRow(QStringLiteral("AX.25 version:"), linkVersion = new QComboBox);
    linkVersion->addItems({QStringLiteral("2.0"), QStringLiteral("2.2")});
    linkVersion->setToolTip(QStringLiteral(
        "2.2 calls with SABME (SABM again to a 2.0 station), agrees on window and frame size by XID and "
        "asks for a lost frame alone (SREJ)"));
    linkForm->addRow(QStringLiteral("MaxFrame (1 to 7, 127 with 2.2):"), maxFrame = new QSpinBox);
    maxFrame->setRange(kMinMaxFrame, kMaxMaxFrameExtended);
    maxFrame->setToolTip(QStringLiteral("I frames sent before waiting for an acknowledgement; 4 with modern peers"));
    linkForm->addRow(QStringLiteral("PacLen (32 to 256):"), pacLen = new QSpinBox);
    // The range starts one below the least real PacLen, and Qt shows the special text at a spin
    // box's minimum. With a least PacLen of 32, the value 31 reads "each channel's own".
    pacLen->setRange(kPacLenDefault, kMaxPacLen);
    pacLen->setSpecialValueText(QStringLiteral("each channel's own"));
    pacLen->setToolTip(QStringLiteral("The longest information field of a frame; 256 with modern peers"));
    linkForm->addRow(QStringLiteral("YAPP block (1 to 256):"), yappBlockSize = new QSpinBox);
    yappBlockSize->setRange(kMinYappBlock, kMaxYappBlock);
    yappBlockSize->setToolTip(QStringLiteral(
        "File bytes in each YAPP data packet sent: 256 is the standard; 250 for QtTermTCP and other receivers "
        "that stop at a full block"));
    linkForm->addRow(answerOnFreeChannels = new QCheckBox(QStringLiteral("Answer calls on free channels")));
    answerOnFreeChannels->setToolTip(QStringLiteral(
        "A caller while channel 1 is busy is taken on the lowest free channel 2 to 5 instead of refused; "
        "the mailbox answers on channel 1 only"));

    auto* beacon = new QGroupBox(QStringLiteral("Beacon"));
    auto* beaconForm = new QFormLayout(beacon);
    beaconForm->addRow(QStringLiteral("Text:"), beaconText = new QPlainTextEdit);
    beaconText->setPlaceholderText(QStringLiteral("Empty: the standard text"));
    // Tab moves on to the next field instead of putting a tab character into the beacon text.
    beaconText->setTabChangesFocus(true);
    beaconText->setFixedHeight(beaconText->fontMetrics().lineSpacing() * 5 + 12);
    beaconForm->addRow(QStringLiteral("Destination:"), beaconDestination = new QLineEdit);
    beaconForm->addRow(QStringLiteral("Path:"), beaconPath = new QLineEdit);
    beaconPath->setPlaceholderText(QStringLiteral("D1,D2 (at most 8)"));

    auto* text = new QGroupBox(QStringLiteral("Text"));
    auto* textForm = new QFormLayout(text);
    textForm->addRow(QStringLiteral("Send:"), sendCharset = new QComboBox);
    for (SendCharset c : kSendChoices) sendCharset->addItem(ToQt(SendCharsetName(c)));
    sendCharset->setToolTip(QStringLiteral(
        "The bytes typed text goes out in. Latin-1 reaches every station but holds no character beyond it; "
        "UTF-8 holds them all, for stations that read it"));
    textForm->addRow(QStringLiteral("Fallback (not UTF-8):"), fallback = new QComboBox);
    for (CodePage c : kFallbackChoices) fallback->addItem(ToQt(CodePageName(c)));
    fallback->setToolTip(QStringLiteral(
        "How a station's text that is not UTF-8 is read: Latin-1, CP1252 (Windows), or CP437 (box lines of old BBS "
        "screens)"));

    problems = new QLabel;
    problems->setWordWrap(true);
    problems->setStyleSheet(QStringLiteral("color: rgb(176, 0, 0);"));
    problems->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
    apply = buttons->button(QDialogButtonBox::Apply);
    connect(apply, &QPushButton::clicked, this, [this] {
        // Set before onApply runs, since the answer may come from within that call and
        // applied(now) reads the flag.
        staysOpen_ = true;
        if (onApply) onApply(form());
        else applied();
    });
    // Leads to the override below, which passes the fields on and leaves the dialog open until the
    // answer comes.
    connect(buttons, &QDialogButtonBox::accepted, this, &TncSettingsDialog::accept);
    // Cancel closes the dialog but leaves the fields and rows_ as edited; a later setForm() is
    // what replaces them.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Two columns, so that the dialog fits a small screen.
    auto* column = new QVBoxLayout(this);
    auto* sides = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(modem);
    left->addWidget(portsBox, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(link);
    right->addWidget(beacon);
    right->addWidget(text);
    right->addStretch();
    sides->addLayout(left, 3);
    sides->addLayout(right, 2);
    column->addLayout(sides);
    column->addWidget(problems);
    column->addWidget(buttons);
}

// Setting the modem fields fires their change signals, so showPortOne() may run here while rows_
// still holds the former ports. That does no lasting harm: showRow() draws each row anew
// afterwards.
void TncSettingsDialog::setForm(const TncSettingsForm& f) {
    protocol->setCurrentIndex(f.agw ? 1 : 0);
    kissHost->setText(ToQt(f.kissHost));
    kissPort->setText(ToQt(f.kissPort));
    agwHost->setText(ToQt(f.agwHost));
    agwPort->setText(ToQt(f.agwPort));
    radioPort->setValue(f.radioPort);
    linkVersion->setCurrentIndex(f.version22 ? 1 : 0);
    maxFrame->setValue(f.maxFrame);
    // 0 in the form means no PacLen of its own and becomes the box's lowest value; form() turns
    // that back into 0.
    pacLen->setValue(f.pacLen == 0 ? kPacLenDefault : f.pacLen);
    yappBlockSize->setValue(f.yappBlockSize);
    answerOnFreeChannels->setChecked(f.answerOnFreeChannels);
    beaconText->setPlainText(ToQt(f.beaconText));
    beaconDestination->setText(ToQt(f.beaconDestination));
    beaconPath->setText(ToQt(f.beaconPath));
    sendCharset->setCurrentIndex(ChoiceIndex(kSendChoices, f.send));
    fallback->setCurrentIndex(ChoiceIndex(kFallbackChoices, f.fallback));
    rows_ = f.ports;
    ports->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) showRow(r);
    ports->clearSelection();
    // Called outright because clearSelection() signals nothing when no row was selected, and the
    // buttons must still follow the new rows_ and states_.
    selectionMoved();
    if (onWantPortStates) onWantPortStates();
    problems->hide();
}

// Draws row r from rows_, so rows_ and the table must both already have that row. It can be called
// again at any time: text cells are replaced, while the combo and spin box are made once and
// reused.
void TncSettingsDialog::showRow(int r) {
    const PortRow& row = rows_[static_cast<std::size_t>(r)];
    const bool one = row.number == 1;
    // Port 1 is edited in the fields above; a command-line port is the run's.
    const bool editable = !one && !row.forThisRun;
    // Placing an item raises itemChanged just as typing does. With the flag set, portEdited()
    // ignores it and does not write half-drawn cells back into rows_.
    showing_ = true;
    ports->setItem(r, NumberColumn, Cell(std::to_string(row.number), false));
    auto* name = Cell(row.name, !row.forThisRun);
    if (row.forThisRun) name->setToolTip(QStringLiteral("Given on the command line: for this run only, not kept"));
    ports->setItem(r, NameColumn, name);
    // The widgets of a row stay as made: a kind chosen shows again in the
    // combo box that sent it.
    auto* kind = qobject_cast<QComboBox*>(ports->cellWidget(r, KindColumn));
    if (!kind) {
        kind = new QComboBox;
        for (const char* k : kKindNames) kind->addItem(QString::fromLatin1(k));
        // The combo box looks up its own row at each change instead of capturing r, since removing
        // a row shifts those below it: after row 2 goes, the combo made for row 3 sits in row 2.
        connect(kind, &QComboBox::currentIndexChanged, this, [this, kind](int index) {
            for (int k = 0; k < ports->rowCount(); ++k) {
                if (ports->cellWidget(k, KindColumn) != kind) continue;
                ChangePortKind(rows_[static_cast<std::size_t>(k)], Chosen(kKindChoices, index));
                // The address and rate cells show different fields for serial and network kinds,
                // so the row is drawn again after the change.
                showRow(k);
            }
        });
        ports->setCellWidget(r, KindColumn, kind);
    }
    {
        // Without the blocker, showing a kind would count as choosing it: the handler above would
        // call ChangePortKind() and then showRow() again from inside this one.
        const QSignalBlocker quiet(kind);
        kind->setCurrentIndex(ChoiceIndex(kKindChoices, row.kind));
    }
    kind->setEnabled(editable);
    const bool serial = IsSerial(row.kind);
    // Two columns serve both sorts of port: device and rate for a serial kind, host and port for
    // the others. portEdited() must split them the same way.
    ports->setItem(r, AddressColumn, Cell(serial ? row.device : row.host, editable));
    ports->setItem(r, PortOrRateColumn, Cell(serial ? row.rate : row.port, editable));
    auto* radio = qobject_cast<QSpinBox*>(ports->cellWidget(r, RadioColumn));
    if (!radio) {
        radio = new QSpinBox;
        radio->setRange(0, kMaxRadioPort);
        // Finds its row through the widget for the same reason as the kind box, and stores the
        // value at once, so form() need not read the table.
        connect(radio, &QSpinBox::valueChanged, this, [this, radio](int value) {
            for (int k = 0; k < ports->rowCount(); ++k)
                if (ports->cellWidget(k, RadioColumn) == radio) rows_[static_cast<std::size_t>(k)].radioPort = value;
        });
        ports->setCellWidget(r, RadioColumn, radio);
    }
    {
        const QSignalBlocker quiet(radio);
        radio->setValue(row.radioPort);
    }
    // The radio port can be set for the KISS and AGW kinds only; a serial text port shows it
    // greyed out.
    radio->setEnabled(editable && row.kind != PortType::SerialText);
    // Stays empty for a port that states_ does not list, such as a row just added.
    std::string state;
    for (const auto& [n, s] : states_)
        if (n == row.number) state = s;
    ports->setItem(r, StateColumn, Cell(state, false));
    // Cleared before showPortOne(), which sets and clears the same flag itself. The flag does not
    // nest, so a call made any earlier would leave the remaining cells unguarded.
    showing_ = false;
    if (one) showPortOne();
}

// Copies the sound-modem fields into row 0 for display only. With showing_ set and the signals
// blocked, nothing reaches rows_, so rows_.front() keeps its former host, port and radio port
// while form() reports the typed ones in its own modem fields.
void TncSettingsDialog::showPortOne() {
    // The fields signal before the first setForm() has filled rows_ and the table, and then there
    // is no row to update.
    if (rows_.empty() || rows_.front().number != 1 || ports->rowCount() == 0) return;
    const PortRow& row = rows_.front();
    const bool agw = protocol->currentIndex() == 1;
    showing_ = true;
    // A serial port 1 is not described by the modem fields, so its kind stays and a fixed note
    // stands in for the address.
    if (IsSerial(row.kind)) {
        ports->setItem(0, AddressColumn, Cell("(file set-up)", false));
        ports->setItem(0, PortOrRateColumn, Cell("", false));
    } else {
        ports->setItem(0, AddressColumn, Cell(FromQt((agw ? agwHost : kissHost)->text()), false));
        ports->setItem(0, PortOrRateColumn, Cell(FromQt((agw ? agwPort : kissPort)->text()), false));
        if (auto* kind = qobject_cast<QComboBox*>(ports->cellWidget(0, KindColumn))) {
            const QSignalBlocker quiet(kind);
            kind->setCurrentIndex(agw ? 1 : 0);
        }
    }
    if (auto* radio = qobject_cast<QSpinBox*>(ports->cellWidget(0, RadioColumn))) {
        const QSignalBlocker quiet(radio);
        radio->setValue(radioPort->value());
    }
    showing_ = false;
}

// Stores a cell the operator typed into its row. The text is taken as it is, with no check here;
// what cannot be applied comes back through showProblems().
void TncSettingsDialog::portEdited(QTableWidgetItem* item) {
    if (showing_ || !item) return;
    const int r = item->row();
    if (r < 0 || r >= static_cast<int>(rows_.size())) return;
    PortRow& row = rows_[static_cast<std::size_t>(r)];
    const std::string text = FromQt(item->text());
    // The row's kind decides which field a shared column means: "9600" typed under Port or rate
    // goes to rate on a serial row and to port on a network row.
    const bool serial = IsSerial(row.kind);
    switch (item->column()) {
    case NameColumn: row.name = text; break;
    case AddressColumn: (serial ? row.device : row.host) = text; break;
    case PortOrRateColumn: (serial ? row.rate : row.port) = text; break;
    default: break;
    }
}

// The table allows one selected row at most, so the first is the only one; -1 means none, and
// callers must test for it before indexing rows_.
int TncSettingsDialog::selectedRow() const {
    const auto chosen = ports->selectionModel()->selectedRows();
    return chosen.isEmpty() ? -1 : chosen.front().row();
}

// Brings the three port buttons in line with the selection, rows_ and states_. It has to run after
// a change to any of them, not just when the selection moves.
void TncSettingsDialog::selectionMoved() {
    const int r = selectedRow();
    addPort->setEnabled(NewPortRow(rows_).has_value());
    removePort->setEnabled(r > 0);
    std::string state;
    if (r >= 0)
        for (const auto& [n, s] : states_)
            if (n == rows_[static_cast<std::size_t>(r)].number) state = s;
    // An empty state means no selection or a port the station does not have yet, and neither can
    // be opened.
    openClosePort->setEnabled(!state.empty());
    // Any state other than "closed" offers Close, so a port still on its way to opening can be
    // stopped too.
    openClosePort->setText(state == "closed" || state.empty() ? QStringLiteral("Open") : QStringLiteral("Close"));
    openClosePort->setToolTip(r >= 0 && state.empty() ? QStringLiteral("A new port opens once applied")
                                                      : QStringLiteral("Opens or closes the port now"));
}

void TncSettingsDialog::setPortStates(const std::vector<std::pair<int, std::string>>& states) {
    // Kept as well as shown, because showRow() and selectionMoved() look states up later, between
    // two answers.
    states_ = states;
    showing_ = true;
    for (int r = 0; r < static_cast<int>(rows_.size()) && r < ports->rowCount(); ++r) {
        std::string state;
        for (const auto& [n, s] : states_)
            if (n == rows_[static_cast<std::size_t>(r)].number) state = s;
        // Changes only the text of the existing item, so a tick of the timer disturbs neither the
        // selection nor a cell being edited.
        if (auto* item = ports->item(r, StateColumn)) item->setText(ToQt(state));
    }
    showing_ = false;
    // The selected port may have opened or dropped, which changes the label of the Open/Close
    // button.
    selectionMoved();
}

// Reads the scalar settings from the widgets and the ports from rows_, which the edit handlers
// keep current. It changes nothing and checks nothing.
TncSettingsForm TncSettingsDialog::form() const {
    TncSettingsForm f;
    f.agw = protocol->currentIndex() == 1;
    f.kissHost = FromQt(kissHost->text());
    f.kissPort = FromQt(kissPort->text());
    f.agwHost = FromQt(agwHost->text());
    f.agwPort = FromQt(agwPort->text());
    f.radioPort = radioPort->value();
    f.version22 = linkVersion->currentIndex() == 1;
    f.maxFrame = maxFrame->value();
    f.pacLen = pacLen->value() == kPacLenDefault ? 0 : pacLen->value();
    f.yappBlockSize = yappBlockSize->value();
    f.answerOnFreeChannels = answerOnFreeChannels->isChecked();
    f.beaconText = FromQt(beaconText->toPlainText());
    f.beaconDestination = FromQt(beaconDestination->text());
    f.beaconPath = FromQt(beaconPath->text());
    f.send = Chosen(kSendChoices, sendCharset->currentIndex());
    f.fallback = Chosen(kFallbackChoices, fallback->currentIndex());
    f.ports = rows_;
    return f;
}

// Shows one problem per line; an empty list hides the label. staysOpen_ is left alone, so a late
// applied(now) after Apply still keeps the dialog open.
void TncSettingsDialog::showProblems(const std::vector<std::string>& list) {
    QString text;
    for (const auto& p : list) text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + ToQt(p);
    problems->setText(text);
    problems->setVisible(!text.isEmpty());
}

void TncSettingsDialog::applied() {
    staysOpen_ = false;
    problems->hide();
    // Names the base class on purpose: this class's own accept() would send the form to onApply
    // again instead of closing.
    QDialog::accept();
}

// Closes after OK. After Apply it uses up the flag and refills the fields with the values now in
// force, which also clears the table's selection.
void TncSettingsDialog::applied(const TncSettingsForm& now) {
    if (!staysOpen_) {
        applied();
        return;
    }
    staysOpen_ = false;
    setForm(now);
}

void TncSettingsDialog::accept() {
    // An Apply that ended in showProblems() leaves the flag set. Cleared here, it cannot keep the
    // dialog open once OK succeeds.
    staysOpen_ = false;
    if (onApply) onApply(form());
    else applied();
}

}  // namespace harbor
