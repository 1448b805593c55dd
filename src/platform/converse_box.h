#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/colour.h"

namespace harbor {

struct TextAttributes {
    OleColor colour = 0;
    float size = 12.0f;
    bool bold = false;
    bool operator==(const TextAttributes&) const = default;
};

struct TextRun {
    std::string text;
    TextAttributes attributes;
};

// The converse pane: a rich text box whose plain text uses CR LF line breaks.
// Its text is UTF-8, and every count and position in it is in bytes.
// Its caret and selection are the station's: where it writes next, and
// selectAll. A window keeps the operator's caret, selection and view apart
// from them. Selection attributes set while nothing is selected are the
// typing attributes: they apply to the next text inserted, and to what the
// operator types, pastes or recalls.
class ConverseBox {
public:
    virtual ~ConverseBox() = default;

    virtual std::string text() const = 0;
    // The text after the last CR LF (all of it when there is none): the line
    // the operator is typing.
    virtual std::string lastLine() const = 0;
    virtual bool empty() const = 0;
    virtual bool endsWithLineBreak() const = 0;
    virtual void setText(std::string_view text) = 0;

    // The text with its colours, sizes and bold; setRuns replaces all of it.
    virtual std::vector<TextRun> runs() const = 0;
    virtual void setRuns(const std::vector<TextRun>& runs) = 0;

    virtual void moveCaretToEnd() = 0;
    virtual void selectAll() = 0;
    virtual void setSelColor(OleColor colour) = 0;
    virtual void setSelFontSize(float points) = 0;
    virtual void setSelBold(bool bold) = 0;
    // Replaces the selection (or inserts at the caret) in the selection
    // attributes; the caret ends after it.
    virtual void insertText(std::string_view text) = 0;

    // The operator's input: what was typed (or pasted) at the end since the
    // input was last marked, CR LF line breaks. Output that arrives while
    // input is pending goes above it, so the unfinished line stays whole and
    // last, with the caret where it was.
    virtual std::string input() const = 0;
    // Everything in the box now is above the input, but for its last
    // `keepLast` bytes (CR LF counted as two), which stay input.
    virtual void markInputStart(std::size_t keepLast = 0) = 0;
    // True when the text above the input is empty or ends with a line break.
    virtual bool inputStartsLine() const = 0;
    virtual void insertAboveInput(std::string_view text, const TextAttributes& attributes) = 0;
    // Replaces the input (a line recalled from the history), in the typing attributes.
    virtual void replaceInput(std::string_view text) = 0;

    virtual void setBackColor(OleColor colour) = 0;
    virtual void setBaseFont(float points, bool bold) = 0;
    // Every run's font family, shown and to come; empty: the box's own.
    virtual void setFontFamily(std::string_view family) = 0;
    virtual void redraw() = 0;
};

// Key codes the terminal reacts to.
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyC = 67;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyDown = 40;
inline constexpr int kShiftCtrl = 2;

}  // namespace harbor
