#include "app/qt_progress_window.h"

#include <QFile>
#include <QFileDialog>
#include <QTimer>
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

QtFileChooser::~QtFileChooser() {
    if (open_) {
        QObject::disconnect(open_, nullptr, &guard_, nullptr);
        delete open_;
    }
}

void QtFileChooser::chooseFile(const std::string& startFolder, std::function<void(std::string path)> chosen) {
    // One dialog at a time: a second request while it is open is a cancel.
    if (open_) {
        auto cancel = [chosen] { chosen({}); };
        QTimer::singleShot(0, &guard_, [this, cancel] {
            if (deliver) deliver(cancel);
            else cancel();
        });
        return;
    }
    // Paths are the file system's bytes, not text.
    auto* dialog = new QFileDialog(parent_, QString(), QFile::decodeName(startFolder.c_str()),
                                   QStringLiteral("All Files (*)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    QObject::connect(dialog, &QDialog::finished, &guard_, [this, dialog, chosen = std::move(chosen)](int result) {
        dialog->deleteLater();
        open_ = nullptr;
        const QStringList files = dialog->selectedFiles();
        const std::string path =
            result == QDialog::Accepted && !files.isEmpty() ? QFile::encodeName(files.first()).toStdString() : "";
        auto answer = [chosen, path] { chosen(path); };
        if (deliver) deliver(answer);
        else answer();
    });
    open_ = dialog;
    dialog->open();
}

}  // namespace harbor
