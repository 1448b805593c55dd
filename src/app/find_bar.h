// Ctrl+F in a pane: a bar under it that finds text, forwards and back,
// with every match highlighted and the current one selected.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QWidget>

namespace harbor {

class FindBar : public QWidget {
public:
    FindBar(QTextEdit& pane, QWidget* parent = nullptr);
    // Shows the bar with the pane's selection (or the last search) to find.
    void open();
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
};

}  // namespace harbor
