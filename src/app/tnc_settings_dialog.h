// The TNC settings dialog: protocol and address of the sound modem, the
// radio port, the list of TNC ports, the link's window and frame size, the
// beacon, and how text is sent and read. It is not modal; OK and Apply hand
// the fields to `onApply`, which answers with showProblems or applied()
// later, so the links run on meanwhile. A port's Open/Close goes to
// `onOpenClose` the same way.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <utility>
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
    // Everything took effect; after Apply the dialog stays and shows `now`.
    void applied();
    void applied(const TncSettingsForm& now);
    std::function<void(const TncSettingsForm&)> onApply;
    // OK: the fields go to onApply; the dialog stays until applied().
    void accept() override;
    // Open or close the station's port n.
    std::function<void(int)> onOpenClose;
    // Asked while the dialog is shown: answer with setPortStates.
    std::function<void()> onWantPortStates;
    // Each port's "open", "closed"...; a port the station lacks has none.
    void setPortStates(const std::vector<std::pair<int, std::string>>& states);

    // The ports' columns.
    enum Column { NumberColumn, NameColumn, KindColumn, AddressColumn, PortOrRateColumn, RadioColumn, StateColumn };
    QTableWidget* ports;
    QPushButton* addPort;
    QPushButton* removePort;
    QPushButton* openClosePort;
    QPushButton* apply;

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

private:
    void showRow(int r);
    void showPortOne();
    void portEdited(QTableWidgetItem* item);
    void selectionMoved();
    int selectedRow() const;
    std::vector<PortRow> rows_;
    std::vector<std::pair<int, std::string>> states_;
    bool showing_ = false;   // cells being filled, not edited
    bool staysOpen_ = false;
    QTimer stateTimer_;
};

}  // namespace harbor
