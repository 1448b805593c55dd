/*
 * Checks the time stamp put before received lines, first on StampLines alone and then through a
 * station with a link up. The fixture connects, then sets the virtual clock to a known time, so
 * that stamps can be compared as plain text. Frames are fed in as the far station would send them
 * and the result is read from the converse box.
 */
#include <gtest/gtest.h>

#include "setup/operator_settings.h"
#include "setup/settings_files.h"
#include "station/channel/panes.h"
#include "station/console/console_output.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::IFrame;
using test::UFrame;

TEST(StampLines, EachLineWithCharactersStartsWithTheStamp) {
    struct Case {
        const char* text;
        bool startsLine;
        const char* stamped;
    };
    // A false startsLine means the text continues a line already begun, so the first stamp comes
    // after its first line break. Empty lines get no stamp.
    for (const Case& c : {Case{"hello\r\n", true, "T hello\r\n"}, Case{"one\r\ntwo\r\n", true, "T one\r\nT two\r\n"},
                          Case{"rest of line\r\nnext", false, "rest of line\r\nT next"},
                          Case{"a\r\n\r\nb", true, "T a\r\n\r\nT b"}, Case{"", true, ""}}) {
        EXPECT_EQ(StampLines(c.text, "T ", c.startsLine), c.stamped) << c.text;
    }
}

class Timestamps : public testing::Test {
protected:
    void SetUp() override {
        t.load();
        t.openTcp("N0CALL");
        t.type("C N0TWO");
        // A UA with the final bit, accepting the SABM that the connect command sent.
        t.receive(UFrame("N0CALL", "N0TWO", 0x73, false));
        t.takeSent();
        // 50600 s after midnight is 14:03:20, which the stamp shows as 14:03.
        t.mp.clock.set(3600.0f * 14 + 60.0f * 3 + 20.0f);
    }
    // The sequence number has to go up by one per frame, modulo 8, or the station would not take
    // the frame as the next in order.
    void send(const std::string& text) { t.receive(IFrame("N0CALL", "N0TWO", ns_++ % 8, 0, text)); }
    int ns_ = 0;
    test::TestStation t;
};

TEST_F(Timestamps, OffByDefault) {
    send("hello\r");
    EXPECT_NE(t.converse().find("\r\nhello\r\n"), std::string::npos) << t.converse();
    EXPECT_EQ(t.converse().find("14:03"), std::string::npos);
}

TEST_F(Timestamps, ReceivedLinesStartWithTheTimeOnTheShownAndHiddenPanes) {
    ASSERT_TRUE(SetTimestamps(t.st, true));
    EXPECT_EQ(t.mp.store.get(kStoreApp, "Display", "Timestamps", ""), "Yes");
    // The first frame ends in the middle of a line. The next one completes it, and "second half"
    // carries one stamp, not two.
    send("first line\rsecond ");
    send("half\r");
    EXPECT_NE(t.converse().find("\r\n14:03 first line\r\n14:03 second half\r\n"), std::string::npos) << t.converse();

    // The link belongs to pane 1, so this frame arrives while its pane is hidden.
    SelectPane(t.st, 2);
    t.mp.clock.set(3600.0f * 15);
    send("while away\r");
    SelectPane(t.st, 1);
    EXPECT_NE(t.converse().find("\r\n15:00 while away\r\n"), std::string::npos) << t.converse();

    ASSERT_TRUE(SetTimestamps(t.st, false));
    send("plain\r");
    EXPECT_NE(t.converse().find("\r\nplain\r\n"), std::string::npos) << t.converse();
    EXPECT_FALSE(LoadTimestamps(t.mp.store));
}

TEST(TimestampsSetting, ReadFromTheStoreAtLoad) {
    test::TestStation t;
    // Lower case here, though SetTimestamps writes "Yes": either spelling turns the stamps on.
    t.mp.store.save(kStoreApp, "Display", "Timestamps", "yes");
    t.load();
    EXPECT_TRUE(t.st.display.Timestamps);
    test::TestStation u;
    u.load();
    EXPECT_FALSE(u.st.display.Timestamps);
}

}  // namespace
}  // namespace harbor
