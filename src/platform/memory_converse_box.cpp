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

void MemoryConverseBox::replaceInput(std::string_view text) {
    std::size_t at = std::min(inputStart_, text_.size());
    std::size_t offset = 0;
    for (auto it = runs_.begin(); it != runs_.end();) {
        const std::size_t end = offset + it->text.size();
        if (end <= at) {
            offset = end;
            ++it;
        } else if (offset >= at) {
            it = runs_.erase(it);
        } else {
            it->text.resize(at - offset);
            offset = at;
            ++it;
        }
    }
    text_.resize(at);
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
    // Find the run holding position `at` and split it there.
    std::size_t offset = 0;
    auto it = runs_.begin();
    for (; it != runs_.end() && offset + it->text.size() <= at; ++it) offset += it->text.size();
    if (it != runs_.end() && offset < at) {
        TextRun tail{it->text.substr(at - offset), it->attributes};
        it->text.resize(at - offset);
        it = runs_.insert(it + 1, std::move(tail));
    }
    runs_.insert(it, TextRun{std::string(text), attributes});
    text_.insert(at, text);
    inputStart_ = at + text.size();
    if (onInsert) onInsert(text);
}

template <class F> void MemoryConverseBox::applyToSelection(F change) {
    if (allSelected_)
        for (auto& run : runs_) change(run.attributes);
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
    rebuildText();
    allSelected_ = false;
    inputStart_ = text_.size();
}

void MemoryConverseBox::rebuildText() {
    text_.clear();
    for (const auto& run : runs_) text_.append(run.text);
}

}  // namespace harbor
