// The main window's widgets, laid out as operators know them: buttons on the
// left, callsign, status, panes, converse and monitor in the middle, set-up
// on the right. It holds no terminal logic.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>

#include "app/find_bar.h"
#include "app/monitor_view.h"
#include "app/qt_converse_box.h"

namespace harbor {

class MainWindow : public QWidget {
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QPushButton* CmdConnectTCP;
    QPushButton* cmdConnectSerial;
    QPushButton* CmdSendYapp;
    QPushButton* Command2;
    QPushButton* cmdLocalMailbox;
    QPushButton* cmdDisconnect;
    QPushButton* Cmdrestart;
    QPushButton* Command1;
    QPushButton* cmdMonitor;
    std::array<QPushButton*, 5> cmdChannel;
    QPushButton* CmdClearConverse;
    QPushButton* cmdBeaconToggle;
    QPushButton* CmdReturntoDirectory;
    QPushButton* Cmdserialport;
    QPushButton* cmdTncSettings;
    QPushButton* Cmdsetkiss;
    QPushButton* Command4;
    QPushButton* Command8;

    QLineEdit* TxtCallsign;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* Text3;
    QLineEdit* TxtStatus;
    QLineEdit* txtClock;
    QLineEdit* txtDate;
    QLineEdit* TxtBeaconInterval;
    QLineEdit* txtshowmodem;
    QComboBox* CboTNC;

    ConverseEdit* TxtConverse;
    // Ctrl+F: finds text in the shown pane.
    FindBar* findBar;
    // Lines typed on the monitor pane go out as unproto to TxtUnprotoTo while ticked.
    QCheckBox* chkUnproto;
    QLineEdit* TxtUnprotoTo;
    MonitorView* TxtMonitor;

    std::function<void()> onClose;
    // Asked before the window closes; false keeps it open.
    std::function<bool()> onCloseRequest;

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace harbor
