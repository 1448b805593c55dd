#include "app/qt_converse_box.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>

#include "app/qt_text.h"
#include "panes/pane_document.h"

namespace harbor {

namespace {

QString ToDocumentText(std::string_view text) {
    QString s = ToQt(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    return s;
}

QColor ToQColor(OleColor c) { return QColor(int(RedOf(c)), int(GreenOf(c)), int(BlueOf(c))); }

TextAttributes AttributesOf(const QTextCharFormat& f) {
    const QColor c = f.foreground().color();
    return {Rgb(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                static_cast<std::uint8_t>(c.blue())),
            static_cast<float>(f.fontPointSize() > 0 ? f.fontPointSize() : 12), f.fontWeight() >= QFont::Bold};
}

// Marks the station's own writes, so the box does not report them as typed.
class Writing {
public:
    explicit Writing(ConverseEdit& edit) : edit_(edit) { ++edit_.stationWriting; }
    ~Writing() { --edit_.stationWriting; }
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;

private:
    ConverseEdit& edit_;
};

}  // namespace

QString FromDocumentText(QString s) {
    // Every break once as CR LF: a break already written as CR LF, or as a
    // separator, must not gain a second CR (each would send an empty line).
    s.replace(QChar::ParagraphSeparator, QChar('\n'));
    s.replace(QChar::LineSeparator, QChar('\n'));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    s.replace(QChar('\n'), QStringLiteral("\r\n"));
    return s;
}

ConverseEdit::ConverseEdit(QWidget* parent) : QTextEdit(parent), inputAnchor_(document()) {
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    // Typing at the anchor is input: the anchor stays in front of it.
    inputAnchor_.setKeepPositionOnInsert(true);
    // The view follows the end as text comes in, also above a half-typed
    // line, unless the operator has scrolled back to read.
    QScrollBar* bar = verticalScrollBar();
    // Within a line of the end counts: showing the caret may stop just short of it.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        followEnd_ = value >= bar->maximum() - fontMetrics().lineSpacing();
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (followEnd_) bar->setValue(maximum);
    });
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
        if (stationWriting == 0 && onInputEdited) onInputEdited();
    });
}

void ConverseEdit::setInputStart(int position) {
    inputAnchor_ = QTextCursor(document());
    inputAnchor_.setKeepPositionOnInsert(true);
    inputAnchor_.setPosition(position);
}

void ConverseEdit::setTypingFormat(const QTextCharFormat& format) {
    typing_ = format;
    typeAtCaret();
}

void ConverseEdit::typeAtCaret() {
    // On a selection the format would recolour what is selected.
    if (!textCursor().hasSelection()) setCurrentCharFormat(typing_);
}

void ConverseEdit::caretToInput() {
    // A terminal types at the end of the input, whatever was clicked before.
    QTextCursor c = textCursor();
    if (c.position() < inputStart() || c.anchor() < inputStart()) {
        c.movePosition(QTextCursor::End);
        setTextCursor(c);
    }
}

void ConverseEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu(event->pos());
    if (!actions().isEmpty()) {
        menu->addSeparator();
        menu->addActions(actions());
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ConverseEdit::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) return;
    caretToInput();
    if (beforePaste) beforePaste();
    // Plain text in the typing attributes, whatever the source offered; its
    // breaks one each, however the source wrote them.
    QString text = source->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    textCursor().insertText(text, typing_);
    ensureCursorVisible();
    if (onPaste) onPaste();
}

void ConverseEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier)) {
        // Ctrl+C copies a selection, else gives the command prompt; Ctrl+Shift+C always copies.
        if ((event->modifiers() & Qt::ShiftModifier) || textCursor().hasSelection()) {
            copy();
            return;
        }
        int key = kKeyC;
        if (onKeyDown) onKeyDown(key, kShiftCtrl);
        if (key == 0) return;
    }
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && event->modifiers() == Qt::NoModifier) {
        int key = event->key() == Qt::Key_Up ? kKeyUp : kKeyDown;
        if (onKeyDown) onKeyDown(key, 0);
        if (key == 0) return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        // Received text above the input is not the operator's to delete.
        QTextCursor c = textCursor();
        const bool atStart = event->key() == Qt::Key_Backspace && c.position() <= inputStart();
        if ((!c.hasSelection() && atStart) || std::min(c.position(), c.anchor()) < inputStart()) return;
    }
    if (enter || !event->text().isEmpty()) {
        // The character, whole: one outside the BMP comes as two QChars.
        const char32_t typed = event->text().toUcs4().value(0);
        int key = enter ? kKeyEnter : static_cast<int>(typed);
        if (!enter) caretToInput();
        if (onKeyPress) onKeyPress(key);
        if (key == 0) return;
        if (!enter && (QChar::isPrint(typed) || typed == U'\t')) {
            // A selection in the input is typed over; the character takes the
            // typing format, not the format of what it replaces.
            QTextCursor c = textCursor();
            if (c.hasSelection()) {
                c.removeSelectedText();
                setTextCursor(c);
            }
            typeAtCaret();
        }
    }
    QTextEdit::keyPressEvent(event);
}

