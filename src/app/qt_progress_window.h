// The progress window as a Qt form, and the system's file-open dialog.
#pragma once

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

class QtFileChooser : public FileChooser {
public:
    explicit QtFileChooser(QWidget* parent) : parent_(parent) {}
    std::string chooseFile(const std::string& startFolder) override;

private:
    QWidget* parent_;
};

}  // namespace harbor
