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
    }
    if (text.empty()) return;
    if (!runs_.empty() && runs_.back().attributes == typing_) runs_.back().text.append(text);
    else runs_.push_back({std::string(text), typing_});
    text_.append(text);
    if (onInsert) onInsert(text);
}

// One run per record: colour, size, bold and length, then the bytes.
std::string MemoryConverseBox::richText() const {
    std::string out;
    for (const auto& run : runs_) {
        char head[64];
        int n = std::snprintf(head, sizeof head, "%u %g %d %zu:", run.attributes.colour,
                              static_cast<double>(run.attributes.size), run.attributes.bold ? 1 : 0,
                              run.text.size());
        out.append(head, static_cast<std::size_t>(n)).append(run.text);
    }
    return out;
}

void MemoryConverseBox::setRichText(std::string_view rich) {
    runs_.clear();
    std::size_t pos = 0;
    while (pos < rich.size()) {
        auto colon = rich.find(':', pos);
        if (colon == std::string_view::npos) break;
        TextRun run;
        unsigned colour = 0;
        double size = 12;
        int bold = 0;
        std::size_t length = 0;
        std::string head(rich.substr(pos, colon - pos));
        if (std::sscanf(head.c_str(), "%u %lf %d %zu", &colour, &size, &bold, &length) != 4) break;
        run.attributes = {colour, static_cast<float>(size), bold != 0};
        run.text = std::string(rich.substr(colon + 1, length));
        runs_.push_back(std::move(run));
        pos = colon + 1 + length;
    }
    rebuildText();
    allSelected_ = false;
}

void MemoryConverseBox::rebuildText() {
    text_.clear();
    for (const auto& run : runs_) text_.append(run.text);
}

}  // namespace harbor
