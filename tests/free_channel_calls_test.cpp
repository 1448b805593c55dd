// A caller while channel 1 is up: refused as always, or, with
// [Link] AnswerOnFreeChannels, taken on the lowest free channel 2..5. The
// mailbox answers on channel 1 only.
#include <gtest/gtest.h>

#include "ax25/ax25_codec.h"
#include "platform/memory_platform.h"
#include "platform/settings_store.h"
#include "setup/settings_files.h"
#include "setup/store_settings.h"
#include "station/channel/links.h"
#include "station/channel/panes.h"
#include "station/channel/personal_mailbox.h"
#include "station/tools/alerts.h"
#include "support/test_station.h"

namespace harbor {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

bool MonitorHas(const test::TestStation& t, const std::string& part) {
    for (const auto& line : t.monitor())
        if (Has(line, part)) return true;
    return false;
}

void AnswerOnFreeChannels(test::TestStation& t, bool on) {
    LinkSettings s = t.st.linkSettings;
    s.answerOnFreeChannels = on;
    ASSERT_TRUE(SetLinkSettings(t.st, s));
}

// g[0] is the operator, g[1] already on its channel 1.
struct BusyOperator : testing::Test {
    explicit BusyOperator(std::vector<std::string> calls = {"N0OPR", "N0AAA", "N0CCC"}) : g(calls) {}
    void SetUp() override {
        g[1].type("C N0OPR");
        g.run(10.0f);
        ASSERT_TRUE(op().linkUp(1));
    }
    test::TestStation& op() { return g[0]; }
    // Station i calls `to`; true when its link came up.
    bool calls(std::size_t i, const std::string& to = "N0OPR") {
        g[i].type("C " + to);
        g.run(10.0f);
        return g[i].linkUp(1);
    }
    test::StationGroup g;
};

TEST_F(BusyOperator, SwitchedOffTheSecondCallerHearsDmAndThePaneSaysSo) {
    ASSERT_FALSE(op().st.linkSettings.answerOnFreeChannels) << "off unless chosen";
    EXPECT_FALSE(calls(2));
    EXPECT_TRUE(Has(g[2].converse(), "*** Connection refused by N0OPR")) << g[2].converse();
    const std::string told = "*** N0CCC called and was refused: channel 1 is busy";
    EXPECT_EQ(Occurrences(test::PaneText(op(), 1), told + "\r\n"), 1u) << test::PaneText(op(), 1);
    EXPECT_TRUE(MonitorHas(op(), told));
    for (int n = 2; n <= kChannelCount; ++n) EXPECT_FALSE(op().linkUp(n)) << n;
    EXPECT_EQ(op().channelCaption(1), "N0AAA");
}

TEST_F(BusyOperator, SwitchedOnChannel2TakesTheCallerAndTextGoesBothWays) {
    AnswerOnFreeChannels(op(), true);
    ASSERT_TRUE(calls(2)) << g[2].converse();
    EXPECT_TRUE(op().linkUp(2));
    EXPECT_EQ(op().channelCaption(2), "N0CCC");
    EXPECT_EQ(op().channelCaption(1), "N0AAA") << "channel 1 keeps its station";
    EXPECT_TRUE(Has(test::PaneText(op(), 2), "*** Connected to N0CCC")) << test::PaneText(op(), 2);
    EXPECT_FALSE(Has(test::PaneText(op(), 1), "refused"));

    SelectPane(op().st, 2);
    op().type("hello from channel 2");
    g[2].type("and back from N0CCC");
    SelectPane(op().st, 1);
    op().type("still on channel 1");
    g.run(20.0f);
    EXPECT_TRUE(Has(g[2].converse(), "hello from channel 2")) << g[2].converse();
    EXPECT_FALSE(Has(g[2].converse(), "still on channel 1"));
    EXPECT_TRUE(Has(test::PaneText(op(), 2), "and back from N0CCC")) << test::PaneText(op(), 2);
    EXPECT_FALSE(Has(test::PaneText(op(), 1), "and back from N0CCC"));
    EXPECT_TRUE(Has(g[1].converse(), "still on channel 1"));
    EXPECT_FALSE(Has(g[1].converse(), "hello from channel 2"));
}

// The caller taken on channel 2 calls the operator as one on channel 1 would:
// its button shows the call and the alert names the channel.
TEST_F(BusyOperator, SwitchedOnTheCallerOnChannel2IsAnAlert) {
    AnswerOnFreeChannels(op(), true);
    std::vector<Alert> heard;
    op().st.alerts.onAlert = [&](const Alert& a) { heard.push_back(a); };
    ASSERT_TRUE(calls(2)) << g[2].converse();
    EXPECT_EQ(op().channelCaption(2), "N0CCC");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].trigger, AlertTrigger::IncomingConnect);
    EXPECT_EQ(heard[0].channel, 2);
    EXPECT_EQ(heard[0].call, "N0CCC");
    EXPECT_EQ(heard[0].text, "N0CCC connected on channel 2");
}

// With channel 1 free, a caller still takes channel 1.
TEST(FreeChannelCalls, AFreeChannel1StillTakesTheCall) {
    test::StationGroup g({"N0OPR", "N0AAA"});
    AnswerOnFreeChannels(g[0], true);
    g[1].type("C N0OPR");
    g.run(10.0f);
    EXPECT_TRUE(g[0].linkUp(1));
    EXPECT_FALSE(g[0].linkUp(2));
}

