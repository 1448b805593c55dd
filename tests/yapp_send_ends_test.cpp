// A send and what the far station does meanwhile, between whole stations on
// the simulated air: it talks while the file goes out, it has no YAPP, it
// goes silent. What counts is the sending station's pane, the frames it puts
// on the air and the file that arrives.

#include <gtest/gtest.h>

#include "ax25/link_frames.h"
#include "station/channel/file_transfer.h"
#include "station/channel/links.h"
#include "station/channel/panes.h"
#include "support/far_station.h"
#include "support/test_files.h"
#include "support/test_station.h"
#include "support/text_checks.h"

namespace harbor {
namespace {

using test::Content;
using test::Has;
using test::PaneText;
using test::Read;
using test::SendFolderFile;

// Lines of the far station's text, each of its own, numbered so a lost or
// joined one shows.
std::vector<std::string> Lines(int count, std::size_t width) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i) {
        std::string line = "B line " + std::to_string(i) + ":";
        while (line.size() < width) line.push_back(static_cast<char>('a' + (i + line.size()) % 26));
        out.push_back(line);
    }
    return out;
}

// Each line whole on a pane line of its own, in order; the first that is not.
std::optional<std::string> MissingLine(const std::string& pane, const std::vector<std::string>& lines) {
    std::size_t at = 0;
    for (const auto& line : lines) {
        auto found = pane.find(line + "\r\n", at);
        if (found == std::string::npos || (found > 0 && pane[found - 1] != '\n')) return line;
        at = found + line.size();
    }
    return std::nullopt;
}

// ---- the far station talks while the file goes out -----------------------------------

class TextDuringASend : public testing::TestWithParam<int> {};

// B types a long text of many lines, more than a window of frames; A starts a
// send before it has all arrived. B's text is A's to read, whole and in order,
// and the file still arrives whole.
TEST_P(TextDuringASend, ReachesThePaneWholeAndInOrder) {
    const int ch = GetParam();
    test::StationPair p("N0AAA", "N0BBB", 0.0, 1, 0.1f);
    SelectPane(p.a.st, ch);
    p.a.type("C N0BBB");
    for (int i = 0; i < 100 && !(p.a.linkUp(ch) && p.b.linkUp(1)); ++i) p.run(0.1f);
    ASSERT_TRUE(p.a.linkUp(ch) && p.b.linkUp(1));

    const auto lines = Lines(30, 99);  // 3,000 bytes with their CRs
    for (const auto& line : lines) p.b.type(line);
    p.run(0.6f);
    const std::string data = Content(3000, 9);
    SendFileOnShownChannel(p.a.st, SendFolderFile("file.bin", data));
    for (int i = 0; i < 300 && !Has(PaneText(p.a, ch), "*** YAPP transfer complete ***"); ++i) p.run(1.0f);

    const std::string pane = PaneText(p.a, ch);
    ASSERT_TRUE(Has(pane, "*** YAPP transfer complete ***")) << pane;
    EXPECT_EQ(MissingLine(pane, lines), std::nullopt) << pane;
    EXPECT_EQ(Read(p.b.st.ProgramFolder + "/Received/file.bin"), data);
}

INSTANTIATE_TEST_SUITE_P(Channels, TextDuringASend, testing::Values(1, 3),
                         [](const testing::TestParamInfo<int>& info) { return "Channel" + std::to_string(info.param); });

// ---- a far station that does not answer ---------------------------------------------

// A far station without YAPP takes the send's packets for text and says so.
// The terminal shows what it says, gives up after 60 s with CN and a notice,
// and the line typed meanwhile then goes out.
TEST(SendToAStationWithoutYapp, EndsAfterSixtySecondsAndTheHeldLineGoes) {
    test::TestStation t;
    t.load();
    t.openTcp("N0ME");
    t.takeSent();
    test::FarStation far("N0FAR", "N0ME");
    test::ZooAir air(t, far);
    far.connect(air.now());
    air.run(1.0f);
    ASSERT_TRUE(t.linkUp());

    SendFileOnShownChannel(t.st, SendFolderFile("up.bin", Content(1000, 4)));
    air.run(1.0f);
    far.send(air.now(), "hello, what is this? I have no YAPP\r");
    air.run(1.0f);
    t.type("are you there?");
    EXPECT_TRUE(Has(t.converse(), "hello, what is this? I have no YAPP\r\n")) << t.converse();

    air.run(55.0f);
    EXPECT_FALSE(Has(t.converse(), "timed out"));
    EXPECT_FALSE(Has(far.text, "are you there?"));
    air.run(5.0f);
    const std::string pane = t.converse();
    EXPECT_TRUE(Has(pane, "*** YAPP transfer timed out: no answer for 60 s, 'up.bin' (0 of 1000 bytes delivered)\r\n"))
        << pane;
    EXPECT_FALSE(Has(pane, "BlockSize")) << "no data went out";
    EXPECT_EQ(t.mp.progress.texts.status, "Transfer Failed");
    // The far station heard the cancel, then the held line.
    air.run(3.0f);
    const auto cn = far.text.find("\x18");
    ASSERT_NE(cn, std::string::npos) << far.text;
    EXPECT_NE(far.text.find("are you there?\r", cn), std::string::npos) << far.text;
    // A late answer to the cancel is not text; what it says next is.
    const std::string before = t.converse();
    far.send(air.now(), std::string("\x06\x05", 2));
    air.run(2.0f);
    EXPECT_EQ(t.converse(), before);
    far.send(air.now(), "bye for now\r");
    air.run(2.0f);
    EXPECT_TRUE(Has(t.converse(), "bye for now"));
}

