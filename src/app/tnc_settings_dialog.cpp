#include "app/tnc_settings_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <cstddef>

#include "app/qt_text.h"
#include "setup/store_settings.h"
#include "setup/tnc_settings.h"

namespace harbor {

namespace {

// The PacLen box's lowest value stands for "each channel's own".
constexpr int kPacLenDefault = kMinPacLen - 1;

constexpr SendCharset kSendChoices[] = {SendCharset::Latin1, SendCharset::Utf8};
constexpr CodePage kFallbackChoices[] = {CodePage::Latin1, CodePage::Cp1252, CodePage::Cp437};

template <class T, std::size_t N> int ChoiceIndex(const T (&choices)[N], T value) {
    for (std::size_t k = 0; k < N; ++k)
        if (choices[k] == value) return static_cast<int>(k);
    return 0;
}

template <class T, std::size_t N> T Chosen(const T (&choices)[N], int index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? choices[index] : choices[0];
}

}  // namespace

TncSettingsDialog::TncSettingsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("TNC Settings"));
    setModal(false);
    auto* modem = new QGroupBox(QStringLiteral("Sound modem"));
    auto* modemForm = new QFormLayout(modem);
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
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &TncSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addWidget(modem);
    column->addWidget(link);
    column->addWidget(beacon);
    column->addWidget(text);
    column->addWidget(problems);
    column->addWidget(buttons);
}

void TncSettingsDialog::setForm(const TncSettingsForm& f) {
    protocol->setCurrentIndex(f.agw ? 1 : 0);
    kissHost->setText(ToQt(f.kissHost));
    kissPort->setText(ToQt(f.kissPort));
    agwHost->setText(ToQt(f.agwHost));
    agwPort->setText(ToQt(f.agwPort));
    radioPort->setValue(f.radioPort);
    linkVersion->setCurrentIndex(f.version22 ? 1 : 0);
    maxFrame->setValue(f.maxFrame);
    pacLen->setValue(f.pacLen == 0 ? kPacLenDefault : f.pacLen);
    yappBlockSize->setValue(f.yappBlockSize);
    answerOnFreeChannels->setChecked(f.answerOnFreeChannels);
    beaconText->setPlainText(ToQt(f.beaconText));
    beaconDestination->setText(ToQt(f.beaconDestination));
    beaconPath->setText(ToQt(f.beaconPath));
    sendCharset->setCurrentIndex(ChoiceIndex(kSendChoices, f.send));
    fallback->setCurrentIndex(ChoiceIndex(kFallbackChoices, f.fallback));
    problems->hide();
}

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
    return f;
}

void TncSettingsDialog::showProblems(const std::vector<std::string>& list) {
    QString text;
    for (const auto& p : list) text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + ToQt(p);
    problems->setText(text);
    problems->setVisible(!text.isEmpty());
}

void TncSettingsDialog::applied() {
    problems->hide();
    QDialog::accept();
}

void TncSettingsDialog::accept() {
    if (onApply) onApply(form());
    else applied();
}

}  // namespace harbor
