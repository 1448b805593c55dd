// The macros' texts for editing: the 24 keys listed, the chosen one's text
// beside them. Save hands every text back; nothing is kept until then.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <array>
#include <functional>
#include <string>

#include "station/tools/macros.h"

namespace harbor {

inline constexpr int kMacroCount = 2 * kMacroKeys;

// F1..F12, then Shift+F1..Shift+F12.
MacroKey MacroAt(int index);

class MacroDialog : public QDialog {
public:
    using Texts = std::array<std::string, kMacroCount>;
    explicit MacroDialog(QWidget* parent = nullptr);
    // Lines ended by CR, as the store gives them.
    void setTexts(const Texts& texts);
    Texts texts() const;
    std::function<void(const Texts&)> onSave;
    QListWidget* keys() { return keys_; }
    QPlainTextEdit* text() { return text_; }

private:
    void keep();
    void showKey(int index);
    QListWidget* keys_;
    QPlainTextEdit* text_;
    Texts texts_;
    int shown_ = -1;
};

}  // namespace harbor
