// The progress window as a Qt form, and the system's file-open dialog.
#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/progress_window.h"

namespace Ui {
class ProgressWindowForm;
}

namespace harbor {

class QtProgressWindow : public ProgressWindow {
public:
    QtProgressWindow();
    ~QtProgressWindow() override;
    void show(const ProgressTexts& texts) override;
    void hide() override;
    QWidget& widget() { return widget_; }
    // The window's button (Cancel or Close).
    std::function<void()> onButton;

private:
    QWidget widget_;
    std::unique_ptr<Ui::ProgressWindowForm> ui_;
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