QtConverseBox::QtConverseBox(ConverseEdit& edit) : edit_(edit), write_(edit.document()) {
    // The shown pane is bounded like the hidden ones.
    edit_.document()->setMaximumBlockCount(static_cast<int>(PaneDocument::kMaxLines));
    write_.movePosition(QTextCursor::End);
}

std::string QtConverseBox::input() const {
    QTextCursor c(edit_.document());
    c.setPosition(edit_.inputStart());
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    return FromQt(FromDocumentText(c.selectedText()));
}

void QtConverseBox::markInputStart(std::size_t keepLast) {
    const Writing writing(edit_);
    QTextCursor end(edit_.document());
    end.movePosition(QTextCursor::End);
    // keepLast counts the UTF-8 bytes of input(): a break is CR LF there
    // and one separator here, a character outside the BMP two QChars here
    // and four bytes there.
    int position = end.position();
    const QString raw = keepLast ? edit_.document()->toRawText() : QString();
    for (std::size_t counted = 0; counted < keepLast && position > 0;) {
        const QChar c = raw.at(position - 1);
        if (c.isLowSurrogate() && position > 1 && raw.at(position - 2).isHighSurrogate()) {
            counted += 4;
            position -= 2;
            continue;
        }
        --position;
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar('\n')) counted += 2;
        else if (c.isSurrogate()) counted += 3;  // written as U+FFFD
        else counted += static_cast<std::size_t>(QString(c).toUtf8().size());
    }
    edit_.setInputStart(position);
}

bool QtConverseBox::inputStartsLine() const {
    QTextCursor c(edit_.document());
    c.setPosition(edit_.inputStart());
    return c.atBlockStart();
}

void QtConverseBox::insertAboveInput(std::string_view text, const TextAttributes& attributes) {
    const Writing writing(edit_);
    QTextCharFormat f;
    f.setForeground(ToQColor(attributes.colour));
    f.setFontPointSize(attributes.size > 0 ? attributes.size : 12);
    f.setFontWeight(attributes.bold ? QFont::Bold : QFont::Normal);
    QTextCursor c(edit_.document());
    c.setPosition(edit_.inputStart());
    c.insertText(ToDocumentText(text), f);
    edit_.setInputStart(c.position());
}

void QtConverseBox::replaceInput(std::string_view text) {
    const Writing writing(edit_);
    QTextCursor c(edit_.document());
    c.setPosition(edit_.inputStart());
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.insertText(ToDocumentText(text), edit_.typingFormat());
    // The operator asked for this line (Up or Down in the history): the caret
    // goes to its end, as after typing it.
    edit_.setTextCursor(c);
    edit_.setCurrentCharFormat(edit_.typingFormat());
    edit_.ensureCursorVisible();
}

std::string QtConverseBox::text() const {
    QString raw = edit_.document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    raw.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return FromQt(raw);
}

std::string QtConverseBox::lastLine() const { return FromQt(edit_.document()->lastBlock().text()); }

bool QtConverseBox::empty() const { return edit_.document()->isEmpty(); }

bool QtConverseBox::endsWithLineBreak() const {
    return edit_.document()->blockCount() > 1 && edit_.document()->lastBlock().length() <= 1;
}

void QtConverseBox::setText(std::string_view text) {
    const Writing writing(edit_);
    edit_.clear();
    QTextCursor c(edit_.document());
    c.insertText(ToDocumentText(text), edit_.typingFormat());
    showNewText();
}

