/*
 * Searches a text pane as the operator types, using the pane's own text cursor as the search
 * position. Typing, the buttons and the Enter keys end in find(), which moves that cursor onto the
 * match and has highlight() mark the matches afresh. open() keeps the caret and dismiss() puts it
 * back, so the two work as a pair.
 */
#include "app/find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>

namespace harbor {

namespace {

// A long pane holds many matches; beyond these the search still finds them,
// only their marks are left out.
constexpr int kMaxMarks = 2000;

}  // namespace

FindBar::FindBar(QTextEdit& pane, QWidget* parent) : QWidget(parent), pane_(pane) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Find:")));
    row->addWidget(field_ = new QLineEdit, 1);
    auto* previous = new QPushButton(QStringLiteral("Previous"));
    auto* next = new QPushButton(QStringLiteral("Next"));
    auto* done = new QPushButton(QStringLiteral("Close"));
    for (auto* b : {previous, next, done}) {
        // Clicking a button leaves the keyboard in the field, so Enter and Esc go on working.
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
    }
    row->addWidget(note_ = new QLabel);
    field_->setToolTip(QStringLiteral("Enter finds the next match, Shift+Enter the previous one, Esc closes"));
    connect(previous, &QPushButton::clicked, this, [this] { findPrevious(); });
    connect(next, &QPushButton::clicked, this, [this] { findNext(); });
    connect(done, &QPushButton::clicked, this, [this] { dismiss(); });
    // textEdited reports typing only; the setText() in open() does not start a search through it.
    connect(field_, &QLineEdit::textEdited, this, [this] {
        // Typing searches from where the last match began, so the match grows in place.
        QTextCursor c = pane_.textCursor();
        // With "ab" selected at 10 to 12 and "abc" now typed, the search starts at 10 and can
        // match 10 to 13; from 12 it would miss it.
        c.setPosition(c.selectionStart());
        pane_.setTextCursor(c);
        if (field_->text().isEmpty()) {
            note_->clear();
            pane_.setExtraSelections({});
        } else {
            findNext();
        }
    });
    hide();
}

void FindBar::open() {
    // Only on a hidden bar: opening it again during a search would keep the current match as the
    // caret to go back to.
    if (!isVisible()) before_ = pane_.textCursor();
    const QString selected = pane_.textCursor().selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) field_->setText(selected);
    show();
    field_->setFocus();
    field_->selectAll();
    if (!field_->text().isEmpty()) highlight();
}

void FindBar::dismiss() {
    pane_.setExtraSelections({});
    note_->clear();
    hide();
    // The match was only to look at: the pane stays at it no longer.
    if (!before_.isNull()) pane_.setTextCursor(before_);
    // Scrolled after the caret is restored, since setting the cursor can itself scroll the view.
    QScrollBar* bar = pane_.verticalScrollBar();
    bar->setValue(bar->maximum());
    pane_.setFocus();
}

bool FindBar::findNext() { return find(false); }

bool FindBar::findPrevious() { return find(true); }

bool FindBar::find(bool backward) {
    const QString text = field_->text();
    if (text.isEmpty()) return false;
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // A search from a cursor with a selection starts past it, or before it when going backward, so
    // repeated calls step from match to match. Case is ignored without the case flag.
    QTextCursor found = pane_.document()->find(text, pane_.textCursor(), flags);
    if (found.isNull()) {
        // Round the end to the other side, as a reader expects.
        QTextCursor from(pane_.document());
        if (backward) from.movePosition(QTextCursor::End);
        found = pane_.document()->find(text, from, flags);
    }
    highlight();
    if (found.isNull()) {
        note_->setText(QStringLiteral("Not found"));
        return false;
    }
    note_->clear();
    pane_.setTextCursor(found);
    pane_.ensureCursorVisible();
    return true;
}

void FindBar::highlight() {
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat mark;
    mark.setBackground(QColor(255, 230, 80));
    mark.setForeground(Qt::black);
    QTextCursor at(pane_.document());
    // Each match becomes the start for the next search, so the loop moves on through the document
    // until nothing is left or the cap is reached.
    while (marks.size() < kMaxMarks) {
        at = pane_.document()->find(field_->text(), at);
        if (at.isNull()) break;
        marks.append({at, mark});
    }
    pane_.setExtraSelections(marks);
}

void FindBar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        (event->modifiers() & Qt::ShiftModifier) ? findPrevious() : findNext();
        return;
    case Qt::Key_Escape: dismiss(); return;
    default: QWidget::keyPressEvent(event);
    }
}

}  // namespace harbor
