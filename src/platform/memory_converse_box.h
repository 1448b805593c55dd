// A converse box held in memory, for the console front end and for tests.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/converse_box.h"

namespace harbor {

class MemoryConverseBox : public ConverseBox {
public:
    std::string text() const override;
    std::string lastLine() const override;
    bool empty() const override { return size_ == 0; }
    bool endsWithLineBreak() const override;
    void setText(std::string_view text) override;
    std::vector<TextRun> runs() const override { return runs_; }
    void setRuns(const std::vector<TextRun>& runs) override;
    // setRuns without a copy; takeRuns hands the runs over and leaves the box empty.
    void adoptRuns(std::vector<TextRun>&& runs);
    std::vector<TextRun> takeRuns();
    void moveCaretToEnd() override { allSelected_ = false; }
    void selectAll() override { allSelected_ = true; }
    void setSelColor(OleColor colour) override;
    void setSelFontSize(float points) override;
    void setSelBold(bool bold) override;
    void insertText(std::string_view text) override;
    std::string input() const override { return tail(inputSize()); }
    void markInputStart(std::size_t keepLast = 0) override { inputStart_ = size_ - std::min(keepLast, size_); }
    bool inputStartsLine() const override;
    void insertAboveInput(std::string_view text, const TextAttributes& attributes) override;
    void replaceInput(std::string_view text) override;
    void setBackColor(OleColor colour) override { backColor_ = colour; }
    void setBaseFont(float points, bool bold) override;
    void setFontFamily(std::string_view family) override { fontFamily_ = family; }
    void redraw() override {}

    std::size_t size() const { return size_; }
    std::size_t inputSize() const { return size_ - std::min(inputStart_, size_); }
    // Drops `excess` characters from the front, whole runs first; the kept
    // text starts a line where one begins within 4 KiB after the cut. The
    // input keeps its length.
    void dropOldest(std::size_t excess);
    const TextAttributes& typing() const { return typing_; }
    OleColor backColor() const { return backColor_; }
    const std::string& fontFamily() const { return fontFamily_; }
    // Text inserted through insertText, as it is inserted.
    std::function<void(std::string_view)> onInsert;

private:
    // The last n characters (all when fewer), and the one before position `at`.
    std::string tail(std::size_t n) const;
    char charBefore(std::size_t at) const;
    // Index of the run that begins at `at`, cutting one in two if needed.
    std::size_t splitRunsAt(std::size_t at);
    template <class F> void applyToSelection(F change);

    // The text is held once, in its runs.
    std::vector<TextRun> runs_;
    std::size_t size_ = 0;
    TextAttributes typing_;
    bool allSelected_ = false;
    std::size_t inputStart_ = 0;
    OleColor backColor_ = 16777215;
    std::string fontFamily_;
};

}  // namespace harbor
