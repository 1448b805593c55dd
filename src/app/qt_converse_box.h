// The converse pane as a QTextEdit. Key presses go to the terminal first; it
// may swallow them. The widget's caret and selection are the operator's: the
// station writes through a cursor of its own, so reading back, a selection
// for copying and a found match survive text arriving.
#pragma once

#include <QTextEdit>
#include <functional>
#include <optional>

#include "platform/converse_box.h"

namespace harbor {

class ConverseEdit : public QTextEdit {
public:
    explicit ConverseEdit(QWidget* parent = nullptr);
    // Set by the host: the terminal's key handlers (key by reference, 0 = swallow).
    std::function<void(int& key)> onKeyPress;
    std::function<void(int& key, int shift)> onKeyDown;
    // Before a paste goes into the input, so the terminal can set the typing
    // attributes; and after it has been added.
    std::function<void()> beforePaste;
    std::function<void()> onPaste;
    // After the operator changed the box (typing, a paste, a deletion); not
    // for what the station writes itself.
    std::function<void()> onInputEdited;
    // Above zero while the station writes: those changes are its own.
    int stationWriting = 0;

    // Where the operator's input starts; text above it is not theirs to edit.
    int inputStart() const { return inputAnchor_.position(); }
    void setInputStart(int position);
    QTextCursor& inputAnchor() { return inputAnchor_; }

    // What the operator types, pastes or recalls goes in this format, wherever
    // the caret was last clicked.
    const QTextCharFormat& typingFormat() const { return typing_; }
    void setTypingFormat(const QTextCharFormat& format);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    // The usual edit menu, then the actions added to the box.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void caretToInput();
    // The typing format on the caret, unless a selection would take it.
    void typeAtCaret();
    QTextCursor inputAnchor_;
    QTextCharFormat typing_;
    bool followEnd_ = true;
};

class QtConverseBox : public ConverseBox {
public:
    explicit QtConverseBox(ConverseEdit& edit);
    std::string text() const override;
    std::string lastLine() const override;
    bool empty() const override;
    bool endsWithLineBreak() const override;
    void setText(std::string_view text) override;
    std::vector<TextRun> runs() const override;
    void setRuns(const std::vector<TextRun>& runs) override;
    void moveCaretToEnd() override;
    void selectAll() override;
    void setSelColor(OleColor colour) override;
    void setSelFontSize(float points) override;
    void setSelBold(bool bold) override;
    void insertText(std::string_view text) override;
    std::string input() const override;
    void markInputStart(std::size_t keepLast = 0) override;
    bool inputStartsLine() const override;
    void insertAboveInput(std::string_view text, const TextAttributes& attributes) override;
    void replaceInput(std::string_view text) override;
    void setBackColor(OleColor colour) override;
    void setBaseFont(float points, bool bold) override;
    void setFontFamily(std::string_view family) override;
    void redraw() override;

private:
    // The attributes for what comes next, and for the whole text after selectAll.
    void mergeSelected(const QTextCharFormat& format);
    // After the whole text was replaced.
    void showNewText();

    ConverseEdit& edit_;
    // Where the station writes: the end, once moveCaretToEnd has put it there.
    QTextCursor write_;
    // selectAll: the attributes set next apply to the whole text (never the
    // operator's selection, which stays as it is).
    bool allSelected_ = false;
    // The box's family before any was chosen, for going back to it.
    std::optional<QString> ownFamily_;
};

}  // namespace harbor