std::vector<TextRun> QtConverseBox::runs() const {
    std::vector<TextRun> out;
    auto add = [&out](std::string text, const TextAttributes& a) {
        if (text.empty()) return;
        if (!out.empty() && out.back().attributes == a) out.back().text.append(text);
        else out.push_back({std::move(text), a});
    };
    const QTextDocument* doc = edit_.document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            QString t = fragment.text();
            t.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
            add(FromQt(t), AttributesOf(fragment.charFormat()));
        }
        // The break is a character of its own, with the format it was written
        // in; the next block keeps it as its character format.
        if (block.next().isValid()) add("\r\n", AttributesOf(block.next().charFormat()));
    }
    return out;
}

void QtConverseBox::setRuns(const std::vector<TextRun>& runs) {
    const Writing writing(edit_);
    edit_.clear();
    QTextCursor c(edit_.document());
    for (const auto& run : runs) {
        QTextCharFormat f;
        f.setForeground(ToQColor(run.attributes.colour));
        f.setFontPointSize(run.attributes.size > 0 ? run.attributes.size : 12);
        f.setFontWeight(run.attributes.bold ? QFont::Bold : QFont::Normal);
        c.insertText(ToDocumentText(run.text), f);
    }
    showNewText();
}

void QtConverseBox::showNewText() {
    // Nothing the operator had selected or scrolled to is left: the caret and
    // the view go to the end of the new text.
    allSelected_ = false;
    moveCaretToEnd();
    QTextCursor caret(edit_.document());
    caret.movePosition(QTextCursor::End);
    edit_.setTextCursor(caret);
    edit_.setCurrentCharFormat(edit_.typingFormat());
    edit_.ensureCursorVisible();
    markInputStart();
}

void QtConverseBox::moveCaretToEnd() {
    // The station's own position, never the operator's caret or view: the
    // view follows the end only while the operator has not scrolled back.
    allSelected_ = false;
    write_ = QTextCursor(edit_.document());
    write_.movePosition(QTextCursor::End);
}

void QtConverseBox::selectAll() { allSelected_ = true; }

void QtConverseBox::mergeSelected(const QTextCharFormat& format) {
    const Writing writing(edit_);
    if (allSelected_) {
        QTextCursor all(edit_.document());
        all.select(QTextCursor::Document);
        all.mergeCharFormat(format);
    }
    QTextCharFormat typing = edit_.typingFormat();
    typing.merge(format);
    edit_.setTypingFormat(typing);
}

void QtConverseBox::setSelColor(OleColor colour) {
    QTextCharFormat f;
    f.setForeground(ToQColor(colour));
    mergeSelected(f);
}

void QtConverseBox::setSelFontSize(float points) {
    QTextCharFormat f;
    f.setFontPointSize(points > 0 ? points : 12);
    mergeSelected(f);
}

void QtConverseBox::setSelBold(bool bold) {
    QTextCharFormat f;
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    mergeSelected(f);
}

void QtConverseBox::insertText(std::string_view text) {
    const Writing writing(edit_);
    if (allSelected_) {
        write_ = QTextCursor(edit_.document());
        write_.select(QTextCursor::Document);
        allSelected_ = false;
    }
    write_.insertText(ToDocumentText(text), edit_.typingFormat());
}

void QtConverseBox::setBackColor(OleColor colour) {
    QPalette p = edit_.palette();
    p.setColor(QPalette::Base, ToQColor(colour));
    edit_.setPalette(p);
}

void QtConverseBox::setBaseFont(float points, bool bold) {
    const Writing writing(edit_);
    QFont f = edit_.font();
    f.setPointSizeF(points > 0 ? points : 12);
    f.setBold(bold);
    edit_.setFont(f);
    QTextCharFormat typing = edit_.typingFormat();
    typing.setFontPointSize(f.pointSizeF());
    typing.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    edit_.setTypingFormat(typing);
}

void QtConverseBox::setFontFamily(std::string_view family) {
    const Writing writing(edit_);
    if (!ownFamily_) ownFamily_ = edit_.font().family();
    QFont f = edit_.font();
    f.setFamily(family.empty() ? *ownFamily_ : ToQt(family));
    // The runs name no family: they all follow the box's.
    edit_.setFont(f);
}

void QtConverseBox::redraw() { edit_.viewport()->update(); }

}  // namespace harbor
