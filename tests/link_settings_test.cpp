// MaxFrame and PacLen: read from the per-user store whatever it holds, set on
// the file set-up screen, and used by every channel's link on the air.
#include <gtest/gtest.h>

#include "ax25/link.h"
#include "platform/memory_platform.h"
#include "setup/settings_files.h"
#include "setup/store_settings.h"
#include "station/channel/links.h"
#include "station/channel/panes.h"
#include "station/screens/file_setup.h"
#include "station/screens/tnc_settings_form.h"
#include "support/test_station.h"

namespace harbor {
namespace {

// MaxFrame is accepted from 1 to 7 and PacLen from 32 to 256, with spaces around the number
// allowed. Anything else, including trailing letters, an empty string or a number too large for an
// int, gives a MaxFrame of 1 and no PacLen. No PacLen is a state of its own, not a number, because
// each channel then keeps its own size.
TEST(LinkSettingsStore, UnusableValuesGiveTheDefaults) {
    struct Case {
        const char* maxFrame;
        const char* pacLen;
        int wantMaxFrame;
        std::optional<int> wantPacLen;
    };
    const Case cases[] = {
        {nullptr, nullptr, 1, std::nullopt}, {"4", "256", 4, 256},       {" 7 ", "32", 7, 32},
        {"0", "31", 1, std::nullopt},        {"8", "257", 1, std::nullopt}, {"four", "2x", 1, std::nullopt},
        {"-3", "", 1, std::nullopt},         {"99999999999", "1e3", 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.maxFrame ? c.maxFrame : "(none)") + " / " + (c.pacLen ? c.pacLen : "(none)"));
        MemorySettingsStore store;
        // A null pointer stands for a key that was never saved, which differs from saving an empty
        // string.
        if (c.maxFrame) store.save(kStoreApp, "Link", "MaxFrame", c.maxFrame);
        if (c.pacLen) store.save(kStoreApp, "Link", "PacLen", c.pacLen);
        const LinkSettings s = LoadLinkSettings(store);
        EXPECT_EQ(s.maxFrame, c.wantMaxFrame);
        EXPECT_EQ(s.pacLen, c.wantPacLen);
    }
}

// The whole text has to be a number: "25o" gives 256 rather than 25, and a value out of range is
// replaced by 256, not moved to the nearest limit.
TEST(LinkSettingsStore, YappBlockSizeIsOneTo256Else256) {
    const std::pair<const char*, int> cases[] = {{nullptr, 256}, {"250", 250}, {" 1 ", 1}, {"256", 256},
                                                 {"0", 256},     {"257", 256}, {"25o", 256}, {"-250", 256}};
    for (const auto& [stored, want] : cases) {
        SCOPED_TRACE(stored ? stored : "(none)");
        MemorySettingsStore store;
        if (stored) store.save(kStoreApp, "Yapp", "BlockSize", stored);
        EXPECT_EQ(LoadLinkSettings(store).yappBlockSize, want);
    }
}

TEST(LinkSettingsStore, TheDefaultsKeepEachChannelsOwnFrameSize) {
    test::TestStation t;
    t.load();
    EXPECT_EQ(ChannelLink(t.st, 1).policy().maxFrame, 1);
    EXPECT_EQ(ChannelLink(t.st, 1).policy().pacLen, 200u);
    EXPECT_EQ(ChannelLink(t.st, 3).policy().pacLen, 256u);
    // Without a PacLen, applying the settings changes the window and leaves the frame sizes alone,
    // so channel 1 stays at 200. The later call with 128 overrides the size on every channel
    // checked, and fieldLen follows as well.
    ApplyLinkSettings(t.st, {4, std::nullopt});
    EXPECT_EQ(ChannelLink(t.st, 1).policy().pacLen, 200u) << "channel 1 keeps 200 unless PacLen is set";
    EXPECT_EQ(ChannelLink(t.st, 5).policy().maxFrame, 4);
    ApplyLinkSettings(t.st, {4, 128});
    EXPECT_EQ(ChannelLink(t.st, 1).policy().pacLen, 128u);
    EXPECT_EQ(ChannelLink(t.st, 2).policy().fieldLen, 128u);
}

TEST(LinkSettingsFileSetup, ReturnToTerminalKeepsAndAppliesThem) {
    test::TestStation t;
    // The store has to be filled before load, which is when the channels take their values from
    // it.
    t.mp.store.save(kStoreApp, "Link", "MaxFrame", "3");
    t.load();
    EXPECT_EQ(ChannelLink(t.st, 2).policy().maxFrame, 3) << "read at start";
    FileSetup s(t.st);
    EXPECT_EQ(s.link().maxFrame, 3);
    EXPECT_FALSE(s.link().pacLen.has_value());
    s.setLink({4, 256});
    // Leaving the screen both saves the values and applies them to the running links, so the store
    // and the policies are checked separately. A newly built FileSetup then has to show the saved
    // 256.
    s.returnToTerminal(s.sizeChoice(), false);
    EXPECT_EQ(t.mp.store.get(kStoreApp, "Link", "MaxFrame", ""), "4");
    EXPECT_EQ(t.mp.store.get(kStoreApp, "Link", "PacLen", ""), "256");
    EXPECT_EQ(ChannelLink(t.st, 1).policy().maxFrame, 4);
    EXPECT_EQ(ChannelLink(t.st, 1).policy().pacLen, 256u);
    EXPECT_EQ(FileSetup(t.st).link().pacLen, 256);
}

// Both screens open at once: closing one keeps what the other set, unless
// the operator changed the value in it too.
TEST(LinkSettingsTwoScreens, EachKeepsWhatTheOtherSet) {
    test::TestStation t;
    t.load();
    FileSetup screen(t.st);
    // This snapshot is the baseline for ApplyTncSettingsForm: a field equal to it counts as
    // untouched, and only a field that differs is written. It has to be read before the other
    // screen changes anything.
    const TncSettingsForm shown = ReadTncSettingsForm(t.st);

    TncSettingsForm dialog = shown;
    dialog.maxFrame = 6;
    ASSERT_TRUE(ApplyTncSettingsForm(t.st, dialog, shown).empty());
    screen.returnToTerminal(screen.sizeChoice(), false);
    EXPECT_EQ(ChannelLink(t.st, 2).policy().maxFrame, 6) << "the set-up screen left MaxFrame as shown";
    EXPECT_EQ(t.mp.store.get(kStoreApp, "Link", "MaxFrame", ""), "6");

    // The same check the other way round. The dialog's snapshot still says 6 when the set-up
    // screen stores 2, so writing back every field of the dialog would undo that change.
    FileSetup again(t.st);
    const TncSettingsForm shownAgain = ReadTncSettingsForm(t.st);
    again.setLink({2, 128});
    again.returnToTerminal(again.sizeChoice(), false);
    TncSettingsForm beaconOnly = shownAgain;
    beaconOnly.beaconText = "only the beacon changed";
    ASSERT_TRUE(ApplyTncSettingsForm(t.st, beaconOnly, shownAgain).empty());
    EXPECT_EQ(ChannelLink(t.st, 2).policy().maxFrame, 2) << "the dialog left MaxFrame as shown";
    EXPECT_EQ(ChannelLink(t.st, 2).policy().pacLen, 128u);
    EXPECT_EQ(ReadTncSettingsForm(t.st).beaconText, "only the beacon changed");
}

// Two stations with MaxFrame 4 and PacLen 256 on a lossy channel, on the
// primary connection and on a further channel: the text arrives whole.
TEST(LinkSettingsOnTheAir, AWindowOfFourCarriesTextBothWays) {
    for (int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        test::StationPair pair("N0AAA", "N0BBB", 0.10, 5, 0.2f);
        // Both stations get the settings before the connection is made, since each one's own
        // window and frame size govern what it sends.
        for (auto* s : {&pair.a, &pair.b}) ASSERT_TRUE(SetLinkSettings(s->st, {4, 256}));
        SelectPane(pair.a.st, channel);
        pair.a.type("C N0BBB");
        pair.run(30.0f);
        ASSERT_TRUE(pair.a.linkUp(channel));
        // Discards what was sent while connecting.
        pair.a.takeSent();
        pair.b.takeSent();
        std::vector<std::string> lines;
        // Every line carries its number and a shifting letter, so a lost, repeated or swapped line
        // shows up. The 60 lines hold 4070 characters, at least 16 frames of 256, so the window of
        // four has to move on many times and the sequence numbers modulo 8 wrap.
        for (int i = 0; i < 60; ++i) lines.push_back("line " + std::to_string(i) + " " + std::string(60, static_cast<char>('a' + i % 26)));
        for (const auto& line : lines) pair.a.type(line);
        pair.b.type("and back");
        pair.run(300.0f);
        // Without a single dropped frame the run would prove nothing about recovery.
        EXPECT_GT(pair.dropped, 0);
        std::string want;
        for (const auto& line : lines) want += line + "\r\n";
        // Searching for all lines as one string demands that they arrive complete, in order and
        // with nothing in between.
        EXPECT_NE(pair.b.converse().find(want), std::string::npos) << pair.b.converse();
        EXPECT_NE(pair.a.converse().find("and back"), std::string::npos);
    }
}

}  // namespace
}  // namespace harbor
