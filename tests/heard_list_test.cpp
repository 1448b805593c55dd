/*
 * Checks the list of heard stations, first through frames received by a whole station under a
 * clock the test sets, then on a bare HeardList filled past its limit. A station heard again moves
 * to the front with a new time and path and a higher frame count. The clock formatting that those
 * lines use is tested on its own at the end.
 */
#include <gtest/gtest.h>

#include "core/elapsed.h"
#include "station/tools/heard_list.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::Addresses;
using test::UiFrame;

Bytes UiVia(const std::string& dest, const std::string& src, std::vector<std::string> digis, const std::string& info,
            bool repeated) {
    Bytes f = Addresses({dest, false}, {src, false}, digis);
    // Only the first digipeater has repeated it, or none.
    for (std::size_t at = 14; at < f.size(); at += 7) f[at + 6] &= 0x7F;
    if (repeated) f[14 + 6] |= 0x80;
    f.push_back(0x03);
    f.push_back(0xF0);
    f.insert(f.end(), info.begin(), info.end());
    return f;
}

TEST(HeardList, NewestFirstWithTimeFramesAndLastPath) {
    test::TestStation t;
    t.load();
    t.mp.clock.set(3600.0f * 9 + 60.0f * 5 + 7.0f);
    t.receive(UiFrame("CQ", "W1AW", "one"));
    t.mp.clock.set(3600.0f * 10);
    t.receive(UiVia("ID", "K1ABC-7", {"WIDE1-1", "WIDE2-1"}, "two", true));
    t.mp.clock.set(3600.0f * 11 + 30.0f);
    // W1AW's second frame came by another route, so its line shows the later time and RELAY,
    // without the star of a digipeater that has repeated.
    t.receive(UiVia("CQ", "W1AW", {"RELAY"}, "three", false));
    // A malformed frame names no station.
    t.receive(Bytes(14, 0x40));

    EXPECT_EQ(HeardLines(t.st.heard), (std::vector<std::string>{
                                          "W1AW      11:00:30 2 frames via RELAY",
                                          "K1ABC-7   10:00:00 1 frame via WIDE1-1*,WIDE2-1",
                                      }));
}

TEST(HeardList, KeepsTheNewestStationsWhenFull) {
    HeardList heard;
    // Five stations too many push out S0 to S4, so S3 must start again at one frame.
    for (std::size_t i = 0; i < HeardList::kMaxStations + 5; ++i) heard.hear("S" + std::to_string(i), "", 1.0f);
    heard.hear("S3", "", 2.0f);   // gone already: comes back as new
    heard.hear("S10", "", 3.0f);  // still there: moves to the front
    EXPECT_EQ(heard.stations().size(), HeardList::kMaxStations);
    EXPECT_EQ(heard.stations().front().call, "S10");
    EXPECT_EQ(std::next(heard.stations().begin())->call, "S3");
    EXPECT_EQ(std::next(heard.stations().begin())->frames, 1);
}

TEST(TimeOfDay, ClockTexts) {
    struct Case {
        float seconds;
        const char* hm;
        const char* hms;
    };
    // Fractions are cut, not rounded, so 59.9 stays at 59 seconds, and a negative time counts as
    // midnight.
    for (const Case& c : {Case{0.0f, "00:00", "00:00:00"}, Case{59.9f, "00:00", "00:00:59"},
                          Case{3600.0f * 13 + 60.0f * 7 + 5.0f, "13:07", "13:07:05"},
                          Case{kSecondsPerDay - 0.5f, "23:59", "23:59:59"}, Case{-3.0f, "00:00", "00:00:00"}}) {
        EXPECT_EQ(TimeOfDay(c.seconds), c.hm) << c.seconds;
        EXPECT_EQ(TimeOfDay(c.seconds, true), c.hms) << c.seconds;
    }
}

}  // namespace
}  // namespace harbor
