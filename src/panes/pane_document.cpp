/*
 * Holds a pane's styled text in a deque of runs, with running counts of line breaks and bytes so
 * that the limits are checked without rescanning the text. Text enters through append or adopt,
 * which join a run to the one before it when the attributes match and then call trim for lines and
 * trimBytes for size. insertAboveInput lifts the pending input off the end, appends the output and
 * puts the input back by the same path. inputLength is left to the caller to set; clear, and so
 * assign, adopt and take, zeroes it.
 */
#include "panes/pane_document.h"

#include <algorithm>
#include <iterator>

#include "core/utf8.h"

namespace harbor {

namespace {

std::size_t CountBreaks(std::string_view text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

void PaneDocument::append(std::string_view text, const TextAttributes& attributes) {
    if (text.empty()) return;
    if (!runs_.empty() && runs_.back().attributes == attributes) runs_.back().text.append(text);
    else runs_.push_back({std::string(text), attributes});
    breaks_ += CountBreaks(text);
    bytes_ += text.size();
    trim();
    trimBytes();
}

void PaneDocument::insertAboveInput(std::string_view text, const TextAttributes& attributes) {
    if (inputLength == 0) {
        append(text, attributes);
        return;
    }
    std::deque<TextRun> input;
    // Pieces come off the back and go to the front of input, which keeps their order and
    // attributes. The counts drop here because append adds the same pieces again below.
    for (std::size_t left = inputLength; left > 0 && !runs_.empty();) {
        auto& last = runs_.back();
        const std::size_t take = std::min(left, last.text.size());
        TextRun piece{last.text.substr(last.text.size() - take), last.attributes};
        breaks_ -= CountBreaks(piece.text);
        bytes_ -= take;
        last.text.resize(last.text.size() - take);
        if (last.text.empty()) runs_.pop_back();
        input.push_front(std::move(piece));
        left -= take;
    }
    const std::size_t keep = inputLength;
    std::string block;
    // With "ab" above, input "xy" and text "hi", the pane becomes "ab\r\nhi\r\nxy".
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

void PaneDocument::adopt(std::vector<TextRun>&& runs) {
    clear();
    for (auto& run : runs) {
        if (run.text.empty()) continue;
        // Counted before the move below, which takes the text out of run.
        breaks_ += CountBreaks(run.text);
        bytes_ += run.text.size();
        if (!runs_.empty() && runs_.back().attributes == run.attributes) runs_.back().text.append(run.text);
        else runs_.push_back(std::move(run));
        trim();
        trimBytes();
    }
}

std::vector<TextRun> PaneDocument::take() {
    std::vector<TextRun> out(std::make_move_iterator(runs_.begin()), std::make_move_iterator(runs_.end()));
    // The moved-from runs are still in the deque, and the counts still describe the text that
    // left.
    clear();
    return out;
}

void PaneDocument::clear() {
    runs_.clear();
    breaks_ = 0;
    bytes_ = 0;
    inputLength = 0;
}

std::string PaneDocument::text() const {
    std::string out;
    for (const auto& run : runs_) out.append(run.text);
    return out;
}

std::string PaneDocument::lastLine() const {
    std::string tail;
    // Each run without a break is put before the tail: runs "a\nb" and "c" give "bc".
    for (auto it = runs_.rbegin(); it != runs_.rend(); ++it) {
        const auto nl = it->text.rfind('\n');
        if (nl != std::string::npos) return it->text.substr(nl + 1) + tail;
        tail.insert(0, it->text);
    }
    return tail;
}

bool PaneDocument::endsWithLineBreak() const {
    return !runs_.empty() && !runs_.back().text.empty() && runs_.back().text.back() == '\n';
}

// Drops whole lines from the front until at most maxLines_ remain.
void PaneDocument::trim() {
    // The text after the last break counts as a line, hence >=: with maxLines_ 3, "a\nb\nc\n"
    // loses "a\n" and keeps two breaks. A front run without a break lies wholly in the line being
    // dropped, so it goes entire.
    while (breaks_ >= maxLines_ && !runs_.empty()) {
        auto& first = runs_.front();
        auto nl = first.text.find('\n');
        if (nl == std::string::npos) {
            bytes_ -= first.text.size();
            runs_.pop_front();
            continue;
        }
        first.text.erase(0, nl + 1);
        bytes_ -= nl + 1;
        --breaks_;
        if (first.text.empty()) runs_.pop_front();
    }
}

// Past maxBytes_ the text shrinks to half, from the front, never into the
// operator's input; the kept text starts a line where one begins close by.
void PaneDocument::trimBytes() {
    if (bytes_ <= maxBytes_) return;
    // With a limit of 100, 120 bytes held and 10 of input, 70 go; with 80 of input, only 40. Going
    // down to half leaves room for further appends before the next cut.
    std::size_t excess = std::min(bytes_ - maxBytes_ / 2, bytes_ - std::min(inputLength, bytes_));
    while (!runs_.empty() && runs_.front().text.size() <= excess) {
        excess -= runs_.front().text.size();
        bytes_ -= runs_.front().text.size();
        breaks_ -= CountBreaks(runs_.front().text);
        runs_.pop_front();
    }
    if (excess == 0 || runs_.empty()) return;
    std::string& first = runs_.front().text;
    const std::size_t lineStart = first.find('\n', excess);
    // Counted after the whole runs went, so it is an offset from the start of first, like
    // lineStart. A break before it can be cut after without reaching the input.
    const std::size_t beforeInput = bytes_ - std::min(inputLength, bytes_);
    // Without a line start close by, between two characters: half of one
    // would show as a replacement mark.
    const std::size_t cut = lineStart != std::string::npos && lineStart - excess < 4096 && lineStart < beforeInput
                                ? lineStart + 1
                                : CharacterBoundary(first, excess);
    breaks_ -= CountBreaks(std::string_view(first).substr(0, cut));
    bytes_ -= cut;
    first.erase(0, cut);
    if (first.empty()) runs_.pop_front();
}

}  // namespace harbor
