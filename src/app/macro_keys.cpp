/*
 * Ties the macro keys and the macro editor to the station. Running, loading and saving macros all
 * go through deliver_, which may run them later, so what those handlers use must still be there by
 * then.
 */
#include "app/macro_keys.h"

#include <QAction>
#include <QShortcut>

#include "app/main_window.h"
#include "platform/message_boxes.h"
#include "station/station.h"

namespace harbor {

MacroKeys::MacroKeys(MainWindow& window, Station& st, std::function<void(std::function<void()>)> deliver,
                     MacroActionRunner runAction)
    : QObject(&window), window_(window), st_(st), deliver_(std::move(deliver)), runAction_(std::move(runAction)) {
    for (int i = 0; i < kMacroCount; ++i) {
        const MacroKey key = MacroAt(i);
        // Qt's function key codes run in sequence: number 3 gives Key_F1 + 2, which is Key_F3.
        const auto f = static_cast<Qt::Key>(Qt::Key_F1 + key.number - 1);
        auto* shortcut = new QShortcut(key.shift ? QKeySequence(Qt::SHIFT | f) : QKeySequence(f), &window_);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this, key] { deliver_([this, key] { RunMacro(st_, key, runAction_); }); });
    }
    auto* edit = new QAction(QStringLiteral("Macros…"), window_.TxtConverse);
    connect(edit, &QAction::triggered, this, [this] { showDialog(); });
    window_.TxtConverse->addAction(edit);
}

void MacroKeys::showDialog() {
    // The QPointer turns null once a closed dialog is deleted; while one is open, its edits are
    // kept and it is only raised.
    if (!dialog_) {
        dialog_ = new MacroDialog(&window_);
        dialog_->setAttribute(Qt::WA_DeleteOnClose);
        dialog_->onSave = [this](const MacroDialog::Texts& texts) {
            // texts is copied because the dialog that owns it may be deleted before this runs.
            deliver_([this, texts] {
                bool kept = true;
                // Only changed macros are written, and a failed save does not stop the ones after
                // it.
                for (int i = 0; i < kMacroCount; ++i)
                    if (LoadMacro(st_.io.store, MacroAt(i)) != texts[static_cast<std::size_t>(i)])
                        kept = SaveMacro(st_.io.store, MacroAt(i), texts[static_cast<std::size_t>(i)]) && kept;
                if (!kept)
                    st_.io.messages.show("The macros could not be kept in the settings store.", kAppTitle,
                                         BoxIcon::Warning);
            });
        };
        // The dialog may have been closed by the time this runs, hence the check before setTexts.
        deliver_([this] {
            MacroDialog::Texts texts;
            for (int i = 0; i < kMacroCount; ++i) texts[static_cast<std::size_t>(i)] = LoadMacro(st_.io.store, MacroAt(i));
            if (dialog_) dialog_->setTexts(texts);
        });
    }
    // Not modal: the links go on while the operator writes.
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

}  // namespace harbor
