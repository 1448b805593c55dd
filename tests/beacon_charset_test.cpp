// The beacon's own text on the air in the send charset: its length counted
// in the bytes sent, a character the charset cannot hold said once and the
// beacon not sent with a wrong byte.
#include <gtest/gtest.h>

#include "station/console/console_output.h"
#include "station/console/entries.h"
#include "station/tools/beacon.h"
#include "setup/operator_settings.h"
#include "setup/settings_files.h"
#include "support/test_station.h"
#include "support/text_checks.h"

namespace harbor {
namespace {

using test::Has;

// Counts copies, not bytes: 200 of "é" are 400 bytes of UTF-8.
std::string Repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out.append(s);
    return out;
}

// A station whose beacon is already switched on when load() returns. The clock moves only in
// beacons(), so each test decides how many beacons fall due.
class BeaconCharset : public testing::Test {
protected:
    // The order matters: the store is filled before the station reads it, atLoad is taken before
    // opening the port can add lines, and the frames sent on opening are dropped. The interval is
    // set before the click, because the click refuses an unusable one.
    void load(const std::string& text, SendCharset send) {
        t.mp.store.save(kStoreApp, "Text", "Send", SendCharsetName(send));
        t.mp.store.save(kStoreApp, "Beacon", "Text", text);
        t.load();
        atLoad = t.converse();
        t.openTcp("N0CALL");
        t.takeSent();
        EditBeaconInterval(t.st, "1");
        CmdBeaconToggleClick(t.st);
    }
    // The information fields of the beacons sent in the next `seconds`.
    std::vector<std::string> beacons(float seconds) {
        t.run(seconds);
        std::vector<std::string> out;
        // Two addresses of seven bytes put the control byte at 14, the protocol byte at 15 and the
        // text at 16. This holds only without a path, which these tests never set. 0x03 marks an
        // unnumbered information frame.
        for (const auto& f : t.takeSent())
            if (f[14] == 0x03) out.emplace_back(f.begin() + 16, f.end());
        return out;
    }
    // Searches everything the converse box has said since the start, so the expected counts add up
    // through a test: 1, then 2, then 3.
    std::size_t times(const std::string& said) {
        std::size_t n = 0;
        for (auto at = t.converse().find(said); at != std::string::npos; at = t.converse().find(said, at + 1)) ++n;
        return n;
    }
    test::TestStation t;
    std::string atLoad;
};

TEST_F(BeaconCharset, TextGoesInTheSendCharset) {
    load("Café ☺ 73", SendCharset::Utf8);
    EXPECT_EQ(beacons(0.1f), std::vector<std::string>{"Caf\xC3\xA9 \xE2\x98\xBA 73\r\n"});
    SetTextSettings(t.st, CodePage::Latin1, SendCharset::Latin1);
    // Set past the store, so in the station's own form: a lone CR ends the line, and goes out as
    // CR LF.
    t.st.beacon.Text = "Café 73\r";
    EXPECT_EQ(beacons(60.0f), std::vector<std::string>{"Caf\xE9 73\r\n"});
}

TEST_F(BeaconCharset, ACharacterLatin1CannotHoldIsSaidOnceAndNothingSent) {
    load("Café ☺ 73", SendCharset::Latin1);
    EXPECT_FALSE(Has(atLoad, "☺")) << "kept: the send setting may change";
    // Beacons fall due at about 0, 60, 120 and 180 seconds: four chances to repeat the notice,
    // which must come once.
    EXPECT_TRUE(beacons(185.0f).empty()) << "never with a wrong byte";
    const std::string said = "*** \"☺\" (U+263A) cannot be sent in Latin-1: the beacon is not sent (UTF-8 can:";
    EXPECT_EQ(times(said), 1u) << t.converse();
    // Switched off and on, it is said again, once.
    CmdBeaconToggleClick(t.st);
    // The first click switches off and the second on again, which makes the notice due once more.
    CmdBeaconToggleClick(t.st);
    EXPECT_TRUE(beacons(125.0f).empty());
    EXPECT_EQ(times(said), 2u) << t.converse();
    // Sendable again: it goes.
    SetTextSettings(t.st, CodePage::Latin1, SendCharset::Utf8);
    EXPECT_EQ(beacons(60.0f), std::vector<std::string>{"Caf\xC3\xA9 \xE2\x98\xBA 73\r\n"});
    // Another text that cannot go is said once again.
    SetTextSettings(t.st, CodePage::Latin1, SendCharset::Latin1);
    t.st.beacon.Text = "73 ☺\r";
    EXPECT_TRUE(beacons(120.0f).empty());
    EXPECT_EQ(times(said), 3u) << t.converse();
}

TEST_F(BeaconCharset, TheLengthIsCountedInTheBytesSent) {
    // 200 characters and a line end: 202 bytes in Latin-1, 402 in UTF-8.
    const std::string text = Repeat("é", 200);
    load(text, SendCharset::Utf8);
    EXPECT_TRUE(Has(atLoad, "*** The stored beacon text is too long for one frame (402 of 256 bytes in UTF-8) - "
                            "the standard text is used"))
        << atLoad;
    // The standard frame from its byte 16 on, past the two addresses, control and protocol bytes,
    // is its text alone.
    EXPECT_EQ(beacons(0.1f), std::vector<std::string>{ToText(BuildBeaconFrame("N0CALL")).substr(16)});

    // The same text with no send charset stored: at 202 bytes it fits and is kept, with a CR added
    // as its line end.
    test::TestStation other;
    other.mp.store.save(kStoreApp, "Beacon", "Text", text);
    other.load();
    EXPECT_FALSE(Has(other.converse(), "too long")) << other.converse();
    EXPECT_EQ(other.st.beacon.Text, text + "\r");
}

TEST_F(BeaconCharset, ATextTooLongInTheNewCharsetIsSaidOnceAndNotCut) {
    load(Repeat("é", 200), SendCharset::Latin1);
    EXPECT_EQ(beacons(0.1f), std::vector<std::string>{std::string(200, '\xE9') + "\r\n"});
    SetTextSettings(t.st, CodePage::Latin1, SendCharset::Utf8);
    // Two beacons fall due here, at 60 and 120 seconds. Unlike a text too long at load, this one
    // is not replaced by the standard text; the beacon just stays silent.
    EXPECT_TRUE(beacons(125.0f).empty());
    EXPECT_EQ(times("*** The beacon text is too long for one frame (402 of 256 bytes in UTF-8): the beacon is not sent"),
              1u)
        << t.converse();
}

TEST(BeaconCharsetTyped, ATypedTextIsRefusedForACharacterTheCharsetCannotHold) {
    BeaconSettings b = CheckBeaconSettings("73 ☺", "CQ", "", false, SendCharset::Latin1);
    EXPECT_EQ(b.problems, std::vector<std::string>{"The beacon text holds \"☺\" (U+263A), which cannot be sent in Latin-1"});
    // A refused text comes back empty, so the problems have to be looked at before the text is
    // used.
    EXPECT_EQ(b.text, "");
    b = CheckBeaconSettings("73 ☺", "CQ", "", false, SendCharset::Utf8);
    EXPECT_TRUE(b.problems.empty());
    EXPECT_EQ(b.text, "73 ☺\r");
    // "€" takes three bytes in UTF-8: 84 of them and CR LF make 254, within 256, while 85 make
    // 257.
    b = CheckBeaconSettings(Repeat("€", 84), "CQ", "", false, SendCharset::Utf8);
    EXPECT_TRUE(b.problems.empty()) << "252 bytes and CR LF";
    b = CheckBeaconSettings(Repeat("€", 85), "CQ", "", false, SendCharset::Utf8);
    EXPECT_EQ(b.problems, std::vector<std::string>{"The beacon text is too long for one frame (257 of 256 bytes in UTF-8)"});
}

}  // namespace
}  // namespace harbor
