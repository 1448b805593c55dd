#include "app/qt_widgets.h"

#include <QDate>
#include <cstdio>

#include <QTime>
#include <QTimer>

#include "app/latin1.h"

namespace harbor {

void QtMonitorBox::appendLine(std::string_view line) {
    if (pending_.isEmpty()) QTimer::singleShot(0, &view_, [this] { flushPending(); });
    pending_.append(FromLatin1(line));
    // Only the newest lines can survive the cap.
    if (pending_.size() > maxLines_) pending_.removeFirst();
}

void QtMonitorBox::flushPending() const {
    if (pending_.isEmpty()) return;
    view_.append(pending_, maxLines_);
    pending_.clear();
}

void QtMonitorBox::clear() {
    pending_.clear();
    view_.model().clear();
}

void QtMonitorBox::setMaxLines(int lines) { maxLines_ = lines; }

std::string QtMonitorBox::text() const {
    flushPending();
    std::string out;
    for (const auto& line : view_.model().lines()) out.append(ToLatin1(line)).append("\r\n");
    return out;
}

std::string QtButton::caption() const { return ToLatin1(b_.text()); }

void QtButton::setCaption(std::string_view caption) { b_.setText(FromLatin1(caption)); }

std::string QtButton::toolTip() const { return ToLatin1(b_.toolTip()); }

void QtButton::setToolTip(std::string_view text) { b_.setToolTip(FromLatin1(text)); }

void QtButton::setBackColor(OleColor colour) {
    colour_ = colour;
    applyStyle();
}

void QtButton::setMarked(bool marked) {
    if (marked == marked_) return;
    marked_ = marked;
    applyStyle();
}

void QtButton::applyStyle() {
    // A heavy frame and bold caption: several buttons may share a colour.
    const QString frame = marked_ ? QStringLiteral("border: 3px solid black; font-weight: bold;") : QString();
    b_.setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(%1, %2, %3); color: black; %4 }")
                         .arg(RedOf(colour_))
                         .arg(GreenOf(colour_))
                         .arg(BlueOf(colour_))
                         .arg(frame));
}

std::string QtField::text() const { return ToLatin1(e_.text()); }

void QtField::setText(std::string_view text) { e_.setText(FromLatin1(text)); }

QtMessageBoxes::~QtMessageBoxes() {
    waiting_.clear();
    if (open_) {
        QObject::disconnect(open_, nullptr, &guard_, nullptr);
        delete open_;
    }
}

void QtMessageBoxes::show(std::string_view text, std::string_view title, BoxIcon icon) {
    waiting_.push_back({FromLatin1(text), FromLatin1(title), icon, nullptr});
    showNext();
}

void QtMessageBoxes::ask(std::string_view text, std::string_view title, std::function<void(BoxAnswer)> answered) {
    waiting_.push_back({FromLatin1(text), FromLatin1(title), BoxIcon::Question, std::move(answered)});
    showNext();
}

void QtMessageBoxes::showNext() {
    if (open_ || waiting_.empty()) return;
    Box next = std::move(waiting_.front());
    waiting_.pop_front();
    auto* box = new QMessageBox(parent_);
    box->setWindowTitle(next.title);
    box->setText(next.text);
    switch (next.icon) {
    case BoxIcon::Information: box->setIcon(QMessageBox::Information); break;
    case BoxIcon::Warning: box->setIcon(QMessageBox::Warning); break;
    case BoxIcon::Critical: box->setIcon(QMessageBox::Critical); break;
    case BoxIcon::Question: box->setIcon(QMessageBox::Question); break;
    }
    box->setStandardButtons(next.answered ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    QObject::connect(box, &QDialog::finished, &guard_, [this, box, answered = std::move(next.answered)] {
        box->deleteLater();
        open_ = nullptr;
        if (answered) {
            // Closing the box any other way than Yes is No.
            const bool yes = box->clickedButton() && box->standardButton(box->clickedButton()) == QMessageBox::Yes;
            const BoxAnswer a = yes ? BoxAnswer::Yes : BoxAnswer::No;
            auto answer = [answered, a] { answered(a); };
            if (deliver) deliver(answer);
            else answer();
        }
        showNext();
    });
    open_ = box;
    box->open();
}

namespace {
QString StoreKey(std::string_view section, std::string_view key) {
    return FromLatin1(section) + QLatin1Char('/') + FromLatin1(key);
}
QSettings Open(std::string_view app) {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, FromLatin1(app), FromLatin1(app));
}
}  // namespace

QtSettingsStore::QtSettingsStore() = default;

std::string QtSettingsStore::get(std::string_view app, std::string_view section, std::string_view key,
                                 std::string_view fallback) const {
    QSettings s = Open(app);
    return ToLatin1(s.value(StoreKey(section, key), FromLatin1(fallback)).toString());
}

bool QtSettingsStore::save(std::string_view app, std::string_view section, std::string_view key,
                           std::string_view value) {
    QSettings s = Open(app);
    s.setValue(StoreKey(section, key), FromLatin1(value));
    s.sync();
    if (s.status() == QSettings::NoError) return true;
    if (!writeErrorShown_) {
        // Said once: a read-only config folder would otherwise fail silently at every save.
        writeErrorShown_ = true;
        std::fprintf(stderr, "harbor-terminal: the settings cannot be saved to %s\n",
                     s.fileName().toLocal8Bit().constData());
    }
    return false;
}

std::string SystemClock::isoDate() const { return QDate::currentDate().toString(Qt::ISODate).toStdString(); }

float SystemClock::secondsSinceMidnight() const {
    return static_cast<float>(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
}

}  // namespace harbor
