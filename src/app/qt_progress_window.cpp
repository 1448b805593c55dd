#include "app/qt_progress_window.h"

#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <optional>

#include "app/qt_text.h"
#include "ui_progress_row.h"
#include "ui_progress_window.h"

namespace harbor {

namespace {
// QProgressBar counts in int; large files are shown in kilobytes.
int BarUnits(std::uint64_t bytes, std::uint64_t maximum) {
    if (maximum <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(bytes);
    return static_cast<int>(bytes / 1024);
}

// A window system may give a new window the keyboard whatever it was asked
// (offscreen does): the window that had it before gets it back at once.
class KeyboardGoesBack : public QObject {
public:
    explicit KeyboardGoesBack(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* to) {
            if (to && to != window_.windowHandle()) before_ = to;
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::WindowActivate && before_ && before_->isVisible())
            before_->requestActivate();
        return false;
    }

private:
    QWidget& window_;
    QPointer<QWindow> before_;
};

// Where a window of `size` (its frame) goes beside the frame `main` within
// `screen`: right of it, else left, else below; none when no side has room.
std::optional<QPoint> BesideFrame(const QRect& main, const QSize& size, const QRect& screen) {
    auto clamp = [](int at, int low, int high) { return std::max(low, std::min(at, high)); };
    const int top = clamp(main.top(), screen.top(), screen.bottom() + 1 - size.height());
    if (screen.right() - main.right() >= size.width()) return QPoint(main.right() + 1, top);
    if (main.left() - screen.left() >= size.width()) return QPoint(main.left() - size.width(), top);
    if (screen.bottom() - main.bottom() >= size.height())
        return QPoint(clamp(main.left(), screen.left(), screen.right() + 1 - size.width()), main.bottom() + 1);
    return std::nullopt;
}

}  // namespace

// A channel's row, made the first time the channel has a transfer and
// hidden, not deleted, between transfers: its button may be what hides it.
struct QtProgressWindow::Row {
    QWidget* widget = nullptr;  // a child of the window's row list
    Ui::ProgressRowForm ui;
    bool shown = false;
};

// A tool window of the main window's: it stays with it, and it never takes
// the keyboard, neither when it comes up nor when its button is clicked, so
// a line being typed goes on into the main window.
QtProgressWindow::QtProgressWindow(QWidget* owner)
    : owner_(owner), widget_(new QWidget(owner, Qt::Tool | Qt::WindowDoesNotAcceptFocus)),
      ui_(std::make_unique<Ui::ProgressWindowForm>()) {
    widget_->setAttribute(Qt::WA_ShowWithoutActivating);
    new KeyboardGoesBack(*widget_);
    ui_->setupUi(widget_);
    ui_->rowsArea->viewport()->setAutoFillBackground(false);
    designHeight_ = widget_->height();
}

QtProgressWindow::~QtProgressWindow() { delete widget_.data(); }

QtProgressWindow::Row& QtProgressWindow::row(int channel) {
    auto& slot = rows_[channel];
    if (slot) return *slot;
    slot = std::make_unique<Row>();
    slot->widget = new QWidget(ui_->rows);
    slot->widget->setObjectName(QStringLiteral("channel%1").arg(channel));
    slot->ui.setupUi(slot->widget);
    slot->ui.lblChannel->setText(QStringLiteral("Channel %1").arg(channel));
    slot->ui.cmdCancel->setFocusPolicy(Qt::NoFocus);
    QObject::connect(slot->ui.cmdCancel, &QPushButton::clicked, widget_, [this, channel] {
        if (onButton) onButton(channel);
    });
    // Rows stay in channel order.
    const auto at = static_cast<int>(std::distance(rows_.begin(), rows_.find(channel)));
    ui_->rowsLayout->insertWidget(at, slot->widget);
    slot->widget->hide();
    return *slot;
}

int QtProgressWindow::shownRows() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const auto& r) { return r.second->shown; }));
}

void QtProgressWindow::show(int channel, const ProgressTexts& t) {
    Row& r = row(channel);
    Ui::ProgressRowForm& ui = r.ui;
    ui.lblDirection->setText(ToQt(t.direction));
    ui.lblFileName->setText(ToQt(t.fileName));
    ui.lblStatus->setText(ToQt(t.status));
    ui.lblProgress->setText(ToQt(t.progress));
    ui.lblRate->setText(ToQt(t.rate));
    ui.lblTimeLeft->setText(ToQt(t.timeLeft));
    ui.cmdCancel->setText(ToQt(t.button));
    // A size of 0 leaves the bar empty rather than busy.
    ui.ProgressBar1->setRange(0, t.barMaximum > 0 ? BarUnits(t.barMaximum, t.barMaximum) : 1);
    ui.ProgressBar1->setValue(t.barMaximum > 0 ? BarUnits(t.barValue, t.barMaximum) : 0);
    if (!r.shown) {
        r.shown = true;
        r.widget->show();
        arrange();
    }
    if (!widget_->isVisible()) {
        place();
        widget_->show();
    }
}

void QtProgressWindow::hideRow(int channel) {
    const auto it = rows_.find(channel);
    if (it == rows_.end() || !it->second->shown) return;
    it->second->shown = false;
    it->second->widget->hide();
    arrange();
    if (shownRows() == 0) widget_->hide();
}

// Headings only where there is more than one row; the window grows with its
// rows up to most of the screen, and scrolls beyond.
void QtProgressWindow::arrange() {
    const bool several = shownRows() > 1;
    for (auto& [channel, r] : rows_) r->ui.lblChannel->setVisible(several);
    const int wanted = ui_->rows->sizeHint().height();
    const QScreen* screen = widget_->screen();
    const int room = screen ? screen->availableGeometry().height() * 3 / 4 : wanted;
    ui_->rowsArea->setMinimumHeight(std::min(wanted, room));
    widget_->resize(widget_->width(), std::max(designHeight_, widget_->sizeHint().height()));
    // Grown with a row: where it is unless it now reaches over the main
    // window or off the screen.
    if (widget_->isVisible() && owner_ && owner_->screen()) {
        const QRect now = widget_->frameGeometry();
        if (now.intersects(owner_->frameGeometry()) || !owner_->screen()->availableGeometry().contains(now)) place();
    }
}

void QtProgressWindow::place() {
    if (!owner_ || !owner_->screen()) return;
    const QRect main = owner_->frameGeometry();
    // Before its first showing the window system has not said how large its
    // frame is: taken as large as the main window's.
    const QWidget& framed = widget_->isVisible() ? *widget_ : *owner_;
    const QSize frame = widget_->size() + framed.frameGeometry().size() - framed.geometry().size();
    const QPoint inside = framed.geometry().topLeft() - framed.frameGeometry().topLeft();
    const QRect screen = owner_->screen()->availableGeometry();
    std::optional<QPoint> at = BesideFrame(main, frame, screen);
    // A main window that fills the screen: its bottom right corner, over the
    // sound modem's buttons and the ends of the newest lines, never the pane
    // buttons, the left column or where a typed line begins.
    if (!at) at = QPoint(std::max(screen.left(), screen.right() + 1 - frame.width()),
                         std::max(screen.top(), screen.bottom() + 1 - frame.height()));
    // The window's own rectangle, inside the frame: how a move counts the
    // frame differs between window systems before a window is first shown.
    widget_->setGeometry(QRect(*at + inside, widget_->size()));
}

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
