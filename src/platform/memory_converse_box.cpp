/*
 * Keeps a converse box's text as a vector of styled runs, addressed by byte positions that run
 * across all of them. size_ must equal the sum of the run lengths, because lookups and splits walk
 * back from it. insertText adds at the end and leaves inputStart_ alone, so its text counts as
 * input until markInputStart is called, while insertAboveInput splits the runs at that mark and
 * moves it along. selectAll only raises a flag, which the next insertText turns into a replacement
 * of everything.
 */
#include "platform/memory_converse_box.h"

#include <iterator>
#include <utility>

#include "core/utf8.h"

namespace harbor {

std::string MemoryConverseBox::text() const {
    std::string out;
    out.reserve(size_);
    for (const auto& run : runs_) out.append(run.text);
    return out;
}

std::string MemoryConverseBox::tail(std::size_t n) const {
    n = std::min(n, size_);
    // Filled from the back, with left as the place still to fill: for runs "abc" and "de" and n 3,
    // "de" lands at 1, then "c" at 0.
    std::string out(n, '\0');
    std::size_t left = n;
    for (auto it = runs_.rbegin(); it != runs_.rend() && left > 0; ++it) {
        const std::size_t take = std::min(left, it->text.size());
        left -= take;
        out.replace(left, take, it->text, it->text.size() - take, take);
    }
    return out;
}

char MemoryConverseBox::charBefore(std::size_t at) const {
    // Position 0, or one past the end, matches no run and gives '\0'. An empty run has start equal
    // to end and is passed over.
    std::size_t end = size_;
    for (auto it = runs_.rbegin(); it != runs_.rend(); ++it) {
        const std::size_t start = end - it->text.size();
        if (at > start && at <= end) return it->text[at - start - 1];
        end = start;
    }
    return '\0';
}

// Walks from the back: the last line is short however much the box holds.
std::string MemoryConverseBox::lastLine() const {
    // length counts the bytes in the runs already passed. A '\n' ends the search only with '\r'
    // before it, which may be the last byte of the previous run: "a\r" and "\nbc" give "bc".
    std::size_t length = 0;
    for (auto it = runs_.rbegin(); it != runs_.rend(); ++it) {
        const std::string& t = it->text;
        for (std::size_t at = t.size(); at > 0;) {
            const std::size_t nl = t.rfind('\n', at - 1);
            if (nl == std::string::npos) break;
            const bool crBefore = nl > 0 ? t[nl - 1] == '\r' : std::next(it) != runs_.rend() &&
                                                                 !std::next(it)->text.empty() &&
                                                                 std::next(it)->text.back() == '\r';
            if (crBefore) return tail(length + (t.size() - nl - 1));
            at = nl;
        }
        length += t.size();
    }
    return tail(size_);
}

bool MemoryConverseBox::endsWithLineBreak() const {
    // Asks by position, so a CR LF split over two runs is still found.
    return size_ >= 2 && charBefore(size_) == '\n' && charBefore(size_ - 1) == '\r';
}

void MemoryConverseBox::setText(std::string_view text) {
    runs_.clear();
    if (!text.empty()) runs_.push_back({std::string(text), typing_});
    size_ = text.size();
    allSelected_ = false;
    // All of the new text is above the input, which is now empty.
    inputStart_ = size_;
}

// The input sits at the end: walking from the back keeps a keystroke's cost
// independent of how much the pane holds.
std::size_t MemoryConverseBox::splitRunsAt(std::size_t at) {
    // `at` must not exceed size_, or the cut below would index past the last run; callers clamp it
    // first. At size_ itself the result is runs_.size(). For "abc" and "def" with `at` 4, the
    // second run becomes "d" and "ef", and 2 is returned.
    std::size_t start = size_;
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
    std::size_t at = std::min(inputStart_, size_);
    const std::size_t first = splitRunsAt(at);  // may grow runs_: before taking an iterator
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first), runs_.end());
    size_ = at;
    // Cleared before insertText, which would otherwise empty the whole box, text above the input
    // included.
    allSelected_ = false;
    insertText(text);
}

bool MemoryConverseBox::inputStartsLine() const {
    std::size_t at = std::min(inputStart_, size_);
    return at == 0 || charBefore(at) == '\n';
}

void MemoryConverseBox::insertAboveInput(std::string_view text, const TextAttributes& attributes) {
    if (text.empty()) return;
    std::size_t at = std::min(inputStart_, size_);
    const std::size_t i = splitRunsAt(at);
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i), TextRun{std::string(text), attributes});
    size_ += text.size();
    // The mark moves by the inserted length, so the input stays the same bytes: with "ab\r\nxy"
    // marked at 4, adding "hi\r\n" moves it to 8 and the input is still "xy".
    inputStart_ = at + text.size();
    if (onInsert) onInsert(text);
}

template <class F> void MemoryConverseBox::applyToSelection(F change) {
    if (allSelected_)
        for (auto& run : runs_) change(run.attributes);
    // The typing attributes change even when all is selected, so text that replaces the selection
    // takes them too.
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
    // The replacement starts at 0 with the mark there as well, so all of it counts as input. With
    // empty text this only clears the box, and onInsert is not called.
    if (allSelected_) {
        runs_.clear();
        size_ = 0;
        allSelected_ = false;
        inputStart_ = 0;
    }
    if (text.empty()) return;
    if (!runs_.empty() && runs_.back().attributes == typing_) runs_.back().text.append(text);
    else runs_.push_back({std::string(text), typing_});
    size_ += text.size();
    if (onInsert) onInsert(text);
}

void MemoryConverseBox::setRuns(const std::vector<TextRun>& runs) { adoptRuns(std::vector<TextRun>(runs)); }

void MemoryConverseBox::adoptRuns(std::vector<TextRun>&& runs) {
    runs_ = std::move(runs);
    // The runs are taken as they come, neither joined nor stripped of empty ones, so the size is
    // summed afresh.
    size_ = 0;
    for (const auto& run : runs_) size_ += run.text.size();
    allSelected_ = false;
    inputStart_ = size_;
}

std::vector<TextRun> MemoryConverseBox::takeRuns() {
    std::vector<TextRun> out = std::exchange(runs_, {});
    size_ = 0;
    allSelected_ = false;
    inputStart_ = 0;
    return out;
}

void MemoryConverseBox::dropOldest(std::size_t excess) {
    // Taken before anything is cut: inputStart_ counts from the front and goes stale as text
    // leaves there, while the input's length still finds it from the end.
    const std::size_t typed = inputSize();
    std::size_t drop = 0;
    while (drop < runs_.size() && runs_[drop].text.size() <= excess) {
        excess -= runs_[drop].text.size();
        size_ -= runs_[drop++].text.size();
    }
    // One erase for all the dropped runs, so the remaining ones shift only once.
    runs_.erase(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(drop));
    if (excess > 0 && !runs_.empty()) {
        std::string& first = runs_.front().text;
        // For "one\r\ntwo" and an excess of 2, the '\n' is at 4, so 5 bytes go and "two" is left.
        const std::size_t lineStart = first.find('\n', excess);
        // Else between two characters, never inside one.
        const std::size_t cut =
            lineStart != std::string::npos && lineStart - excess < 4096 ? lineStart + 1 : CharacterBoundary(first, excess);
        const std::size_t taken = std::min(cut, first.size());
        first.erase(0, taken);
        size_ -= taken;
        if (first.empty()) runs_.erase(runs_.begin());
    }
    markInputStart(typed);
}

}  // namespace harbor
