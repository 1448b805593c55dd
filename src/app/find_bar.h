// Ctrl+F in a pane: a bar under it that finds text, forwards and back,
// with every match highlighted and the current one selected.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

namespace harbor {

class FindBar : public QWidget {
public:
    FindBar(QTextEdit& pane, QWidget* parent = nullptr);
    // Shows the bar with the pane's selection (or the last search) to find.
    void open();
    // Hides it: the caret goes back where it was before the search and the
    // view to the end, following what arrives again.
    void dismiss();
    // False, with "Not found" shown, when the pane holds no match.
    bool findNext();
    bool findPrevious();
    QLineEdit* field() { return field_; }
    QString note() const { return note_->text(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool find(bool backward);
    void highlight();
    QTextEdit& pane_;
    QLineEdit* field_;
    QLabel* note_;
    // The operator's caret when the search began; it follows edits to the pane.
    QTextCursor before_;
};

}  // namespace harbor
