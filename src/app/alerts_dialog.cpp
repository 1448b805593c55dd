/*
 * Builds one column of checkboxes for the alert triggers and one for the alert kinds. An enum
 * value's number is its index in the checkbox arrays and in AlertSettings alike, so the loops copy
 * switches across by position. setSettings fills the boxes and settings reads them back; OK hands
 * that reading to onApply before the dialog closes, while Cancel closes without calling it.
 */
#include "app/alerts_dialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "app/alerts_desktop.h"
#include "app/qt_text.h"

namespace harbor {

AlertsDialog::AlertsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Alerts"));
    auto* layout = new QVBoxLayout(this);
    auto* when = new QGroupBox(QStringLiteral("Alert when"), this);
    auto* whenLayout = new QVBoxLayout(when);
    for (std::size_t i = 0; i < kAlertTriggers; ++i) {
        triggers[i] = new QCheckBox(ToQt(std::string(AlertTriggerName(static_cast<AlertTrigger>(i)))), when);
        whenLayout->addWidget(triggers[i]);
    }
    auto* how = new QGroupBox(QStringLiteral("How"), this);
    auto* howLayout = new QVBoxLayout(how);
    for (std::size_t i = 0; i < kAlertKinds; ++i) {
        kinds[i] = new QCheckBox(ToQt(std::string(AlertKindName(static_cast<AlertKind>(i)))), how);
        howLayout->addWidget(kinds[i]);
    }
    // The box is disabled but keeps its tick, so settings() still returns the sound switch as
    // setSettings left it: pressing OK here does not clear a stored choice.
    if (!DesktopAlerts::canPlaySound()) {
        QCheckBox* sound = kinds[static_cast<std::size_t>(AlertKind::Sound)];
        sound->setText(sound->text() + QStringLiteral(" (not in this build)"));
        sound->setEnabled(false);
    }
    layout->addWidget(when);
    layout->addWidget(how);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &AlertsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AlertsDialog::reject);
    layout->addWidget(buttons);
}

void AlertsDialog::setSettings(const AlertSettings& s) {
    for (std::size_t i = 0; i < kAlertTriggers; ++i) triggers[i]->setChecked(s.triggers[i]);
    for (std::size_t i = 0; i < kAlertKinds; ++i) kinds[i]->setChecked(s.kinds[i]);
}

AlertSettings AlertsDialog::settings() const {
    AlertSettings s;
    for (std::size_t i = 0; i < kAlertTriggers; ++i) s.triggers[i] = triggers[i]->isChecked();
    for (std::size_t i = 0; i < kAlertKinds; ++i) s.kinds[i] = kinds[i]->isChecked();
    return s;
}

void AlertsDialog::accept() {
    // onApply may be unset; OK then only closes the dialog.
    if (onApply) onApply(settings());
    QDialog::accept();
}

}  // namespace harbor
