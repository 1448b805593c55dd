/*
 * Builds the main window in its constructor and offers the widgets to their user through public
 * pointers. Three columns are filled first and then joined under one top-level layout, which makes
 * the window the parent and owner of the widgets in them. Only then do they have their final
 * fonts, so the minimum widths are measured last. Of the controls, only the find shortcuts are
 * connected here; the buttons get no click handler. Closing passes through two optional callbacks:
 * one may refuse, the other is told that the window closes.
 */
#include "app/main_window.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>
#include <utility>

#include "app/date_text.h"

namespace harbor {

namespace {

// The text colour is fixed along with the background, so a dark desktop theme cannot put light
// text on these light colours.
QString Css(int r, int g, int b) {
    return QStringLiteral("background-color: rgb(%1, %2, %3); color: black;").arg(r).arg(g).arg(b);
}

// 11 points, not 12: with every caption whole the window still fits a
// 1024-pixel screen.
QPushButton* MakeButton(const QString& caption, int r, int g, int b, double points = 11) {
    // Made without a parent, like the labels and fields below: the caller must put it in a layout
    // of the window, which then owns it.
    auto* button = new QPushButton(caption);
    // The rule names QPushButton, so the colours stay on the button and do not spread to its
    // tooltip.
    button->setStyleSheet(QStringLiteral("QPushButton { ") + Css(r, g, b) + QStringLiteral(" padding: 2px 5px; }"));
    QFont f = button->font();
    f.setPointSizeF(points);
    f.setBold(true);
    button->setFont(f);
    button->setMinimumHeight(36);
    // Never narrower than its caption: a cut caption reads as another word.
    button->setToolTip(caption.trimmed());
    // A click leaves the keyboard focus where it was, so the operator can go on typing in the
    // converse pane.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel* MakeLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    // A wrapping label can be narrower than its text, so a long caption does not set the width of
    // its column.
    label->setWordWrap(true);
    return label;
}

QLineEdit* MakeField(const QString& text = {}, bool centred = true) {
    auto* field = new QLineEdit(text);
    if (centred) field->setAlignment(Qt::AlignCenter);
    return field;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("HARBOR Terminal"));
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(grey);
    // Child widgets inherit what they did not set themselves: plain labels and fields come out
    // bold at 12 points, while a button keeps the size given to MakeButton.
    QFont base = font();
    base.setPointSize(12);
    base.setBold(true);
    setFont(base);

    // Left column: the TNC links and the buttons that reach every function.
    auto* left = new QVBoxLayout;
    left->addWidget(MakeLabel(QStringLiteral("Send File Location")));
    // Each member is assigned inside the call that places it. The header gives these pointers no
    // initial value, so a widget added there must also be created here before anything reads it.
    left->addWidget(Text1 = MakeField());
    left->addWidget(MakeLabel(QStringLiteral("Receive File Location")));
    left->addWidget(Text3 = MakeField());
    left->addWidget(MakeLabel(QStringLiteral("TNC Connections")));
    left->addWidget(CmdConnectTCP = MakeButton(QStringLiteral("Connect SOUND MODEM TNC"), 0, 255, 0));
    left->addWidget(cmdConnectSerial = MakeButton(QStringLiteral("Connect Serial TNC"), 255, 255, 0));
    left->addWidget(CmdSendYapp = MakeButton(QStringLiteral("Send Mail by YAPP"), 255, 255, 255));
    left->addWidget(Command2 = MakeButton(QStringLiteral("Return to Packet Mail"), 0, 255, 255));
    left->addWidget(cmdLocalMailbox = MakeButton(QStringLiteral("Personal Mailbox"), 255, 255, 128));
    left->addWidget(cmdDisconnect = MakeButton(QStringLiteral("Manual Disconnect"), 192, 192, 192));
    left->addWidget(Cmdrestart = MakeButton(QStringLiteral("Restart Program"), 255, 192, 128));
    left->addWidget(Command1 = MakeButton(QStringLiteral("EXIT"), 255, 0, 0, 13.5));
    // The stretch takes the spare height, so the buttons stay together at the top when the window
    // grows.
    left->addStretch();

