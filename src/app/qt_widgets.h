// Qt-backed platform services: monitor box, buttons and text fields,
// message boxes, the per-user store and the clock.
#pragma once

#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/monitor_view.h"
#include "platform/platform.h"

namespace harbor {

// Lines arriving in a burst are gathered and handed to the widget once per
// pass of the event loop: one layout per burst instead of one per line.
class QtMonitorBox : public MonitorBox {
public:
    explicit QtMonitorBox(MonitorView& view) : view_(view) {}
    void appendLine(std::string_view line) override;
    void clear() override;
    std::string text() const override;
    void setMaxLines(int lines) override;
    void setFontFamily(std::string_view family) override;
    void flushPending() const;

private:
    MonitorView& view_;
    // The view's family before any was chosen, for going back to it.
    std::optional<QString> ownFamily_;
    mutable QStringList pending_;
    int maxLines_ = kDefaultMonitorLines;
};

class QtButton : public Button {
public:
    explicit QtButton(QPushButton& b) : b_(b) {}
    std::string caption() const override;
    void setCaption(std::string_view caption) override;
    OleColor backColor() const override { return colour_; }
    void setBackColor(OleColor colour) override;
    bool visible() const override { return !b_.isHidden(); }
    void setVisible(bool v) override { b_.setVisible(v); }
    bool enabled() const override { return b_.isEnabled(); }
    void setEnabled(bool e) override { b_.setEnabled(e); }
    std::string toolTip() const override;
    void setToolTip(std::string_view text) override;
    bool marked() const override { return marked_; }
    void setMarked(bool marked) override;

private:
    void applyStyle();
    QPushButton& b_;
    OleColor colour_ = 0;
    bool marked_ = false;
};

class QtField : public TextField {
public:
    explicit QtField(QLineEdit& e) : e_(e) {}
    std::string text() const override;
    void setText(std::string_view text) override;

private:
    QLineEdit& e_;
};

class QtControls : public Controls {
public:
    void bind(ButtonId id, QPushButton& b) { buttons_[static_cast<std::size_t>(id)] = std::make_unique<QtButton>(b); }
    void bind(FieldId id, QLineEdit& e) { fields_[static_cast<std::size_t>(id)] = std::make_unique<QtField>(e); }
    Button& button(ButtonId id) override { return *buttons_[static_cast<std::size_t>(id)]; }
    TextField& field(FieldId id) override { return *fields_[static_cast<std::size_t>(id)]; }

private:
    std::array<std::unique_ptr<QtButton>, static_cast<std::size_t>(ButtonId::Count)> buttons_;
    std::array<std::unique_ptr<QtField>, static_cast<std::size_t>(FieldId::Count)> fields_;
};

// Boxes open window-modal, without an event loop of their own: the caller
// returns at once and the station runs on. One box shows at a time, in the
// order they came; a question's answer goes in through `deliver`.
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent) : parent_(parent) {}
    ~QtMessageBoxes() override;
    void show(std::string_view text, std::string_view title, BoxIcon icon) override;
    void ask(std::string_view text, std::string_view title, std::function<void(BoxAnswer)> answered) override;
    // How an answer enters the station (its gate); unset: it runs as it comes.
    std::function<void(std::function<void()>)> deliver;

private:
    struct Box {
        QString text;
        QString title;
        BoxIcon icon;
        std::function<void(BoxAnswer)> answered;  // empty: OK only
    };
    void showNext();

    QWidget* parent_;
    std::deque<Box> waiting_;
    QPointer<QMessageBox> open_;
    // Answers reach this object only while it lives.
    QObject guard_;
};

// The per-user store: an INI file under the user's configuration folder,
// named after the application.
class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore();
    std::string get(std::string_view app, std::string_view section, std::string_view key,
                    std::string_view fallback) const override;
    bool save(std::string_view app, std::string_view section, std::string_view key,
              std::string_view value) override;
    std::vector<std::string> takeProblems() override;

    // A store larger than this is not ours to read whole: it is left alone.
    static constexpr qint64 kMaxStoreBytes = 1024 * 1024;
    static QString storePath(std::string_view app);

private:
    bool usable(std::string_view app) const;

    bool writeErrorShown_ = false;
    mutable std::map<std::string, bool, std::less<>> usable_;
    mutable std::vector<std::string> problems_;
};

class SystemClock : public Clock {
public:
    float secondsSinceMidnight() const override;
    std::string isoDate() const override;

private:
    mutable bool offsetKnown_ = false;
    mutable long long offsetAt_ = 0;   // UTC milliseconds of the last lookup
    mutable long long offsetMs_ = 0;
};

}  // namespace harbor
