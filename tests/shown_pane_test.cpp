// The station's copy of the shown pane is bounded: past its limit the oldest
// half goes, even when one station's unbroken text is a single run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

}  // namespace
}  // namespace harbor
