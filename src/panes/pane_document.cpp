/*
 * Holds a pane's text as runs of equal attributes and drops the oldest lines once the bound is
 * reached. New text enters through append, which joins it to the last run where the attributes
 * match, counts its line breaks and trims. breaks_ must equal the number of '\n' in runs_, since
 * trim relies on it instead of counting again.
 */
#include "panes/pane_document.h"

#include <algorithm>

namespace harbor {

namespace {

std::size_t CountBreaks(std::string_view text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

void PaneDocument::append(std::string_view text, const TextAttributes& attributes) {
    if (text.empty()) return;
    if (!runs_.empty() && runs_.back().attributes == attributes) runs_.back().text.append(text);
    else runs_.push_back({std::string(text), attributes});
    breaks_ += CountBreaks(text);
    trim();
}

void PaneDocument::insertAboveInput(std::string_view text, const TextAttributes& attributes) {
    if (inputLength == 0) {
        append(text, attributes);
        return;
    }
    std::deque<TextRun> input;
    // Takes the operator's input off the end, last run first. With runs "abc" and "de" and an
    // input of 3, "de" comes off, then "c"; push_front restores their order.
    for (std::size_t left = inputLength; left > 0 && !runs_.empty();) {
        auto& last = runs_.back();
        const std::size_t take = std::min(left, last.text.size());
        TextRun piece{last.text.substr(last.text.size() - take), last.attributes};
        // append counts these breaks again when the input is put back.
        breaks_ -= CountBreaks(piece.text);
        last.text.resize(last.text.size() - take);
        if (last.text.empty()) runs_.pop_back();
        input.push_front(std::move(piece));
        left -= take;
    }
    const std::size_t keep = inputLength;
    std::string block;
    // Text "hi" above the input "hel", after an unfinished "ok", gives "ok\r\nhi\r\nhel": one
    // break closes the line above, the other keeps the input on its own line.
    if (!runs_.empty() && !endsWithLineBreak()) block.append("\r\n");
    block.append(text);
    if (block.empty() || block.back() != '\n') block.append("\r\n");
    append(block, attributes);
    for (const auto& piece : input) append(piece.text, piece.attributes);
    inputLength = keep;
}

void PaneDocument::assign(const std::vector<TextRun>& runs) {
    clear();
    for (const auto& run : runs) append(run.text, run.attributes);
}

void PaneDocument::clear() {
    runs_.clear();
    breaks_ = 0;
    inputLength = 0;
}

std::string PaneDocument::text() const {
    std::string out;
    for (const auto& run : runs_) out.append(run.text);
    return out;
}

std::string PaneDocument::lastLine() const {
    std::string tail;
    for (auto it = runs_.rbegin(); it != runs_.rend(); ++it) {
        const auto nl = it->text.rfind('\n');
        if (nl != std::string::npos) return it->text.substr(nl + 1) + tail;
        // A run without a break belongs wholly to the last line, so it goes in front of what was
        // found: "a\nb" and "c" give "bc".
        tail.insert(0, it->text);
    }
    return tail;
}

bool PaneDocument::endsWithLineBreak() const {
    return !runs_.empty() && !runs_.back().text.empty() && runs_.back().text.back() == '\n';
}

// Drops whole lines from the front until at most maxLines_ remain.
void PaneDocument::trim() {
    // The text after the last break counts as a line, hence >=: with a maximum of 2, "a\nb\nc" has
    // two breaks and becomes "b\nc".
    while (breaks_ >= maxLines_ && !runs_.empty()) {
        auto& first = runs_.front();
        auto nl = first.text.find('\n');
        if (nl == std::string::npos) {
            // This run is just the start of the oldest line; its break is in a later run, so the
            // count stays.
            runs_.pop_front();
            continue;
        }
        first.text.erase(0, nl + 1);
        --breaks_;
        if (first.text.empty()) runs_.pop_front();
    }
}

}  // namespace harbor
