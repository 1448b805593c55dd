// The alert switches: which events alert, and what the window does then.
// Not modal; OK hands the switches to onApply.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <array>
#include <functional>

#include "setup/alert_settings.h"

namespace harbor {

class AlertsDialog : public QDialog {
public:
    explicit AlertsDialog(QWidget* parent = nullptr);
    void setSettings(const AlertSettings& s);
    AlertSettings settings() const;
    std::function<void(const AlertSettings&)> onApply;
    void accept() override;

    std::array<QCheckBox*, kAlertTriggers> triggers{};
    std::array<QCheckBox*, kAlertKinds> kinds{};
};

}  // namespace harbor
