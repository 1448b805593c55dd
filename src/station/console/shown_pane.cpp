#include "station/console/shown_pane.h"

#include "panes/pane_document.h"

namespace harbor {

namespace {

// The bound of a hidden pane too: past it the oldest half goes, whole runs at a time.
constexpr std::size_t kMaxShownBytes = PaneDocument::kMaxBytes;

}  // namespace

void ShownPane::setText(std::string_view text) {
    model_.setText(text);
    view_.setText(text);
}

void ShownPane::setRuns(const std::vector<TextRun>& runs) {
    model_.setRuns(runs);
    view_.setRuns(runs);
}

void ShownPane::adoptRuns(std::vector<TextRun>&& runs) {
    view_.setRuns(runs);
    model_.adoptRuns(std::move(runs));
}

void ShownPane::moveCaretToEnd() {
    model_.moveCaretToEnd();
    view_.moveCaretToEnd();
}

void ShownPane::selectAll() {
    model_.selectAll();
    view_.selectAll();
}

void ShownPane::setSelColor(OleColor colour) {
    model_.setSelColor(colour);
    view_.setSelColor(colour);
}

void ShownPane::setSelFontSize(float points) {
    model_.setSelFontSize(points);
    view_.setSelFontSize(points);
}

void ShownPane::setSelBold(bool bold) {
    model_.setSelBold(bold);
    view_.setSelBold(bold);
}

void ShownPane::insertText(std::string_view text) {
    model_.insertText(text);
    view_.insertText(text);
    bound();
}

void ShownPane::markInputStart(std::size_t keepLast) {
    model_.markInputStart(keepLast);
    view_.markInputStart(keepLast);
}

void ShownPane::insertAboveInput(std::string_view text, const TextAttributes& attributes) {
    model_.insertAboveInput(text, attributes);
    view_.insertAboveInput(text, attributes);
    bound();
}

void ShownPane::replaceInput(std::string_view text) {
    model_.replaceInput(text);
    view_.replaceInput(text);
}

void ShownPane::setBackColor(OleColor colour) {
    model_.setBackColor(colour);
    view_.setBackColor(colour);
}

void ShownPane::setBaseFont(float points, bool bold) {
    model_.setBaseFont(points, bold);
    view_.setBaseFont(points, bold);
}

void ShownPane::bound() {
    if (model_.size() <= kMaxShownBytes) return;
    // Half goes, from the front, never the typed line; one station's
    // unbroken text is a single run, so the cut may fall inside one.
    // Only the station's copy: the box keeps its own bound.
    model_.dropOldest(std::min(model_.size() - kMaxShownBytes / 2, model_.size() - model_.inputSize()));
}

}  // namespace harbor