    // Centre: identity and status, the pane buttons, converse over monitor.
    auto* centre = new QVBoxLayout;
    auto* title = MakeLabel(QStringLiteral("HARBOR PACKET TERMINAL"));
    QFont titleFont = title->font();
    titleFont.setPointSize(18);
    title->setFont(titleFont);
    centre->addWidget(title);
    TxtCallsign = MakeField();
    // A hint, never a value: a first start must not transmit as "ENTER".
    TxtCallsign->setPlaceholderText(QStringLiteral("Enter Station Call"));
    QFont callFont = TxtCallsign->font();
    callFont.setPointSizeF(17.25);
    TxtCallsign->setFont(callFont);
    centre->addWidget(TxtCallsign);

    auto* info = new QHBoxLayout;
    // Port over status, beside the clock: side by side they would not fit a small screen.
    auto* portAndStatus = new QVBoxLayout;
    // Building this list creates both fields, so Text2 and TxtStatus are valid from here on. Each
    // pass puts a caption above its field.
    for (auto [caption, field] : {std::pair{QStringLiteral("PORT NUMBER"), Text2 = MakeField()},
                                  std::pair{QStringLiteral("Connection Status"), TxtStatus = MakeField()}}) {
        portAndStatus->addWidget(MakeLabel(caption));
        portAndStatus->addWidget(field);
    }
    // Only this side has a stretch factor: extra width goes to the port and status, and the clock
    // box keeps its natural width.
    info->addLayout(portAndStatus, 1);
    TxtStatus->setReadOnly(true);
    const QString cyan = Css(128, 255, 255);
    txtClock = MakeField(QStringLiteral("Time"));
    txtDate = MakeField(QStringLiteral("Date"));
    for (auto* f : {txtClock, txtDate}) {
        f->setReadOnly(true);
        f->setStyleSheet(cyan);
    }

    auto* clockBox = new QVBoxLayout;
    auto* timeLabel = MakeLabel(QStringLiteral("Time is"));
    timeLabel->setStyleSheet(cyan);
    clockBox->addWidget(timeLabel);
    clockBox->addWidget(txtClock);
    clockBox->addWidget(txtDate);
    info->addLayout(clockBox);
    centre->addLayout(info);

    auto* panes = new QHBoxLayout;
    panes->setSpacing(3);
    panes->addWidget(cmdMonitor = MakeButton(QStringLiteral("Monitor"), 255, 0, 0, 10));
    // The index counts from 0 and the caption from 1: cmdChannel[0] shows CH1 and cmdChannel[4]
    // shows CH5.
    for (int k = 0; k < 5; ++k)
        panes->addWidget(cmdChannel[static_cast<std::size_t>(k)] =
                             MakeButton(QStringLiteral("CH%1").arg(k + 1), 255, 0, 0, 10));
    centre->addLayout(panes);

    TxtConverse = new ConverseEdit;
    // Stretch 2 here against 1 for the monitor below: of 300 spare pixels in height, about 200 go
    // to converse and 100 to the monitor.
    centre->addWidget(TxtConverse, 2);
    // The bar keeps to the converse pane it is given, so TxtConverse must be created first.
    centre->addWidget(findBar = new FindBar(*TxtConverse));
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, findBar, &FindBar::open);
    auto* next = new QShortcut(QKeySequence::FindNext, this);
    // With the bar hidden, find next opens it instead of searching. The cast to void gives both
    // arms of the conditional the same type, whatever findNext() returns.
    connect(next, &QShortcut::activated, findBar, [this] { findBar->isVisible() ? void(findBar->findNext()) : findBar->open(); });
    auto* previous = new QShortcut(QKeySequence::FindPrevious, this);
    connect(previous, &QShortcut::activated, findBar, [this] { findBar->isVisible() ? void(findBar->findPrevious()) : findBar->open(); });
    auto* unproto = new QHBoxLayout;
    unproto->addWidget(chkUnproto = new QCheckBox(QStringLiteral("Unproto from Monitor to:")));
    unproto->addWidget(TxtUnprotoTo = MakeField(QStringLiteral("CQ"), false), 1);
    // One text for both widgets, so the tick box and the destination field explain the same rule.
    const QString unprotoTip = QStringLiteral(
        "While ticked, lines typed on the Monitor pane go out as UI frames to this destination "
        "(DEST, or DEST VIA D1,D2)");
    chkUnproto->setToolTip(unprotoTip);
    TxtUnprotoTo->setToolTip(unprotoTip);
    centre->addLayout(unproto);
    TxtMonitor = new MonitorView;
    // The selector also matches classes derived from QListView, so it reaches MonitorView, and it
    // leaves the scroll bars with their own look.
    TxtMonitor->setStyleSheet(QStringLiteral("QListView { background-color: black; color: rgb(255, 255, 0); }"));
    QFont monitorFont = TxtMonitor->font();
    monitorFont.setPointSizeF(9.75);
    monitorFont.setBold(true);
    TxtMonitor->setFont(monitorFont);
    centre->addWidget(TxtMonitor, 1);
    centre->addWidget(CmdClearConverse = MakeButton(QStringLiteral("Clear Converse and Monitor"), 255, 255, 128, 13.5));

