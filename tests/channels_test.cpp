// Channel 1 and channels 2..5 at once, each to its own station, on one
// lossy radio channel: each pane gets exactly its own text, in order, once.
#include <gtest/gtest.h>

#include "ax25/ax25_codec.h"
#include "station/console/keyboard.h"
#include "station/channel/panes.h"
#include "support/test_station.h"
#include "support/text_checks.h"

namespace harbor {
namespace {

using test::Has;

// Letters step by 7 through the alphabet from seed, so Pattern(3, 1) is "bip". As 7 and 26 share
// no factor, the text repeats only after 26 letters, and a lost or swapped piece shows unless the
// shift is a multiple of 26. It holds lower-case letters alone, so the "<" and "[" tags used below
// can't occur in it by chance.
std::string Pattern(std::size_t n, int seed) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + (seed + i * 7) % 26));
    return s;
}

// A pane's text, line ends left out: a long line the pane broke is whole again.
std::string UnbrokenText(test::TestStation& t, int pane) {
    std::string out;
    // Dropping the line ends also joins lines that were sent separately, which is why one search
    // can check a long line together with the line that followed it.
    for (char c : test::PaneText(t, pane))
        if (c != '\r' && c != '\n') out.push_back(c);
    return out;
}

// The other stations never change panes, so each reads and types on its own pane 1, while station
// A works four panes. One in ten frames is lost, so text has to survive resending without gaps or
// repeats.
TEST(Channels, FourLinksAtOnceEachPaneItsOwnText) {
    // Channel 1 and channels 2, 3 and 5, each to its own station.
    test::StationGroup g({"N0AAA", "N0BBB", "N0CCC", "N0DDD", "N0EEE"}, 0.10, 11);
    auto& a = g[0];
    a.type("C N0BBB");            // channel 1
    SelectPane(a.st, 2);
    a.type("C N0CCC");
    SelectPane(a.st, 3);
    a.type("C N0DDD");
    SelectPane(a.st, 5);
    a.type("C N0EEE");
    SelectPane(a.st, 1);
    // The calls need time for their own lost frames; typing starts only after the four links are
    // asserted up.
    g.run(60.0f);
    ASSERT_TRUE(a.linkUp(5));
    ASSERT_TRUE(a.linkUp(1));
    ASSERT_TRUE(a.linkUp(2));
    ASSERT_TRUE(a.linkUp(3));
    EXPECT_EQ(a.channelCaption(2), "N0CCC");

    // The tag in front names the channel the text belongs to, and its "<" is what station E is
    // searched for.
    const std::string toB = "<1>" + Pattern(600, 1), toC = "<2>" + Pattern(1000, 2), toD = "<3>" + Pattern(300, 3);
    a.type(toB);
    SelectPane(a.st, 2);
    a.type(toC);   // one line of 1,000 characters: cut into frames of at most 256
    SelectPane(a.st, 3);
    a.type(toD);
    a.type("second line for D");   // waits for the first to be acknowledged, then goes
    g[1].type("[from B]");
    g[2].type("[from C]");
    g[3].type("[from D]");
    g[4].type("[from E]");
    g.run(600.0f);
    // Without a lost frame the run would say nothing about recovery, so at least one loss is
    // required.
    EXPECT_GT(g.dropped, 0);

    EXPECT_TRUE(Has(UnbrokenText(g[1], 1), toB));
    EXPECT_TRUE(Has(UnbrokenText(g[2], 1), toC));
    EXPECT_TRUE(Has(UnbrokenText(g[3], 1), toD + "second line for D"));
    EXPECT_TRUE(Has(UnbrokenText(a, 5), "[from E]"));
    EXPECT_FALSE(Has(UnbrokenText(g[4], 1), "<")) << "E hears nothing of the others' links";
    const std::string one = UnbrokenText(a, 1), two = UnbrokenText(a, 2), three = UnbrokenText(a, 3);
    EXPECT_TRUE(Has(one, "[from B]") && !Has(one, "[from C]") && !Has(one, "[from D]")) << one;
    EXPECT_TRUE(Has(two, "[from C]") && !Has(two, "[from B]") && !Has(two, "[from D]")) << two;
    EXPECT_TRUE(Has(three, "[from D]") && !Has(three, "[from B]") && !Has(three, "[from C]")) << three;
    // Searching again from one past the first tag finds a reply that was printed twice after a
    // resend. If no tag is there, first + 1 wraps to 0 and this check passes; the three checks
    // above catch that.
    for (const auto* text : {&one, &two, &three}) {
        const auto first = text->find("[from");
        EXPECT_EQ(text->find("[from", first + 1), std::string::npos) << "once";
    }
}

