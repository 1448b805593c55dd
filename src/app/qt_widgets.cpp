/*
 * Backs the platform's monitor box, buttons, text fields, message boxes, settings store and clock
 * with Qt. Text crosses between UTF-8 and QString at each call through ToQt and FromQt. Two
 * classes put work off: the monitor box gathers lines until the event loop comes round, and the
 * message boxes queue behind the one that is open. The settings store judges a file by its size
 * before QSettings may read it, and the clock keeps the UTC offset between calls.
 */
#include "app/qt_widgets.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QStandardPaths>
#include <chrono>
#include <cstdio>
#include <utility>

#include <QTime>
#include <QTimer>

#include "app/qt_text.h"

namespace harbor {

void QtMonitorBox::appendLine(std::string_view line) {
    // Only the first line of a burst posts the zero timer, and its flush takes everything gathered
    // by then. If text() or clear() empties the list first, the timer finds nothing and returns.
    if (pending_.isEmpty()) QTimer::singleShot(0, &view_, [this] { flushPending(); });
    pending_.append(ToQt(line));
    // Only the newest lines can survive the cap.
    if (pending_.size() > maxLines_) pending_.removeFirst();
}

// Const because text() needs it, which is why the pending list is mutable.
void QtMonitorBox::flushPending() const {
    if (pending_.isEmpty()) return;
    view_.append(pending_, maxLines_);
    pending_.clear();
}

void QtMonitorBox::clear() {
    // The waiting lines go too, or the posted flush would write them into the emptied view.
    pending_.clear();
    view_.model().clear();
}

void QtMonitorBox::setMaxLines(int lines) { maxLines_ = lines; }

void QtMonitorBox::setFontFamily(std::string_view family) {
    // Taken once, before the first setFont: a later call would find the chosen family here, and an
    // empty name could no longer lead back to the view's own.
    if (!ownFamily_) ownFamily_ = view_.font().family();
    QFont f = view_.font();
    f.setFamily(family.empty() ? *ownFamily_ : ToQt(family));
    view_.setFont(f);
}

std::string QtMonitorBox::text() const {
    // Lines still waiting belong to the text. Each line gets its own ending, the last one too: "a"
    // and "b" give "a\r\nb\r\n".
    flushPending();
    std::string out;
    for (const auto& line : view_.model().lines()) out.append(FromQt(line)).append("\r\n");
    return out;
}

std::string QtButton::caption() const { return FromQt(b_.text()); }

void QtButton::setCaption(std::string_view caption) { b_.setText(ToQt(caption)); }

std::string QtButton::toolTip() const { return FromQt(b_.toolTip()); }

void QtButton::setToolTip(std::string_view text) { b_.setToolTip(ToQt(text)); }

void QtButton::setBackColor(OleColor colour) {
    colour_ = colour;
    applyStyle();
}

void QtButton::setMarked(bool marked) {
    if (marked == marked_) return;
    marked_ = marked;
    applyStyle();
}

// A style sheet replaces the one before it, so colour and mark are written together from the
// fields whichever of them changed.
void QtButton::applyStyle() {
    // A heavy frame and bold caption: several buttons may share a colour.
    const QString frame = marked_ ? QStringLiteral("border: 3px solid black; font-weight: bold;") : QString();
    b_.setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(%1, %2, %3); color: black; padding: 2px 5px; %4 }")
                         .arg(RedOf(colour_))
                         .arg(GreenOf(colour_))
                         .arg(BlueOf(colour_))
                         .arg(frame));
}

std::string QtField::text() const { return FromQt(e_.text()); }

void QtField::setText(std::string_view text) { e_.setText(ToQt(text)); }

QtMessageBoxes::~QtMessageBoxes() {
    // The queue is emptied and the handler cut off before the delete, so nothing the box emits as
    // it goes can open another box or run an answer. A question still open is dropped unanswered.
    // If the parent already deleted the box, the QPointer is null.
    waiting_.clear();
    if (open_) {
        QObject::disconnect(open_, nullptr, &guard_, nullptr);
        delete open_;
    }
}

void QtMessageBoxes::show(std::string_view text, std::string_view title, BoxIcon icon) {
    waiting_.push_back({ToQt(text), ToQt(title), icon, nullptr});
    showNext();
}

void QtMessageBoxes::ask(std::string_view text, std::string_view title, std::function<void(BoxAnswer)> answered) {
    waiting_.push_back({ToQt(text), ToQt(title), BoxIcon::Question, std::move(answered)});
    showNext();
}

