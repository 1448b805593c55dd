/*
 * Edits all the macro texts through one editor, with texts_ as the working copy. Choosing a key
 * first stores the editor's text under the key in shown_, then loads the new key's text. Save does
 * the same store before handing texts_ to onSave, while Cancel hands over nothing. Lines end in CR
 * in texts_ and in LF in the editor, so each crossing converts them.
 */
#include "app/macro_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/qt_text.h"
#include "core/text.h"

namespace harbor {

namespace {

// Without a CR, find gives npos and the whole text is returned.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\r')); }

}  // namespace

// With 12 keys a bank, index 13 gives 13 % 12 + 1 = 2 with shift set: Shift+F2.
MacroKey MacroAt(int index) { return {index % kMacroKeys + 1, index >= kMacroKeys}; }

MacroDialog::MacroDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MacroDialog"));
    setWindowTitle(QStringLiteral("Macros"));
    keys_ = new QListWidget(this);
    keys_->setObjectName(QStringLiteral("macroKeys"));
    for (int i = 0; i < kMacroCount; ++i) keys_->addItem(ToQt(MacroKeyName(MacroAt(i))));
    keys_->setMinimumWidth(200);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("macroText"));
    text_->setTabChangesFocus(true);
    auto* hint = new QLabel(QStringLiteral(
        "Each line is typed on the shown pane and ENTER pressed.\n"
        "{MYCALL}, {CALL} (the shown channel's station), {CHANNEL}, {DATE} and {TIME} are filled in.\n"
        "A line starting with / runs an action (/pane 2, /send PATH); // types a line starting with /."), this);
    hint->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    auto* row = new QHBoxLayout;
    row->addWidget(keys_);
    row->addWidget(text_, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(row, 1);
    all->addWidget(hint);
    all->addWidget(buttons);
    resize(720, 420);
    connect(keys_, &QListWidget::currentRowChanged, this, [this](int row) { showKey(row); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        keep();
        if (onSave) onSave(texts_);
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void MacroDialog::setTexts(const Texts& texts) {
    texts_ = texts;
    // No key counts as shown now, so the keep in showKey cannot write the editor's old text over
    // the new texts.
    shown_ = -1;
    for (int i = 0; i < kMacroCount; ++i) {
        const std::string first = FirstLine(texts_[static_cast<std::size_t>(i)]);
        keys_->item(i)->setText(ToQt(MacroKeyName(MacroAt(i)) + (first.empty() ? "" : "   " + first)));
    }
    keys_->setCurrentRow(0);
    // setCurrentRow signals nothing when row 0 was already current, so the editor is filled here
    // as well.
    showKey(0);
}

MacroDialog::Texts MacroDialog::texts() const {
    Texts out = texts_;
    if (shown_ >= 0) out[static_cast<std::size_t>(shown_)] = ReplaceAll(FromQt(text_->toPlainText()), "\n", "\r");
    return out;
}

void MacroDialog::keep() { texts_ = texts(); }

void MacroDialog::showKey(int index) {
    if (index < 0 || index >= kMacroCount) return;
    keep();
    shown_ = index;
    text_->setPlainText(ToQt(ReplaceAll(texts_[static_cast<std::size_t>(index)], "\r", "\n")));
}

}  // namespace harbor
