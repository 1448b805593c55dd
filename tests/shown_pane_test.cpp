// The station's copy of the shown pane is bounded: past its limit the oldest
// half goes, even when one station's unbroken text is a single run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/utf8.h"
#include "platform/memory_converse_box.h"
#include "station/console/shown_pane.h"

namespace harbor {
namespace {

TEST(ShownPaneBound, OneLongRunKeepsItsNewestHalfFromALineStartAndTheTypedLine) {
    MemoryConverseBox view;
    ShownPane pane(view);
    pane.replaceInput("half typed");
    std::string text;
    char line[32];
    for (int i = 0; text.size() < 17u * 1024 * 1024; ++i) {
        std::snprintf(line, sizeof line, "line %08d ", i);
        text += line + std::string(100 - 14 - 2, 'x') + "\r\n";
    }
    pane.insertAboveInput(text, {0x800000, 12.0f, true});

    const std::string kept = pane.text();
    EXPECT_GT(kept.size(), 7u * 1024 * 1024) << "the newest half stays";
    EXPECT_LT(kept.size(), 9u * 1024 * 1024);
    EXPECT_EQ(kept.rfind("line ", 0), 0u) << "it starts a line: " << kept.substr(0, 20);
    EXPECT_TRUE(kept.ends_with(text.substr(text.size() - 200) + "half typed"));
    EXPECT_EQ(pane.input(), "half typed");
}

// Text that never breaks a line is cut between characters: what is kept is
// what a pane switch hands the box and Save As writes.
TEST(ShownPaneBound, UnbrokenTextIsCutBetweenCharacters) {
    for (const std::string ch : {"\xC3\xA9", "\xE2\x98\xBA", "\xF0\x9F\x98\x80"}) {
        for (std::size_t excess = 1; excess < 5; ++excess) {
            MemoryConverseBox box;
            std::string text = "x";
            for (int i = 0; i < 20; ++i) text += ch;
            box.insertText(text);
            box.dropOldest(excess);
            EXPECT_TRUE(IsValidUtf8(box.text())) << excess << ": " << box.text();
            EXPECT_EQ(box.size(), box.text().size());
        }
    }
}

}  // namespace
}  // namespace harbor