void QtMessageBoxes::showNext() {
    // Called for each new entry and again when a box finishes, so an entry that finds a box open
    // simply waits its turn.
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
    // The callback is tested here, before the connect below moves it out of the entry.
    box->setStandardButtons(next.answered ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    QObject::connect(box, &QDialog::finished, &guard_, [this, box, answered = std::move(next.answered)] {
        // The box is still emitting its signal, so it is deleted later, from the event loop.
        box->deleteLater();
        // Cleared before the answer runs: an answer that asks again can then open the next box at
        // once, and the showNext at the end sees it and returns.
        open_ = nullptr;
        if (answered) {
            // Closing the box any other way than Yes is No.
            const bool yes = box->clickedButton() && box->standardButton(box->clickedButton()) == QMessageBox::Yes;
            const BoxAnswer a = yes ? BoxAnswer::Yes : BoxAnswer::No;
            // Holds the callback and the answer by value, since `deliver` may run it after this
            // handler has returned.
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
// QSettings splits a key at the slash: "Main" and "Port" become Port in the group [Main].
QString StoreKey(std::string_view section, std::string_view key) {
    return ToQt(section) + QLatin1Char('/') + ToQt(key);
}
// The name serves as organisation and application both, which gives the folder and the file name
// that storePath works out. The two must stay in step, or usable() would measure another file.
QSettings Open(std::string_view app) {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, ToQt(app), ToQt(app));
}
}  // namespace

QtSettingsStore::QtSettingsStore() = default;

QString QtSettingsStore::storePath(std::string_view app) {
    // Where QSettings keeps an INI store of the user scope; worked out here
    // because opening one reads the whole file.
    const QString name = ToQt(app);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + name +
           QLatin1Char('/') + name + QStringLiteral(".ini");
}

bool QtSettingsStore::usable(std::string_view app) const {
    // The verdict is kept per application, so the size is looked up once and an oversized store is
    // reported once.
    if (auto known = usable_.find(app); known != usable_.end()) return known->second;
    const QFileInfo store(storePath(app));
    // A missing file is usable: the first save creates it. Exactly 1,048,576 bytes still passes,
    // one more does not.
    const bool ok = !store.exists() || store.size() <= kMaxStoreBytes;
    usable_.emplace(std::string(app), ok);
    if (!ok) {
        const std::string line = "*** The settings store " + FromQt(store.filePath()) + " is not read: it holds " +
                                 std::to_string(store.size()) +
                                 " bytes, more than 1 MiB; the terminal runs on its defaults and leaves the file as it is";
        // The + 4 skips the leading "*** ", which is meant for the kept line only.
        std::fprintf(stderr, "harbor-terminal: %s\n", line.c_str() + 4);
        problems_.push_back(line);
    }
    return ok;
}

// Hands the list over and leaves it empty, so a problem is taken once.
std::vector<std::string> QtSettingsStore::takeProblems() { return std::exchange(problems_, {}); }

std::string QtSettingsStore::get(std::string_view app, std::string_view section, std::string_view key,
                                 std::string_view fallback) const {
    if (!usable(app)) return std::string(fallback);
    QSettings s = Open(app);
    const QVariant v = s.value(StoreKey(section, key), ToQt(fallback));
    // A hand-written INI value with commas and no quotes reads as a list: it is one text here.
    if (v.metaType().id() == QMetaType::QStringList) return FromQt(v.toStringList().join(QStringLiteral(", ")));
    return FromQt(v.toString());
}

bool QtSettingsStore::save(std::string_view app, std::string_view section, std::string_view key,
                           std::string_view value) {
    if (!usable(app)) return false;
    QSettings s = Open(app);
    s.setValue(StoreKey(section, key), ToQt(value));
    // Writes now instead of at some later time, so that status() tells whether this save reached
    // the file.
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

// The local time's offset from UTC is looked up at most once a second: the
// lookup reads the time-zone file each time, and every received frame asks.
float SystemClock::secondsSinceMidnight() const {
    using namespace std::chrono;
    constexpr long long kDay = 86'400'000;
    const long long utc = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // A clock set back makes utc smaller than the last lookup; without the last test the old
    // offset would stay until the clock caught up.
    if (!offsetKnown_ || utc - offsetAt_ >= 1000 || utc < offsetAt_) {
        offsetMs_ = static_cast<long long>(QDateTime::currentDateTime().offsetFromUtc()) * 1000;
        offsetAt_ = utc;
        offsetKnown_ = true;
    }
    // The second step lifts a negative remainder: half an hour after the epoch at UTC-1 is
    // -1,800,000 ms, which becomes 84,600,000, or 23:30.
    const long long local = ((utc + offsetMs_) % kDay + kDay) % kDay;
    return static_cast<float>(local) / 1000.0f;
}

}  // namespace harbor