// A receiver that reads a length byte of 0 as an empty packet stops after the
// first block of 256 bytes: the notice says which setting helps.
TEST(SendToAStationWithoutYapp, ASilenceAfterFullBlocksSuggestsASmallerBlock) {
    for (int block : {256, 250}) {
        SCOPED_TRACE(block);
        test::TestStation t;
        t.load();
        t.openTcp("N0ME");
        t.takeSent();
        test::Quirks q;
        q.yapp = true;
        q.yappZeroIsEmpty = true;
        test::FarStation far("N0FAR", "N0ME", q);
        test::ZooAir air(t, far);
        far.connect(air.now());
        air.run(1.0f);
        LinkSettings link = t.st.linkSettings;
        link.yappBlockSize = block;
        ASSERT_TRUE(SetLinkSettings(t.st, link));
        const std::string data = Content(1000, 5);
        SendFileOnShownChannel(t.st, SendFolderFile("up.bin", data));
        air.run(75.0f);
        const std::string pane = t.converse();
        if (block == 256) {
            EXPECT_TRUE(Has(pane, "Unexpected message during YAPP Transfer\r\n")) << pane;
            EXPECT_TRUE(Has(pane, "*** YAPP transfer timed out: no answer for 60 s")) << pane;
            EXPECT_TRUE(Has(pane, "[Yapp] BlockSize, e.g. /link yappblock 250\r\n")) << pane;
        } else {
            EXPECT_TRUE(Has(pane, "*** YAPP transfer complete ***")) << pane;
            EXPECT_FALSE(Has(pane, "timed out")) << pane;
            EXPECT_EQ(std::string(far.file.begin(), far.file.end()), data);
        }
    }
}

// A receiver whose buffer fills says so with RNR and takes nothing for a
// while, longer than the send's limit for silence: it is there, and the send
// waits for it, as the link does.
TEST(SendToABusyStation, WaitsWhileItSaysItIsBusy) {
    test::TestStation t;
    t.load();
    t.openTcp("N0ME");
    t.takeSent();
    test::Quirks q;
    q.yapp = true;
    q.busyFrom = 4;  // a data frame: SI and the header went before it
    q.busySeconds = 90.0f;
    test::FarStation far("N0FAR", "N0ME", q);
    test::ZooAir air(t, far);
    far.connect(air.now());
    air.run(1.0f);
    ASSERT_TRUE(t.linkUp());
    const std::string data = Content(3000, 7);
    SendFileOnShownChannel(t.st, SendFolderFile("busy.bin", data));
    air.run(150.0f);
    const std::string pane = t.converse();
    EXPECT_FALSE(Has(pane, "timed out")) << pane;
    EXPECT_TRUE(Has(pane, "*** YAPP transfer complete ***")) << pane;
    EXPECT_TRUE(std::string(far.file.begin(), far.file.end()) == data) << far.file.size() << " bytes arrived";
}

// On a slow channel the data phase lasts for minutes with no YAPP answer in
// it: the link's deliveries keep the send going.
TEST(SendOnASlowChannel, MovesOnWithoutTimingOut) {
    test::StationPair p("N0AAA", "N0BBB", 0.0, 1, 1.5f);
    p.a.type("C N0BBB");
    for (int i = 0; i < 300 && !(p.a.linkUp() && p.b.linkUp()); ++i) p.run(0.1f);
    ASSERT_TRUE(p.a.linkUp() && p.b.linkUp());
    const std::string data = Content(12000, 6);
    SendFileOnShownChannel(p.a.st, SendFolderFile("slow.bin", data));
    const float start = p.a.mp.clock.secondsSinceMidnight();
    for (int i = 0; i < 900 && !Has(p.a.converse(), "*** YAPP transfer complete ***"); ++i) p.run(1.0f);
    EXPECT_TRUE(Has(p.a.converse(), "*** YAPP transfer complete ***")) << p.a.converse();
    EXPECT_FALSE(Has(p.a.converse(), "timed out"));
    EXPECT_EQ(Read(p.b.st.ProgramFolder + "/Received/slow.bin"), data);
    EXPECT_GT(p.a.mp.clock.secondsSinceMidnight() - start, 120.0f) << "the send took minutes";
}

}  // namespace
}  // namespace harbor
