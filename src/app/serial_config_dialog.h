// The serial set-up screen: port, rate, flow control and mode of a hardware
// TNC, written to the four serial settings files on "Start". It reads the
// files when it opens and never touches the port.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "setup/settings_files.h"

class QComboBox;

namespace Ui {
class SerialConfigDialog;
}

namespace harbor {

class MessageBoxes;

class SerialConfigDialog : public QDialog {
public:
    SerialConfigDialog(SettingsFiles files, MessageBoxes& boxes, QWidget* parent = nullptr);
    ~SerialConfigDialog() override;

    // The main window's port display, after "Start" or "Reset".
    std::function<void(const std::string&)> onPortShown;
    // The trimmed port and rate of the last "Start"; emptied by "Cancel" and "Reset".
    std::string SelectedPort;
    std::string SelectedBaud;

    void start();
    void cancel();
    void reset();

private:
    void load();
    void check();
    bool hasChoice(const QComboBox& list) const;
    std::string choice(const QComboBox& list) const;

    std::unique_ptr<Ui::SerialConfigDialog> ui_;
    SettingsFiles files_;
    MessageBoxes& boxes_;
    bool RateHintShown = false;
};

}  // namespace harbor
