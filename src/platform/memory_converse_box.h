// A converse box held in memory, for the console front end and for tests.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/converse_box.h"

namespace harbor {

// Keeps the conversation as one flat string beside a list of attributed runs, with the input being
// whatever lies from a start offset to the end of the string. Plain queries are answered straight
// from these fields, and nothing is painted, so a redraw has no work. Selection is a single flag
// covering the whole text or none of it, cleared when the caret moves to the end.
class MemoryConverseBox : public ConverseBox {
public:
    std::string text() const override { return text_; }
    std::string lastLine() const override;
    bool empty() const override { return text_.empty(); }
    bool endsWithLineBreak() const override;
    void setText(std::string_view text) override;
    std::vector<TextRun> runs() const override { return runs_; }
    void setRuns(const std::vector<TextRun>& runs) override;
    void moveCaretToEnd() override { allSelected_ = false; }
    void selectAll() override { allSelected_ = true; }
    void setSelColor(OleColor colour) override;
    void setSelFontSize(float points) override;
    void setSelBold(bool bold) override;
    void insertText(std::string_view text) override;
    // substr throws when its start lies past the end, so the offset is clamped and a shortened
    // text gives empty input instead.
    std::string input() const override { return text_.substr(std::min(inputStart_, text_.size())); }
    void markInputStart(std::size_t keepLast = 0) override {
        // With 10 bytes of text and keepLast 3 the input starts at 7; with 0 it is empty. The
        // clamp keeps the unsigned subtraction from wrapping.
        inputStart_ = text_.size() - std::min(keepLast, text_.size());
    }
    bool inputStartsLine() const override;
    void insertAboveInput(std::string_view text, const TextAttributes& attributes) override;
    void replaceInput(std::string_view text) override;
    void setBackColor(OleColor colour) override { backColor_ = colour; }
    void setBaseFont(float points, bool bold) override;
    void redraw() override {}

    std::size_t size() const { return text_.size(); }
    const TextAttributes& typing() const { return typing_; }
    OleColor backColor() const { return backColor_; }
    // Text inserted through insertText, as it is inserted.
    std::function<void(std::string_view)> onInsert;

private:
    void rebuildText();
    // Index of the run that begins at `at`, cutting one in two if needed.
    std::size_t splitRunsAt(std::size_t at);
    template <class F> void applyToSelection(F change);

    std::string text_;
    std::vector<TextRun> runs_;
    TextAttributes typing_;
    bool allSelected_ = false;
    std::size_t inputStart_ = 0;
    OleColor backColor_ = 16777215;
};

}  // namespace harbor