struct AllChannels : BusyOperator {
    AllChannels() : BusyOperator({"N0OPR", "N0AAA", "N0BBB", "N0CCC", "N0DDD", "N0EEE", "N0FFF"}) {}
};

// Each caller takes the lowest free channel; with all five up the next hears
// DM and pane 1 says channel 1 is busy, as without the switch.
TEST_F(AllChannels, EachCallerTakesTheLowestFreeChannelAndTheSixthIsRefused) {
    AnswerOnFreeChannels(op(), true);
    // The operator's own link on channel 3 is in the way of the second caller.
    SelectPane(op().st, 3);
    op().type("C N0BBB");
    SelectPane(op().st, 1);
    g.run(10.0f);
    ASSERT_TRUE(op().linkUp(3));
    for (std::size_t i = 3; i <= 5; ++i) ASSERT_TRUE(calls(i)) << i;
    EXPECT_EQ(op().channelCaption(2), "N0CCC");
    EXPECT_EQ(op().channelCaption(3), "N0BBB");
    EXPECT_EQ(op().channelCaption(4), "N0DDD");
    EXPECT_EQ(op().channelCaption(5), "N0EEE");

    EXPECT_FALSE(calls(6));
    EXPECT_TRUE(Has(g[6].converse(), "*** Connection refused by N0OPR")) << g[6].converse();
    EXPECT_EQ(Occurrences(test::PaneText(op(), 1), "*** N0FFF called and was refused: channel 1 is busy\r\n"), 1u);
    EXPECT_TRUE(MonitorHas(op(), "*** N0FFF called and was refused"));
    for (int n = 1; n <= kChannelCount; ++n) EXPECT_TRUE(op().linkUp(n)) << n;
}

// The mailbox is channel 1's: its caller while channel 1 is busy is refused
// even with free channels; while a mailbox caller holds channel 1, a call to
// the operator takes channel 2.
TEST(FreeChannelCalls, TheMailboxAnswersOnChannel1Only) {
    test::StationGroup g({"N0OPR", "N0AAA", "N0CCC"});
    auto& op = g[0];
    ASSERT_TRUE(SetMailboxEnabled(op.st, true));
    AnswerOnFreeChannels(op, true);
    g[1].type("C N0OPR-3");
    g.run(10.0f);
    ASSERT_TRUE(op.linkUp(1));
    EXPECT_EQ(op.status(), "Personal Mailbox: N0AAA");

    g[2].type("C N0OPR-3");
    g.run(10.0f);
    EXPECT_FALSE(g[2].linkUp(1));
    EXPECT_TRUE(Has(g[2].converse(), "*** Connection refused by N0OPR-3")) << g[2].converse();
    EXPECT_TRUE(Has(test::PaneText(op, 1), "*** N0CCC called and was refused: channel 1 is busy"));
    for (int n = 2; n <= kChannelCount; ++n) EXPECT_FALSE(op.linkUp(n)) << n;

    g[2].type("C N0OPR");
    g.run(10.0f);
    ASSERT_TRUE(g[2].linkUp(1)) << g[2].converse();
    EXPECT_EQ(op.channelCaption(2), "N0CCC");
    g[2].type("to the operator");
    g.run(10.0f);
    EXPECT_TRUE(Has(test::PaneText(op, 2), "to the operator"));
    EXPECT_FALSE(Has(g[2].converse(), "PERSONAL MAILBOX")) << "channel 2 is no mailbox";
}

TEST(FreeChannelCalls, TheSwitchIsKeptAsYesOrNo) {
    const std::pair<const char*, bool> stored[] = {
        {nullptr, false}, {"Yes", true}, {" yes ", true}, {"YES", true}, {"No", false}, {"1", false}, {"", false}};
    for (const auto& [text, want] : stored) {
        SCOPED_TRACE(text ? text : "(none)");
        MemorySettingsStore store;
        if (text) store.save(kStoreApp, "Link", "AnswerOnFreeChannels", text);
        EXPECT_EQ(LoadLinkSettings(store).answerOnFreeChannels, want);
    }
    for (bool on : {true, false}) {
        MemorySettingsStore store;
        LinkSettings s;
        s.answerOnFreeChannels = on;
        ASSERT_TRUE(SaveLinkSettings(store, s));
        EXPECT_EQ(store.get(kStoreApp, "Link", "AnswerOnFreeChannels", ""), on ? "Yes" : "No");
        EXPECT_EQ(LoadLinkSettings(store).answerOnFreeChannels, on);
    }
}

// Read at start: a store that says Yes answers the second caller with UA.
TEST(FreeChannelCalls, TheStoredSwitchAppliesAtStart) {
    test::TestStation t;
    t.mp.store.save(kStoreApp, "Link", "AnswerOnFreeChannels", "Yes");
    t.load();
    t.openTcp("N0OPR");
    t.receive(test::UFrame("N0OPR", "N0AAA", 0x3F, true));
    t.receive(test::UFrame("N0OPR", "W2FAR-8", 0x3F, true));
    const auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Ax25DecodeCall(sent[1], 0), "W2FAR-8");
    EXPECT_EQ(sent[1][14], 0x73) << "UA, F = 1";
    EXPECT_EQ(t.channelCaption(2), "W2FAR-8");
}

}  // namespace
}  // namespace harbor
