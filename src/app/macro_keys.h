// The macros in the main window: F1..F12 and Shift+F1..F12 run them wherever
// the focus is, and "Macros…" in the converse pane's menu edits them.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "app/macro_dialog.h"
#include "station/tools/macros.h"

namespace harbor {

class MainWindow;
struct Station;

class MacroKeys : public QObject {
public:
    // `deliver` takes work into the station through its gate; `runAction`
    // runs a macro's "/" lines.
    MacroKeys(MainWindow& window, Station& st, std::function<void(std::function<void()>)> deliver,
              MacroActionRunner runAction);
    void showDialog();
    // While it is open, else null.
    MacroDialog* dialog() { return dialog_; }

private:
    MainWindow& window_;
    Station& st_;
    std::function<void(std::function<void()>)> deliver_;
    MacroActionRunner runAction_;
    QPointer<MacroDialog> dialog_;
};

}  // namespace harbor
