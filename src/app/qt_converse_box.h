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

protected:
    void keyPressEvent(QKeyEvent* event) override;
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
    void setBackColor(OleColor colour) override;
    void setBaseFont(float points, bool bold) override;
    void redraw() override;

private:
    ConverseEdit& edit_;
};

}  // namespace harbor
