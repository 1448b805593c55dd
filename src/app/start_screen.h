// The screen the program opens at, and that stays underneath the main window.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class StartScreenForm;
}

namespace harbor {

class StartScreen : public QWidget {
public:
    StartScreen();
    ~StartScreen() override;
    std::function<void()> onEnter;
    std::function<void()> onExit;

private:
    std::unique_ptr<Ui::StartScreenForm> ui_;
};

}  // namespace harbor
