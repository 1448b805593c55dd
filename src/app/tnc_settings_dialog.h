// The TNC settings dialog: protocol and address of the sound modem, the
// radio port, the link's window and frame size, the beacon, and how text
// is sent and read. It is not
// modal; OK hands the fields to `onApply`, which answers with showProblems
// or accepted() later, so the links run on meanwhile.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <functional>
#include <string>
#include <vector>

#include "station/screens/tnc_settings_form.h"

namespace harbor {

class TncSettingsDialog : public QDialog {
public:
    explicit TncSettingsDialog(QWidget* parent = nullptr);
    void setForm(const TncSettingsForm& form);
    TncSettingsForm form() const;
    // What could not be applied; the dialog stays open to mend it.
    void showProblems(const std::vector<std::string>& problems);
    // Everything took effect.
    void applied();
    std::function<void(const TncSettingsForm&)> onApply;
    // OK: the fields go to onApply; the dialog stays until applied().
    void accept() override;

    QComboBox* protocol;
    QLineEdit* kissHost;
    QLineEdit* kissPort;
    QLineEdit* agwHost;
    QLineEdit* agwPort;
    QSpinBox* radioPort;
    QComboBox* linkVersion;
    QSpinBox* maxFrame;
    QSpinBox* pacLen;
    QSpinBox* yappBlockSize;
    QCheckBox* answerOnFreeChannels;
    QPlainTextEdit* beaconText;
    QLineEdit* beaconDestination;
    QLineEdit* beaconPath;
    QComboBox* sendCharset;
    QComboBox* fallback;
    QLabel* problems;
};

}  // namespace harbor
