// The progress window as Qt forms (the window, and a row per channel with a
// transfer), and the system's file-open dialog.
#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "platform/progress_window.h"

namespace Ui {
class ProgressWindowForm;
}

namespace harbor {

class QtProgressWindow : public ProgressWindow {
public:
    // `owner`: the main window, which it stays with and comes up beside; the
    // keyboard stays there. Null: a window of its own.
    explicit QtProgressWindow(QWidget* owner = nullptr);
    ~QtProgressWindow() override;
    void show(int channel, const ProgressTexts& texts) override;
    void hideRow(int channel) override;
    QWidget& widget() { return *widget_; }
    // A row's button (Cancel or Close), with the row's channel.
    std::function<void(int channel)> onButton;

private:
    struct Row;
    Row& row(int channel);
    int shownRows() const;
    void arrange();
    // Beside the owner; where no side has room, in the screen's bottom right corner.
    void place();

    QWidget* owner_;
    // A child of the owner when there is one, which may delete it first.
    QPointer<QWidget> widget_;
    std::unique_ptr<Ui::ProgressWindowForm> ui_;
    std::map<int, std::unique_ptr<Row>> rows_;
    int designHeight_ = 0;
};

// The open dialog, window-modal without an event loop of its own; the path
// goes in through `deliver`.
class QtFileChooser : public FileChooser {
public:
    explicit QtFileChooser(QWidget* parent) : parent_(parent) {}
    ~QtFileChooser() override;
    void chooseFile(const std::string& startFolder, std::function<void(std::string path)> chosen) override;
    // How the answer enters the station (its gate); unset: it runs as it comes.
    std::function<void(std::function<void()>)> deliver;

private:
    QWidget* parent_;
    QPointer<QFileDialog> open_;
    // Answers reach this object only while it lives.
    QObject guard_;
};

}  // namespace harbor