    // Right column: beacon and set-up.
    auto* right = new QVBoxLayout;
    right->addWidget(MakeLabel(QStringLiteral("Set Beacon Interval In Min")));
    right->addWidget(TxtBeaconInterval = MakeField(QStringLiteral("1")));
    right->addWidget(cmdBeaconToggle = MakeButton(QStringLiteral("Beacon On or Off"), 0, 255, 0));
    right->addWidget(MakeLabel(QStringLiteral("TERMINAL PROGRAM SETUP ")));
    right->addWidget(CmdReturntoDirectory = MakeButton(QStringLiteral("Set up Files"), 255, 192, 128, 13.5));
    right->addWidget(MakeLabel(QStringLiteral("TNC SETUP ")));
    right->addWidget(Cmdserialport = MakeButton(QStringLiteral("Serial Port Setup"), 128, 128, 255));
    right->addWidget(cmdTncSettings = MakeButton(QStringLiteral("TNC Settings"), 128, 128, 255));
    right->addWidget(MakeLabel(QStringLiteral("TNC KISS SETUP")));
    right->addWidget(CboTNC = new QComboBox);
    // The longest model name would widen the column past a small screen; the
    // open list shows every name whole.
    CboTNC->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CboTNC->setMinimumContentsLength(8);
    right->addWidget(Cmdsetkiss = MakeButton(QStringLiteral("Set TNC to KISS"), 255, 192, 128));
    right->addWidget(MakeLabel(QStringLiteral("SOUND MODEM SETUP")));
    right->addWidget(Command4 = MakeButton(QStringLiteral("  Sound Modem"), 255, 255, 0));
    right->addWidget(Command8 = MakeButton(QStringLiteral("Reset Soundmodem"), 192, 255, 192));
    right->addWidget(MakeLabel(QStringLiteral("Name of Modem running")));
    right->addWidget(txtshowmodem = MakeField());
    right->addStretch();

    // Given the window as parent, this layout becomes the window's own. Adding the columns to it
    // moves their widgets into the window. The factors 1, 2 and 1 give the centre about half the
    // width, as far as the minimum widths allow.
    auto* columns = new QHBoxLayout(this);
    columns->addLayout(left, 1);
    columns->addLayout(centre, 2);
    columns->addLayout(right, 1);

    // The date and the status never clip: the longest ones they show fit,
    // measured in the fonts they have now that they are in the window.
    auto fit = [](QLineEdit* f, const QString& longest) {
        // The extra 24 pixels leave room for the frame and margins, which the text width does not
        // include.
        f->setMinimumWidth(f->fontMetrics().horizontalAdvance(longest) + 24);
    };
    // The longest date this year and next, in the system's language.
    QString longestDate;
    // Walks the 730 days from 1 January 2026 to 31 December 2027. Names and digits differ in width
    // in a proportional font, so the widest date is found by measuring, not by counting
    // characters. The empty start text measures 0, so the first day that shows text replaces it.
    for (QDate d(2026, 1, 1); d.year() < 2028; d = d.addDays(1)) {
        const QString shown = DateText(d);
        if (txtDate->fontMetrics().horizontalAdvance(shown) > txtDate->fontMetrics().horizontalAdvance(longestDate))
            longestDate = shown;
    }
    fit(txtDate, longestDate);
    // The width follows this text: a longer status message would need it changed here, or it could
    // be cut off.
    fit(TxtStatus, QStringLiteral("TNC link lost - reconnecting"));
    fit(Text2, QStringLiteral("No Port Open"));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Without a callback the window may close. A refusal returns before onClose, so onClose can
    // treat the close as decided.
    if (onCloseRequest && !onCloseRequest()) {
        event->ignore();
        return;
    }
    if (onClose) onClose();
    event->accept();
}

}  // namespace harbor
