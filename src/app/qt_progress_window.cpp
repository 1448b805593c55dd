#include "app/qt_progress_window.h"

#include <QFile>
#include <QFileDialog>
#include <limits>

#include "app/latin1.h"
#include "ui_progress_window.h"

namespace harbor {

namespace {
// QProgressBar counts in int; large files are shown in kilobytes.
int BarUnits(std::uint64_t bytes, std::uint64_t maximum) {
    if (maximum <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(bytes);
    return static_cast<int>(bytes / 1024);
}
}  // namespace

QtProgressWindow::QtProgressWindow() : ui_(std::make_unique<Ui::ProgressWindowForm>()) {
    ui_->setupUi(&widget_);
    QObject::connect(ui_->cmdCancel, &QPushButton::clicked, &widget_, [this] {
        if (onButton) onButton();
    });
}

QtProgressWindow::~QtProgressWindow() = default;

void QtProgressWindow::show(const ProgressTexts& t) {
    ui_->lblDirection->setText(FromLatin1(t.direction));
    ui_->lblFileName->setText(FromLatin1(t.fileName));
    ui_->lblStatus->setText(FromLatin1(t.status));
    ui_->lblProgress->setText(FromLatin1(t.progress));
    ui_->lblRate->setText(FromLatin1(t.rate));
    ui_->lblTimeLeft->setText(FromLatin1(t.timeLeft));
    ui_->cmdCancel->setText(FromLatin1(t.button));
    // A size of 0 leaves the bar empty rather than busy.
    ui_->ProgressBar1->setRange(0, t.barMaximum > 0 ? BarUnits(t.barMaximum, t.barMaximum) : 1);
    ui_->ProgressBar1->setValue(t.barMaximum > 0 ? BarUnits(t.barValue, t.barMaximum) : 0);
    widget_.show();
}

void QtProgressWindow::hide() { widget_.hide(); }

std::string QtFileChooser::chooseFile(const std::string& startFolder) {
    // Paths are the file system's bytes, not text.
    const QString path = QFileDialog::getOpenFileName(parent_, QString(), QFile::decodeName(startFolder.c_str()),
                                                      QStringLiteral("All Files (*)"));
    return QFile::encodeName(path).toStdString();
}

}  // namespace harbor
