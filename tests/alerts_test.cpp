/*
 * Drives a test station with AX.25 frames and checks which alerts it hands to its front end.
 * Listening records the alerts from a station with an open link, and small functions bring about
 * one event each. A table crosses those events with stored switch settings, and a second one feeds
 * received text to the search for the station's own call. The remaining tests cover the shown
 * pane, a stored value that is no switch, and saving the settings. Settings stored after a station
 * has loaded count only once they are loaded again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "setup/alert_settings.h"
#include "setup/settings_files.h"
#include "station/channel/links.h"
#include "station/channel/panes.h"
#include "station/tools/alerts.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::IFrame;
using test::UFrame;

// Control bytes with the poll/final bit, 0x10, already set: SABM is 0x2F, UA 0x63 and DISC 0x43
// without it.
constexpr std::uint8_t kSabm = 0x3F;
constexpr std::uint8_t kUa = 0x73;
constexpr std::uint8_t kDisc = 0x53;

// A station that keeps every alert its front end would hear.
struct Listening {
    Listening() {
        t.load();
        // The handler holds a pointer to this object, so a Listening must stay where it was built;
        // a copy would still report to the first one.
        t.st.alerts.onAlert = [this](const Alert& a) { heard.push_back(a); };
        t.openTcp("N0CALL");
        t.takeSent();
    }
    // Picks out one trigger, since an event may raise others on the way: a refused caller needs a
    // first caller, whose connect is an alert too.
    std::vector<Alert> of(AlertTrigger trigger) const {
        std::vector<Alert> out;
        for (const auto& a : heard)
            if (a.trigger == trigger) out.push_back(a);
        return out;
    }
    // Channel 2 up with PEER2, called by us; pane 1 stays shown.
    void channel2Up() {
        ConnectChannel(t.st, 2, "PEER2");
        t.takeSent();
        t.receive(UFrame("N0CALL", "PEER2", kUa, false));
        t.takeSent();
        // A failed ASSERT in a helper returns from the helper only; the calling test goes on.
        ASSERT_TRUE(t.linkUp(2));
    }
    test::TestStation t;
    std::vector<Alert> heard;
};

void CallerConnects(Listening& l) { l.t.receive(UFrame("N0CALL", "PEER", kSabm, true)); }

void SecondCallerRefused(Listening& l) {
    CallerConnects(l);
    // PEER already holds channel 1, so this second call finds it busy. The alert carries the
    // caller's SSID.
    l.t.receive(UFrame("N0CALL", "W2FAR-8", kSabm, true));
}

void OwnCallOnHiddenPane(Listening& l) {
    l.channel2Up();
    // The call is in lower case and with another SSID, and still counts as ours. It arrives on
    // channel 2 while pane 1 is shown.
    l.t.receive(IFrame("N0CALL", "PEER2", 0, 0, "QRZ? n0call-7 de PEER2\r"));
}

void LinkFails(Listening& l) {
    CallerConnects(l);
    // The link needs something unacknowledged to fail on. The 900 s are ample for the retries to
    // run out.
    SendChannelText(l.t.st, 1, "anyone there?\r");
    // PEER is gone: every resend and poll goes unanswered.
    l.t.run(900.0f);
}

struct TriggerCase {
    const char* name;
    AlertTrigger trigger;
    std::function<void(Listening&)> happen;
    int channel;
    std::string call;
    std::string text;
};

void PrintTo(const TriggerCase& c, std::ostream* os) { *os << c.name; }

const TriggerCase kTriggers[] = {
    {"IncomingConnect", AlertTrigger::IncomingConnect, CallerConnects, 1, "PEER", "PEER connected on channel 1"},
    {"CallerRefused", AlertTrigger::CallerRefused, SecondCallerRefused, 1, "W2FAR-8",
     "W2FAR-8 called and was refused: channel 1 is busy"},
    {"OwnCall", AlertTrigger::OwnCall, OwnCallOnHiddenPane, 2, "PEER2", "PEER2 mentioned N0CALL on channel 2"},
    {"LinkFailure", AlertTrigger::LinkFailure, LinkFails, 1, "PEER",
     "Link failure - no acknowledgement from PEER on channel 1"},
};

// What the store says, and the alerts that come of it.
struct SwitchCase {
    const char* name;
    // The key "*" stands for the switch of the trigger under test, which the test fills in, so one
    // row serves all four triggers.
    std::vector<std::pair<std::string, std::string>> stored;  // [Alerts] key, value
    bool raised;
    // Not looked at when raised is false, as the test returns before it.
    std::array<bool, kAlertKinds> kinds;  // Attention, Sound, Notify
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

const SwitchCase kSwitches[] = {
    {"Defaults", {}, true, {true, false, true}},
    {"TriggerOff", {{"*", "No"}}, false, {}},
    {"TriggerOnSoundOnly", {{"*", "yes"}, {"Attention", "No"}, {"Sound", "Yes"}, {"Notify", "no"}}, true,
     {false, true, false}},
    {"AllKindsOffStillRaised", {{"Attention", "No"}, {"Notify", "No"}}, true, {false, false, false}},
};

// Four triggers by four switch settings make 16 cases, each with a station of its own.
class AlertTable : public testing::TestWithParam<std::tuple<TriggerCase, SwitchCase>> {};

TEST_P(AlertTable, EachTriggerRaisesOneAlertAsSwitched) {
    const auto& [trigger, switches] = GetParam();
    auto l = std::make_unique<Listening>();
    for (const auto& [key, value] : switches.stored)
        l->t.mp.store.save(kStoreApp, "Alerts", key == "*" ? AlertTriggerKey(trigger.trigger) : key, value);
    // The constructor of Listening has already loaded the station, so the values just stored are
    // read in here, before the event happens.
    LoadAlertSetup(l->t.st);
    trigger.happen(*l);
    const auto alerts = l->of(trigger.trigger);
    if (!switches.raised) {
        EXPECT_TRUE(alerts.empty());
        return;
    }
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].channel, trigger.channel);
    EXPECT_EQ(alerts[0].call, trigger.call);
    EXPECT_EQ(alerts[0].text, trigger.text);
    EXPECT_EQ(alerts[0].kinds, switches.kinds);
}

INSTANTIATE_TEST_SUITE_P(TriggersBySwitches, AlertTable, testing::Combine(testing::ValuesIn(kTriggers), testing::ValuesIn(kSwitches)),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ; joined, they read like OwnCall_TriggerOff.
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST(Alerts, NoneForWhatTheOperatorDidOrSees) {
    Listening l;
    // Our own connect and the far station's DISC.
    l.channel2Up();
    l.t.receive(UFrame("N0CALL", "PEER2", kDisc, true));
    // The call on the shown pane.
    CallerConnects(l);
    l.heard.clear();
    // PEER is on channel 1, whose pane is the shown one, so this mention raises nothing.
    l.t.receive(IFrame("N0CALL", "PEER", 0, 0, "hello N0CALL\r"));
    EXPECT_TRUE(l.heard.empty()) << l.heard.front().text;
}

struct TextCase {
    const char* name;
    std::vector<std::string> frames;
    std::size_t alerts;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class OwnCallText : public testing::TestWithParam<TextCase> {};

TEST_P(OwnCallText, TheBaseCallAsAWord) {
    Listening l;
    l.channel2Up();
    int ns = 0;
    for (const auto& info : GetParam().frames) l.t.receive(IFrame("N0CALL", "PEER2", ns++, 0, info));
    EXPECT_EQ(l.of(AlertTrigger::OwnCall).size(), GetParam().alerts);
    EXPECT_NE(test::PaneText(l.t, 2).find("PEER2"), std::string::npos) << "the pane keeps the text";
}

// A call cut as "N0C" and "ALL" is found once the pieces are joined, and a line that goes on after
// its mention does not count again. Two lines with a mention each give two alerts.
INSTANTIATE_TEST_SUITE_P(
    Texts, OwnCallText,
    testing::Values(TextCase{"Plain", {"N0CALL de PEER2\r"}, 1}, TextCase{"LowerCaseWithSsid", {"hi n0call-3!\r"}, 1},
                    TextCase{"AfterPunctuation", {"(N0CALL)\r"}, 1}, TextCase{"InsideAWord", {"XN0CALL N0CALLS\r"}, 0},
                    TextCase{"OnlyAnotherCall", {"PEER2 de PEER2\r"}, 0},
                    TextCase{"CutBetweenFrames", {"call N0C", "ALL now\r"}, 1},
                    TextCase{"EachMentionOfItsOwn", {"N0CALL?\r", "N0CALL!\r"}, 2},
                    TextCase{"AFrameAfterTheMentionIsQuiet", {"N0CALL ", "and more\r"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Alerts, AStoredValueThatIsNoSwitchIsSaidOnceAndTheDefaultKept) {
    test::TestStation t;
    t.mp.store.save(kStoreApp, "Alerts", "Sound", "loud");
    t.mp.store.save(kStoreApp, "Alerts", "LinkFailure", "No");
    t.load();
    const std::string said = "*** The stored alert switch Sound \"loud\" is not Yes or No - No is used";
    EXPECT_NE(t.converse().find(said), std::string::npos) << t.converse();
    // The first and the last place found are the same, so the notice stands there once.
    EXPECT_EQ(t.converse().find(said), t.converse().rfind(said));
    EXPECT_FALSE(t.st.alerts.settings.on(AlertKind::Sound));
    // The bad value for Sound does not spoil its neighbour: the switch stored as No is still
    // taken.
    EXPECT_FALSE(t.st.alerts.settings.on(AlertTrigger::LinkFailure));
}

TEST(Alerts, SwitchesSetAreKeptForTheNextStart) {
    test::TestStation t;
    t.load();
    AlertSettings s;
    s.set(AlertTrigger::OwnCall, false);
    s.set(AlertKind::Sound, true);
    EXPECT_TRUE(SetAlertSettings(t.st, s));
    // Read from the store and not from the station's memory, so this shows what the next start
    // would find.
    const AlertSettings again = LoadAlertSettings(t.mp.store);
    EXPECT_EQ(again.triggers, s.triggers);
    EXPECT_EQ(again.kinds, s.kinds);
    EXPECT_TRUE(again.problems.empty());
}

}  // namespace
}  // namespace harbor
