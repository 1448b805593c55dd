// The panes' font family: kept beside the size in the per-user store,
// chosen on the file set-up screen, and given to the converse box and the
// monitor at start and on "Return to Terminal".
#include <gtest/gtest.h>

#include "platform/memory_platform.h"
#include "setup/settings_files.h"
#include "setup/store_settings.h"
#include "station/screens/file_setup.h"
#include "support/test_station.h"

namespace harbor {
namespace {

// The null row saves nothing at all, while the next two store an empty and a blank value. All
// three load as no family, and spaces around a real name are trimmed.
TEST(PaneFontStore, AStoredFamilyComesBackAndNoneIsTheWindowsOwn) {
    const std::pair<const char*, std::string> stored[] = {
        {nullptr, ""}, {"", ""}, {"   ", ""}, {"Monospace", "Monospace"}, {" DejaVu Sans Mono ", "DejaVu Sans Mono"}};
    for (const auto& [text, want] : stored) {
        SCOPED_TRACE(text ? text : "(none)");
        MemorySettingsStore store;
        if (text) store.save(kStoreApp, "TerminalColors", "FontFamily", text);
        const DisplaySettings d = LoadDisplaySettings(store);
        EXPECT_EQ(d.ConverseFontFamily, want);
        // No size is stored in these rows, so the default of 12 must come back whatever the family
        // is.
        EXPECT_EQ(d.ConverseFontSize, 12.0f) << "the size is its own value";
    }
    for (const std::string family : {"Liberation Mono", ""}) {
        MemorySettingsStore store;
        DisplaySettings d;
        d.ConverseFontFamily = family;
        d.ConverseFontSize = 10.0f;
        ASSERT_TRUE(SaveDisplaySettings(store, d));
        // The fallback "(none)" tells a value stored as empty from one never written. Saving no
        // family must write the empty value, or an older name would stay in the store.
        EXPECT_EQ(store.get(kStoreApp, "TerminalColors", "FontFamily", "(none)"), family);
        EXPECT_EQ(LoadDisplaySettings(store).ConverseFontFamily, family);
        EXPECT_EQ(LoadDisplaySettings(store).ConverseFontSize, 10.0f);
    }
}

TEST(PaneFont, TheStoredFamilyIsTheConverseBoxsAndTheMonitorsFromTheStart) {
    test::TestStation t;
    // Stored before load, since that is when the station reads its settings and gives the font to
    // both boxes.
    t.mp.store.save(kStoreApp, "TerminalColors", "FontFamily", "Monospace");
    t.load();
    EXPECT_EQ(t.mp.converse.fontFamily(), "Monospace");
    EXPECT_EQ(t.mp.monitor.fontFamily(), "Monospace");

    test::TestStation plain;
    plain.load();
    EXPECT_EQ(plain.mp.converse.fontFamily(), "");
    EXPECT_EQ(plain.mp.monitor.fontFamily(), "");
    // The attributes belong to runs of text, so something has to be typed before the size and bold
    // can be read. With no family stored they keep their defaults.
    plain.typeOnly("x");
    EXPECT_EQ(plain.mp.converse.runs().back().attributes.size, 12.0f);
    EXPECT_TRUE(plain.mp.converse.runs().back().attributes.bold);
}

TEST(PaneFont, ReturnToTerminalKeepsAndAppliesTheChosenFamily) {
    test::TestStation t;
    t.mp.store.save(kStoreApp, "TerminalColors", "FontFamily", "Monospace");
    t.load();
    {
        // The screen opens with the stored family already chosen. Its scope ends before the
        // checks, so they see what remains once it is gone.
        FileSetup s(t.st);
        EXPECT_EQ(s.fontFamily(), "Monospace");
        s.setFontFamily("Liberation Mono");
        // The size choice is handed back as it stands, leaving the family as the only thing
        // changed.
        s.returnToTerminal(s.sizeChoice(), false);
    }
    EXPECT_EQ(t.mp.store.get(kStoreApp, "TerminalColors", "FontFamily", ""), "Liberation Mono");
    EXPECT_EQ(t.mp.converse.fontFamily(), "Liberation Mono");
    EXPECT_EQ(t.mp.monitor.fontFamily(), "Liberation Mono");
    {
        // Back to the window's own.
        FileSetup s(t.st);
        // An empty family is a real choice and must replace "Liberation Mono" in the store and in
        // both boxes, not be taken as no change.
        s.setFontFamily("");
        s.returnToTerminal(s.sizeChoice(), false);
    }
    EXPECT_EQ(t.mp.store.get(kStoreApp, "TerminalColors", "FontFamily", "(none)"), "");
    EXPECT_EQ(t.mp.converse.fontFamily(), "");
    EXPECT_EQ(t.mp.monitor.fontFamily(), "");
}

}  // namespace
}  // namespace harbor
