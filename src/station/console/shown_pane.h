// The shown pane as the station keeps it. Every write goes to the station's
// own copy and to the front end's box; every read comes from the copy, never
// from a widget. What the operator types in the box comes back as typed().
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/converse_box.h"
#include "platform/memory_converse_box.h"

namespace harbor {

class ShownPane : public ConverseBox {
public:
    explicit ShownPane(ConverseBox& view) : view_(view) {}

    // The operator's input as the front end's box now holds it.
    void typed(std::string_view input) { model_.replaceInput(input); }

    std::string text() const override { return model_.text(); }
    std::string lastLine() const override { return model_.lastLine(); }
    bool empty() const override { return model_.empty(); }
    bool endsWithLineBreak() const override { return model_.endsWithLineBreak(); }
    std::vector<TextRun> runs() const override { return model_.runs(); }
    std::string input() const override { return model_.input(); }
    bool inputStartsLine() const override { return model_.inputStartsLine(); }

    void setText(std::string_view text) override;
    void setRuns(const std::vector<TextRun>& runs) override;
    // For a pane switch: the runs go without a copy, to the pane's document
    // and back; the box gets its own copy of what it shows.
    std::vector<TextRun> takeRuns() { return model_.takeRuns(); }
    void adoptRuns(std::vector<TextRun>&& runs);
    void moveCaretToEnd() override;
    void selectAll() override;
    void setSelColor(OleColor colour) override;
    void setSelFontSize(float points) override;
    void setSelBold(bool bold) override;
    void insertText(std::string_view text) override;
    void markInputStart(std::size_t keepLast = 0) override;
    void insertAboveInput(std::string_view text, const TextAttributes& attributes) override;
    void replaceInput(std::string_view text) override;
    void setBackColor(OleColor colour) override;
    void setBaseFont(float points, bool bold) override;
    void setFontFamily(std::string_view family) override { view_.setFontFamily(family); }
    void redraw() override { view_.redraw(); }

private:
    // A pane open for weeks keeps its newest text only, as the box does.
    void bound();

    MemoryConverseBox model_;
    ConverseBox& view_;
};

}  // namespace harbor
