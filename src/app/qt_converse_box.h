// The converse pane as a QTextEdit. Key presses go to the terminal first; it
// may swallow them.
#pragma once

#include <QTextEdit>
#include <functional>

#include "platform/converse_box.h"

namespace harbor {

class ConverseEdit : public QTextEdit {
public:
    explicit ConverseEdit(QWidget* parent = nullptr);
    // Set by the host: the terminal's key handlers (key by reference, 0 = swallow).
    std::function<void(int& key)> onKeyPress;
    std::function<void(int& key, int shift)> onKeyDown;
    // After a paste has been added to the input.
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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    // The usual edit menu, then the actions added to the box.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void caretToInput();
    QTextCursor inputAnchor_;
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
    void redraw() override;

private:
    ConverseEdit& edit_;
};

}  // namespace harbor
