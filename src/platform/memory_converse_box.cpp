/*
 * Keeps a converse pane in memory twice, as runs with attributes and as the plain string text_,
 * and both must hold the same characters. inputStart_ divides the text: output goes in before it,
 * and what follows is the operator's input. typing_ holds the attributes for the next inserted
 * text, and allSelected_ makes that insert replace the whole content.
 */
#include "platform/memory_converse_box.h"

#include <charconv>
#include <cstdio>

namespace harbor {

std::string MemoryConverseBox::lastLine() const {
    auto pos = text_.rfind("\r\n");
    return pos == std::string::npos ? text_ : text_.substr(pos + 2);
}

bool MemoryConverseBox::endsWithLineBreak() const {
    return text_.size() >= 2 && text_.compare(text_.size() - 2, 2, "\r\n") == 0;
}

void MemoryConverseBox::setText(std::string_view text) {
    runs_.clear();
    if (!text.empty()) runs_.push_back({std::string(text), typing_});
    text_ = std::string(text);
    allSelected_ = false;
    inputStart_ = text_.size();
}

// The input sits at the end: walking from the back keeps a keystroke's cost
// independent of how much the pane holds.
std::size_t MemoryConverseBox::splitRunsAt(std::size_t at) {
    // Returns the index of the run that begins at `at`, or runs_.size() at the end. The walk
    // starts from text_.size(), so callers must split before they change text_. For "abcd" and
    // "ef" with `at` 3, start goes 6, 4, 0; the first run is cut into "abc" and "d", and the
    // result is 1.
    std::size_t start = text_.size();
    std::size_t i = runs_.size();
    while (i > 0 && start > at) {
        --i;
        start -= runs_[i].text.size();
    }
    if (start < at) {
        // Run i straddles `at`: cut it in two.
        TextRun tail{runs_[i].text.substr(at - start), runs_[i].attributes};
        runs_[i].text.resize(at - start);
        runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
        return i + 1;
    }
    return i;
}

void MemoryConverseBox::replaceInput(std::string_view text) {
    std::size_t at = std::min(inputStart_, text_.size());
    const std::size_t first = splitRunsAt(at);  // may grow runs_: before taking an iterator
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first), runs_.end());
    text_.resize(at);
    // Must be cleared before insertText, which would otherwise wipe the text above the input too.
    allSelected_ = false;
    insertText(text);
}

bool MemoryConverseBox::inputStartsLine() const {
    std::size_t at = std::min(inputStart_, text_.size());
    return at == 0 || text_[at - 1] == '\n';
}

void MemoryConverseBox::insertAboveInput(std::string_view text, const TextAttributes& attributes) {
    if (text.empty()) return;
    std::size_t at = std::min(inputStart_, text_.size());
    const std::size_t i = splitRunsAt(at);
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i), TextRun{std::string(text), attributes});
    text_.insert(at, text);
    // Moves the mark by the length inserted, so the input keeps the same characters.
    inputStart_ = at + text.size();
    if (onInsert) onInsert(text);
}

template <class F> void MemoryConverseBox::applyToSelection(F change) {
    if (allSelected_)
        for (auto& run : runs_) change(run.attributes);
    // typing_ changes with a selection as well, so text that replaces the selection takes the new
    // attributes.
    change(typing_);
}

void MemoryConverseBox::setSelColor(OleColor colour) {
    applyToSelection([&](TextAttributes& a) { a.colour = colour; });
}

void MemoryConverseBox::setSelFontSize(float points) {
    applyToSelection([&](TextAttributes& a) { a.size = points; });
}

void MemoryConverseBox::setSelBold(bool bold) {
    applyToSelection([&](TextAttributes& a) { a.bold = bold; });
}

void MemoryConverseBox::setBaseFont(float points, bool bold) {
    typing_.size = points;
    typing_.bold = bold;
}

void MemoryConverseBox::insertText(std::string_view text) {
    // Runs before the test for empty text, so inserting "" over a full selection clears the box.
    // Without a selection inputStart_ stays put, and the new text counts as input until it is
    // marked otherwise.
    if (allSelected_) {
        runs_.clear();
        text_.clear();
        allSelected_ = false;
        inputStart_ = 0;
    }
    if (text.empty()) return;
    if (!runs_.empty() && runs_.back().attributes == typing_) runs_.back().text.append(text);
    else runs_.push_back({std::string(text), typing_});
    text_.append(text);
    if (onInsert) onInsert(text);
}

void MemoryConverseBox::setRuns(const std::vector<TextRun>& runs) {
    runs_ = runs;
    // text_ has to be rebuilt before its size is taken as the start of the input.
    rebuildText();
    allSelected_ = false;
    inputStart_ = text_.size();
}

void MemoryConverseBox::rebuildText() {
    text_.clear();
    for (const auto& run : runs_) text_.append(run.text);
}

}  // namespace harbor