TEST(Channels, LinkThroughThreeDigipeatersHeardDirectlyToo) {
    // Everyone hears everyone, so each frame also arrives before its last
    // hop: only the copy every digipeater repeated may count.
    test::StationGroup g({"N0AAA", "N0BBB"});
    g.addDigipeater("DIGA");
    g.addDigipeater("DIGB-2");
    g.addDigipeater("DIGC");
    auto& a = g[0];
    SelectPane(a.st, 3);
    // The blank after the second comma must be tolerated: DIGC is expected as a full hop in the
    // frames checked below.
    a.type("C N0BBB VIA DIGA,DIGB-2, DIGC");
    g.run(30.0f);
    ASSERT_TRUE(a.linkUp(3)) << a.converse();
    a.type("hello through three");
    g[1].type("and back");
    g.run(30.0f);
    const std::string atB = UnbrokenText(g[1], 1), atA = UnbrokenText(a, 3);
    EXPECT_NE(atB.find("hello through three"), std::string::npos) << atB;
    EXPECT_NE(atA.find("and back"), std::string::npos) << atA;

    int uas = 0;
    for (const auto& f : g.heard) {
        // AX.25 addresses take seven bytes each: destination at 0, source at 7, then the
        // digipeaters at 14, 21 and 28. The control byte therefore sits at 35, and the shortest
        // frame has 36 bytes.
        const std::string from = Ax25DecodeCall(f, 7);
        ASSERT_GE(f.size(), 36u) << "every frame of the link goes through the path";
        // B must answer along the reversed path, so the first and last hop swap with the direction
        // while DIGB-2 stays in the middle.
        const bool fromA = from == "N0AAA";
        EXPECT_EQ(Ax25DecodeCall(f, 14), fromA ? "DIGA" : "DIGC");
        EXPECT_EQ(Ax25DecodeCall(f, 21), "DIGB-2");
        EXPECT_EQ(Ax25DecodeCall(f, 28), fromA ? "DIGC" : "DIGA");
        // The mask 0xEF clears the poll/final bit, so 0x63 and 0x73 both count as UA. Byte 20 ends
        // the first digipeater's address, and its top bit is set once that hop has repeated the
        // frame; a clear bit leaves out the relayed copies.
        if (!fromA && (f[35] & 0xEF) == 0x63 && !(f[20] & 0x80)) ++uas;   // as B sent it
    }
    EXPECT_EQ(uas, 1) << "the call is answered once, not once per copy heard";
}

// Three malformed paths: nine digipeaters where eight are allowed, an SSID above 15, and two hops
// without a comma. Each must be answered on the pane where it was typed, for channel 1 and for a
// further channel alike.
TEST(Channels, ConnectPathsRefused) {
    test::TestStation t;
    t.load();
    t.openTcp("N0AAA");
    for (int pane : {1, 2}) {
        SelectPane(t.st, pane);
        // Emptying the box makes sure the messages found below come from this pane's round.
        t.mp.converse.setText("");
        t.type("C N0BBB VIA A1,A2,A3,A4,A5,A6,A7,A8,A9");
        t.type("C N0BBB VIA A1,BAD-99");
        t.type("C N0BBB VIA A1 A2");
        const std::string shown = t.converse();
        EXPECT_NE(shown.find("*** At most 8 digipeaters"), std::string::npos) << shown;
        EXPECT_NE(shown.find("*** Invalid callsign: BAD-99"), std::string::npos) << shown;
        EXPECT_NE(shown.find("*** Use C <callsign> VIA <digipeater>"), std::string::npos) << shown;
        EXPECT_TRUE(t.takeSent().empty()) << "pane " << pane;
    }
}

TEST(Channels, RefusedAndUnansweredChannelConnects) {
    test::TestStation t;
    t.load();
    t.openTcp("N0AAA");
    SelectPane(t.st, 2);
    t.type("C N0ZZZ");
    // 0x1F is DM with the final bit set, the AX.25 answer of a station that declines a call.
    t.receive(test::UFrame("N0AAA", "N0ZZZ", 0x1F, false));
    EXPECT_NE(t.converse().find("*** Connection refused by N0ZZZ"), std::string::npos);
    EXPECT_FALSE(t.linkUp(2));
    // Discards the call to N0ZZZ, so the count below holds only frames of the second attempt.
    t.takeSent();
    t.type("C N0YYY");
    t.run(20.0f);
    EXPECT_EQ(t.takeSent().size(), 6u) << "SABM sent 6 times";
    EXPECT_NE(t.converse().find("*** No response from N0YYY"), std::string::npos);
    // The caption has to drop the called station's name once the attempt is over.
    EXPECT_EQ(t.channelCaption(2), "Channel 2");
}

}  // namespace
}  // namespace harbor
