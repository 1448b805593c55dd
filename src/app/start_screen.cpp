/*
 * Builds the start form and passes clicks on its two buttons to onEnter and onExit; a click
 * without a handler does nothing.
 */
#include "app/start_screen.h"

#include "ui_start_screen.h"

namespace harbor {

StartScreen::StartScreen() : ui_(std::make_unique<Ui::StartScreenForm>()) {
    ui_->setupUi(this);
    connect(ui_->CmdEnter, &QPushButton::clicked, this, [this] {
        if (onEnter) onEnter();
    });
    connect(ui_->CmdExit, &QPushButton::clicked, this, [this] {
        if (onExit) onExit();
    });
}

StartScreen::~StartScreen() = default;

}  // namespace harbor
