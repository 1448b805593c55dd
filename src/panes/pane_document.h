// The text of one converse pane with its colours, sizes and bold, as runs.
// Bounded: only the newest lines are kept, and at most kMaxBytes of text,
// however long a station's lines are (or one that never ends).
#pragma once

#include <cstddef>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/converse_box.h"

namespace harbor {

class PaneDocument {
public:
    static constexpr std::size_t kMaxLines = 100000;
    // Far more than 100,000 lines of ordinary text; past it the oldest half goes.
    static constexpr std::size_t kMaxBytes = 16 * 1024 * 1024;

    explicit PaneDocument(std::size_t maxLines = kMaxLines, std::size_t maxBytes = kMaxBytes)
        : maxLines_(maxLines), maxBytes_(maxBytes) {}

    void append(std::string_view text, const TextAttributes& attributes);
    // Output for a pane whose operator has an unfinished line: on lines of
    // its own above that line.
    void insertAboveInput(std::string_view text, const TextAttributes& attributes);
    void assign(const std::vector<TextRun>& runs);
    // assign without a copy; take hands the runs over and leaves the document empty.
    void adopt(std::vector<TextRun>&& runs);
    std::vector<TextRun> take();
    void clear();
    std::vector<TextRun> runs() const { return {runs_.begin(), runs_.end()}; }
    std::string text() const;
    bool empty() const { return runs_.empty(); }
    bool endsWithLineBreak() const;
    // The text after the last line break.
    std::string lastLine() const;
    // Characters at the end that are the operator's unsent input.
    std::size_t inputLength = 0;
    std::size_t lineBreaks() const { return breaks_; }
    std::size_t size() const { return bytes_; }

private:
    void trim();
    void trimBytes();

    std::deque<TextRun> runs_;
    std::size_t breaks_ = 0;   // line breaks held
    std::size_t bytes_ = 0;    // text held
    std::size_t maxLines_;
    std::size_t maxBytes_;
};

}  // namespace harbor
