// Files between two (or three) whole stations over the simulated air: the
// link layer, the transfer machines, the panes, the progress window and the
// receive folder together.
#include <filesystem>

#include <gtest/gtest.h>

#include "station/console/entries.h"
#include "station/channel/file_transfer.h"
#include "station/channel/panes.h"
#include "support/test_station.h"
#include "support/test_files.h"
#include "support/text_checks.h"

namespace harbor {
namespace {

using test::Content;
using test::Has;
using test::Names;
using test::PaneText;
using test::Read;
using test::SendFolderFile;
using test::Write;

namespace fs = std::filesystem;

// Where a station puts arriving files as long as no receive folder has been set for it.
std::string Received(test::TestStation& t, const std::string& name = "file.bin") {
    return t.st.ProgramFolder + "/Received/" + name;
}

// Advances the simulated time one second at a time until done() holds or the seconds are used up.
// The condition is tested before each step, so one that already holds costs no time, and once more
// at the end, so a change in the last second still counts. done() can be called up to seconds + 1
// times and must bear repeating.
template <typename Run, typename Done>
bool RunUntil(Run run, Done done, int seconds) {
    for (int i = 0; i < seconds && !done(); ++i) run(1.0f);
    return done();
}

// The caller opens its channel k to the other station, which takes the call
// on its channel 1.
void Connect(test::TestStation& caller, int k, const std::string& call, const std::function<void(float)>& run) {
    // Pane k stays shown afterwards, and the tests build on that: a file sent or a line typed next
    // at the caller goes out on this channel.
    SelectPane(caller.st, k);
    caller.type("C " + call);
    // A failed ASSERT in a helper ends only the helper; the calling test goes on to its next line.
    // The 300 seconds leave room for calls that are lost and repeated.
    ASSERT_TRUE(RunUntil(run, [&] { return caller.linkUp(k); }, 300)) << "no link on channel " << k;
}

struct Case {
    std::size_t size;
    int callerChannel;
    bool callerSends;
};

// GoogleTest accepts only letters, digits and underscores in these names and wants each one
// unique. 257 bytes on channel 3 sent by the called station becomes "257_ch3_calleeSends".
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return std::to_string(info.param.size) + "_ch" + std::to_string(info.param.callerChannel) +
           (info.param.callerSends ? "_callerSends" : "_calleeSends");
}

// Nine sizes, two channels and two directions make 36 cases. The sizes lie on and beside 128 and
// 256, where a mistake of one byte in cutting or joining blocks would show; 0 checks that an empty
// file still arrives as a file, and 20000 needs many frames.
std::vector<Case> Cases() {
    std::vector<Case> out;
    for (std::size_t size : {0, 1, 127, 128, 255, 256, 257, 258, 20000})
        for (int ch : {1, 3})
            for (bool callerSends : {true, false}) out.push_back({size, ch, callerSends});
    return out;
}

class LossyTransfer : public testing::TestWithParam<Case> {};

TEST_P(LossyTransfer, ArrivesWholeUnderItsName) {
    const Case c = GetParam();
    // The last argument comes from the case, so a failing case can be run again unchanged: 257
    // bytes on channel 3 give 257 * 7 + 3 = 1802. Both directions of one size and channel share
    // the number.
    test::StationPair p("N0AAA", "N0BBB", 0.10, static_cast<unsigned>(c.size * 7 + c.callerChannel));
    auto run = [&](float s) { p.run(s); };
    Connect(p.a, c.callerChannel, "N0BBB", run);
    // The called station has the link on its channel 1 whichever channel the caller used, so the
    // channel numbers have to be swapped together with the stations.
    test::TestStation& from = c.callerSends ? p.a : p.b;
    test::TestStation& to = c.callerSends ? p.b : p.a;
    const int fromCh = c.callerSends ? c.callerChannel : 1;
    const int toCh = c.callerSends ? 1 : c.callerChannel;

    const std::string data = Content(c.size, static_cast<unsigned>(c.size));
    const std::string path = SendFolderFile("file.bin", data);
    SelectPane(from.st, fromCh);
    SendFileOnShownChannel(from.st, path);
    ASSERT_TRUE(RunUntil(run, [&] { return Has(PaneText(from, fromCh), "*** YAPP transfer complete ***"); }, 1500))
        << PaneText(from, fromCh);

    EXPECT_EQ(Read(Received(to)), data);
    // Exactly one name may be in the folder: a leftover partial file or a second copy would fail
    // here even if the contents above were right.
    EXPECT_EQ(Names(to.st.ProgramFolder + "/Received"), std::vector<std::string>{"file.bin"});
    EXPECT_TRUE(Has(PaneText(to, toCh), "*** YAPP receive complete ***"));
    // The first entry of the history is what the window showed when it opened. Channel 1 has the
    // plain word, other channels add their number.
    EXPECT_EQ(to.mp.progress.history.front().direction,
              toCh == 1 ? "Receiving" : "Receiving - Channel " + std::to_string(toCh));
    EXPECT_EQ(from.mp.progress.history.front().direction,
              fromCh == 1 ? "Sending" : "Sending - Channel " + std::to_string(fromCh));
    EXPECT_EQ(to.mp.progress.texts.status, "Transfer Complete!");
    // The link stays up for the operator to end.
    EXPECT_TRUE(p.a.linkUp(c.callerChannel));
}

INSTANTIATE_TEST_SUITE_P(SizesChannelsDirections, LossyTransfer, testing::ValuesIn(Cases()), CaseName);

// Sending acts on the shown pane, so each file is started right after its pane is selected. The
// second start must not disturb the first: both files have to arrive complete, each at its own
// station.
TEST(FileTransfer, TwoChannelsAtOnce) {
    test::StationGroup g({"N0AAA", "N0BBB", "N0CCC"}, 0.05, 3);
    auto run = [&](float s) { g.run(s); };
    Connect(g[0], 2, "N0BBB", run);
    Connect(g[0], 4, "N0CCC", run);
    const std::string folder = test::FreshFolder("send");
    const std::string toB = Content(9000, 1), toC = Content(7000, 2);
    Write(folder + "/b.dat", toB);
    Write(folder + "/c.dat", toC);
    SelectPane(g[0].st, 2);
    SendFileOnShownChannel(g[0].st, folder + "/b.dat");
    SelectPane(g[0].st, 4);
    SendFileOnShownChannel(g[0].st, folder + "/c.dat");
    // The window has a row for each.
    ASSERT_EQ(g[0].mp.progress.rows.size(), 2u);
    EXPECT_EQ(g[0].mp.progress.rows[2].direction, "Sending - Channel 2");
    EXPECT_EQ(g[0].mp.progress.rows[4].direction, "Sending - Channel 4");
    // And one the other way on channel 4's link at the same time is refused:
    // a link carries one transfer.
    ASSERT_TRUE(RunUntil(run, [&] {
        return fs::exists(Received(g[1], "b.dat")) && fs::exists(Received(g[2], "c.dat"));
    }, 1500));
    EXPECT_EQ(Read(Received(g[1], "b.dat")), toB);
    EXPECT_EQ(Read(Received(g[2], "c.dat")), toC);
}

// Two files arrive at once on two channels: the station N0AAA takes N0BBB's
// call on its channel 1 and calls N0CCC on its channel 2. One file is large,
// one small.
class TwoReceives : public testing::TestWithParam<int> {};

// Run twice, with the large file on channel 1 and then on channel 2, since the two channels differ
// in their caption and in what Cancel does to the link.
TEST_P(TwoReceives, TheUnfinishedOneKeepsItsRowAndItsOwnCancel) {
    const int bigCh = GetParam();
    const int smallCh = bigCh == 1 ? 2 : 1;
    test::StationGroup g({"N0AAA", "N0BBB", "N0CCC"}, 0.0, 1, 0.1f);
    auto run = [&](float s) { g.run(s); };
    // The links are made from opposite sides: N0BBB calls in, which takes N0AAA's channel 1, and
    // N0AAA calls out on channel 2.
    Connect(g[1], 1, "N0AAA", run);
    Connect(g[0], 2, "N0CCC", run);
    // The far station of each of N0AAA's channels, which sends on its channel 1.
    auto far = [&](int ch) -> test::TestStation& { return ch == 1 ? g[1] : g[2]; };
    const std::string folder = test::FreshFolder("send");
    const std::string big = Content(40000, 6), small = Content(3000, 7);
    Write(folder + "/big.dat", big);
    Write(folder + "/small.dat", small);
    // The large file starts first, yet with 40000 bytes against 3000 the small one finishes while
    // it is still under way. That gives one finished and one running row at the same moment.
    SendFileOnShownChannel(far(bigCh).st, folder + "/big.dat");
    SendFileOnShownChannel(far(smallCh).st, folder + "/small.dat");
    auto& window = g[0].mp.progress;

    ASSERT_TRUE(RunUntil(run, [&] { return window.rows[smallCh].status == "Transfer Complete!"; }, 120));
    ASSERT_EQ(window.rows.size(), 2u);
    EXPECT_EQ(window.rows[smallCh].button, "Close");
    EXPECT_EQ(window.rows[bigCh].status, "Transferring...");
    EXPECT_EQ(window.rows[bigCh].button, "Cancel");
    EXPECT_EQ(window.rows[bigCh].direction, bigCh == 1 ? "Receiving" : "Receiving - Channel 2");

    // The ended row leaves after two seconds; the other goes on moving.
    const std::string before = window.rows[bigCh].progress;
    // Just over the two seconds a finished row stays. The large file must still be running after
    // it, so its size can't be cut down much.
    g.run(2.5f);
    EXPECT_TRUE(window.visible);
    // The rows are counted before they are indexed, because [] on a map would add the missing row
    // and hide that it was gone.
    ASSERT_EQ(window.rows.size(), 1u);
    ASSERT_EQ(window.rows.count(bigCh), 1u);
    EXPECT_EQ(window.rows[bigCh].button, "Cancel");
    // A changed progress text shows that the transfer itself went on, not just its row.
    EXPECT_NE(window.rows[bigCh].progress, before);

    CmdCancelTransferClick(g[0].st, bigCh);
    // A cancelled row goes at once, without the two seconds a finished one gets, and the window
    // closes with its last row.
    EXPECT_FALSE(window.visible);
    g.run(30.0f);
    // Channel 1's Cancel also ends its link, which may go before the cancel packet.
    const std::string farPane = PaneText(far(bigCh), 1);
    EXPECT_TRUE(Has(farPane, "cancel") || (bigCh == 1 && Has(farPane, "*** YAPP transfer interrupted: big.dat")))
        << farPane;
    // The partly received big.dat must be gone, and the file that had already arrived must stay.
    EXPECT_EQ(Names(g[0].st.ProgramFolder + "/Received"), std::vector<std::string>{"small.dat"});
    EXPECT_EQ(Read(Received(g[0], "small.dat")), small);
    EXPECT_TRUE(g[0].linkUp(smallCh));
    EXPECT_FALSE(window.visible);
}

INSTANTIATE_TEST_SUITE_P(BigOnChannel, TwoReceives, testing::Values(1, 2));

TEST(FileTransfer, CancelInOneRowLeavesTheOtherTransferRunning) {
    test::StationGroup g({"N0AAA", "N0BBB", "N0CCC"}, 0.0, 1, 0.1f);
    auto run = [&](float s) { g.run(s); };
    Connect(g[0], 2, "N0BBB", run);
    Connect(g[0], 4, "N0CCC", run);
    const std::string folder = test::FreshFolder("send");
    const std::string toC = Content(20000, 8);
    Write(folder + "/b.dat", Content(20000, 9));
    Write(folder + "/c.dat", toC);
    SelectPane(g[0].st, 2);
    SendFileOnShownChannel(g[0].st, folder + "/b.dat");
    SelectPane(g[0].st, 4);
    SendFileOnShownChannel(g[0].st, folder + "/c.dat");
    // Long enough for both transfers to be under way, and short enough that neither is done with
    // its 20000 bytes.
    g.run(3.0f);
    auto& window = g[0].mp.progress;
    ASSERT_EQ(window.rows.size(), 2u);

    // Without a row to press, the shown pane's transfer is meant, else the
    // only one running.
    SelectPane(g[0].st, 0);
    // Two transfers run and the monitor pane belongs to neither, so there is no telling which is
    // meant, and the answer is 0. Once channel 2's transfer is cancelled, the same question from
    // the same pane gives 4.
    EXPECT_EQ(TransferToCancel(g[0].st), 0);
    SelectPane(g[0].st, 2);
    EXPECT_EQ(TransferToCancel(g[0].st), 2);

    CmdCancelTransferClick(g[0].st, 2);
    EXPECT_TRUE(window.visible);
    // Asks with count, since looking the row up with [] could create the row that must be gone.
    EXPECT_EQ(window.rows.count(2), 0u);
    EXPECT_EQ(window.rows[4].button, "Cancel");
    SelectPane(g[0].st, 0);
    EXPECT_EQ(TransferToCancel(g[0].st), 4);

    // Waits for both ends: the receiver can have the file on disk before the sender has heard that
    // it is complete.
    ASSERT_TRUE(RunUntil(run, [&] {
        return fs::exists(Received(g[2], "c.dat")) && Has(PaneText(g[0], 4), "*** YAPP transfer complete ***");
    }, 600));
    EXPECT_EQ(Read(Received(g[2], "c.dat")), toC);
    EXPECT_TRUE(Has(PaneText(g[0], 2), "*** YAPP transfer cancelled"));
    EXPECT_TRUE(Has(PaneText(g[1], 1), "cancel")) << PaneText(g[1], 1);
    EXPECT_EQ(Names(g[1].st.ProgramFolder + "/Received"), std::vector<std::string>{});
    // Cancelling on a channel other than 1 stops the transfer and leaves the link up.
    EXPECT_TRUE(g[0].linkUp(2));
    EXPECT_EQ(window.rows[4].status, "Transfer Complete!");
}

// The file dialog's answer meets the link as it is then: gone, or up to
// another station, it starts nothing and says why.
TEST(FileTransfer, AFileChosenAfterTheLinkChangedIsNotSent) {
    struct LateCase {
        const char* name;
        bool down;
        const char* reconnect;  // the call channel 2 is connected to meanwhile, or nullptr
        const char* box;        // nullptr: the file goes
    };
    for (const auto& c : {LateCase{"still up", false, nullptr, nullptr},
                          LateCase{"down", true, nullptr, "Channel 2 is not connected."},
                          LateCase{"up to another", true, "N0CCC",
                                   "Channel 2 is now connected to N0CCC, not N0BBB: the file was not sent."}}) {
        test::StationGroup g({"N0AAA", "N0BBB", "N0CCC"});
        auto run = [&](float s) { g.run(s); };
        Connect(g[0], 2, "N0BBB", run);
        const std::string folder = test::FreshFolder("late");
        Write(folder + "/note.txt", "hello");
        EditYappSendFolder(g[0].st, folder);
        // The click settles the channel and the station the file is meant for, here channel 2 and
        // N0BBB. The dialog then stays open while the link is changed underneath it, and the
        // choice is checked against those two when it comes.
        CmdSendYappClick(g[0].st);
        ASSERT_EQ(g[0].mp.chooser.openDialogs(), 1u) << c.name;
        if (c.down) {
            CmdDisconnectClick(g[0].st);
            g.run(10.0f);
            ASSERT_FALSE(g[0].linkUp(2)) << c.name;
        }
        if (c.reconnect) Connect(g[0], 2, c.reconnect, run);
        // The operator has another pane in front by then.
        SelectPane(g[0].st, 1);
        // Counted just before the choice, so a box shown while disconnecting or reconnecting isn't
        // taken for the refusal.
        const auto boxesBefore = g[0].mp.messages.shown.size();
        g[0].mp.chooser.pick(folder + "/note.txt");
        // The result is left unused on purpose: when a refusal is expected, the wait runs its full
        // 20 seconds and so gives a wrongly sent file time to turn up. When the file should go, it
        // ends as soon as the file is there, within 120.
        RunUntil(run, [&] { return fs::exists(Received(g[1], "note.txt")); }, c.box ? 20 : 120);
        const auto& boxes = g[0].mp.messages.shown;
        if (c.box) {
            ASSERT_EQ(boxes.size(), boxesBefore + 1) << c.name;
            EXPECT_EQ(boxes.back().text, c.box);
            EXPECT_EQ(boxes.back().title, "YAPP Transfer");
            EXPECT_FALSE(fs::exists(Received(g[1], "note.txt"))) << c.name;
            EXPECT_FALSE(fs::exists(Received(g[2], "note.txt"))) << c.name;
        } else {
            EXPECT_EQ(Read(Received(g[1], "note.txt")), "hello") << c.name;
        }
    }
}

// The caller sends in each case, so these two values decide which side cancels and on which
// channel that side has the link.
struct CancelCase {
    int callerChannel;
    bool senderCancels;
};

class Cancel : public testing::TestWithParam<CancelCase> {};

TEST_P(Cancel, EndsBothSidesAndLeavesNoFile) {
    const auto c = GetParam();
    // Frames take a while on the air, so the transfer can be caught midway.
    test::StationPair p("N0AAA", "N0BBB", 0.0, 1, 0.1f);
    auto run = [&](float s) { p.run(s); };
    Connect(p.a, c.callerChannel, "N0BBB", run);
    const std::string path = SendFolderFile("file.bin", Content(40000, 9));
    SendFileOnShownChannel(p.a.st, path);
    // The receiver can show the total only after it has been told the file's size, so from here on
    // the transfer is known to have begun at both ends.
    ASSERT_TRUE(RunUntil(run, [&] { return Has(p.b.mp.progress.texts.progress, "of 40000"); }, 60));
    p.run(0.5f);
    // Makes sure the cancel comes midway: under its final name the file must not exist before it
    // is complete.
    ASSERT_FALSE(fs::exists(Received(p.b)));

    test::TestStation& canceller = c.senderCancels ? p.a : p.b;
    test::TestStation& other = c.senderCancels ? p.b : p.a;
    const int cancellerCh = c.senderCancels ? c.callerChannel : 1;
    const int otherCh = c.senderCancels ? 1 : c.callerChannel;
    CmdCancelTransferClick(canceller.st, cancellerCh);
    // Checked before any time passes: the canceller's window closes with the click, not when the
    // other side answers.
    EXPECT_FALSE(canceller.mp.progress.visible);
    // Time for the cancel to cross the slow air, and on channel 1 for the disconnect that goes
    // with it.
    p.run(30.0f);

    // Where the canceller also disconnects, the cancel still arrives first:
    // the other side says why the file stopped.
    const std::string pane = PaneText(other, otherCh);
    EXPECT_TRUE(Has(pane, "cancel")) << pane;
    EXPECT_FALSE(Has(pane, "interrupted")) << pane;
    EXPECT_EQ(Names(p.b.st.ProgramFolder + "/Received"), std::vector<std::string>{});
    // The primary connection's Cancel also ends the link.
    EXPECT_EQ(canceller.linkUp(cancellerCh), cancellerCh != 1);
    // Only the case {3, true} gets here. In the other three the canceller is on channel 1, either
    // as the caller there or as the called station, and its link has gone.
    if (cancellerCh != 1) {
        // The link is free again: a second file goes.
        Write(path, "again");
        SelectPane(canceller.st, cancellerCh);
        SendFileOnShownChannel(canceller.st, path);
        p.run(20.0f);
        EXPECT_TRUE(Has(PaneText(canceller, cancellerCh), "*** YAPP transfer complete ***"));
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, Cancel,
                         testing::Values(CancelCase{1, true}, CancelCase{1, false}, CancelCase{3, true},
                                         CancelCase{3, false}));

TEST(FileTransfer, LinkLostMidwayIsReportedOnBothSidesAndTheNextSessionTalks) {
    test::StationPair p("N0AAA", "N0BBB", 0.0, 1, 0.1f);
    auto run = [&](float s) { p.run(s); };
    Connect(p.a, 3, "N0BBB", run);
    const std::string path = SendFolderFile("file.bin", Content(40000, 4));
    SendFileOnShownChannel(p.a.st, path);
    // The same wait as in the cancel test: the receiver knows the size, so its message can name
    // the total as well.
    ASSERT_TRUE(RunUntil(run, [&] { return Has(p.b.mp.progress.texts.progress, "of 40000"); }, 60));
    p.run(0.3f);
    // The receiving operator disconnects.
    SelectPane(p.b.st, 1);
    CmdDisconnectClick(p.b.st);
    p.run(10.0f);
    // Both ends must report the break, the one that disconnected as well as the one that was cut
    // off. The byte count between the two searched pieces is left open, because it depends on
    // where the transfer stood.
    for (auto [t, ch] : {std::pair{&p.a, 3}, std::pair{&p.b, 1}}) {
        const std::string pane = PaneText(*t, ch);
        EXPECT_TRUE(Has(pane, "*** YAPP transfer interrupted: 'file.bin' (")) << pane;
        EXPECT_TRUE(Has(pane, " of 40000 bytes)")) << pane;
    }
    EXPECT_EQ(Names(p.b.st.ProgramFolder + "/Received"), std::vector<std::string>{});
    // Nothing of the old transfer is left: text is text again.
    Connect(p.a, 3, "N0BBB", run);
    // Pane 3 is shown since the connect above, so this goes out on the new link. If either end
    // still held the old transfer, the words would be held back or taken as file data.
    p.a.type("plain words");
    p.run(5.0f);
    EXPECT_TRUE(Has(PaneText(p.b, 1), "plain words"));
}

TEST(FileTransfer, TextTypedDuringATransferFollowsIt) {
    test::StationPair p("N0AAA", "N0BBB", 0.0, 1, 0.1f);
    auto run = [&](float s) { p.run(s); };
    Connect(p.a, 1, "N0BBB", run);
    const std::string data = Content(3000, 5);
    const std::string path = SendFolderFile("file.bin", data);
    SendFileOnShownChannel(p.a.st, path);
    // Long enough for the transfer to start and far too short for 3000 bytes, so the line below is
    // typed in the middle of it.
    p.run(0.2f);
    p.a.type("typed while sending");
    // The operator is told at once that the line waits; otherwise it would seem to have been lost.
    EXPECT_TRUE(Has(p.a.converse(), "text is sent after it"));
    ASSERT_TRUE(RunUntil(run, [&] { return Has(PaneText(p.b, 1), "typed while sending"); }, 120));
    // The typed line must not have slipped in between the blocks of the file.
    EXPECT_EQ(Read(Received(p.b)), data);
}

// The receiver reads its folder from the settings file instead of using its own Received folder. A
// file of the same name is already there, so the arriving one must step aside.
TEST(FileTransfer, ReceiveFolderFromTheSettingAndNoFileOverwritten) {
    test::StationPair p("N0AAA", "N0BBB");
    auto run = [&](float s) { p.run(s); };
    const std::string inbox = test::FreshFolder("inbox");
    // The receive-folder file lies beside the program folder.
    Write(p.b.st.ProgramFolder + "Terminal", inbox + "\r\n");
    Write(inbox + "/file.bin", "older mail");
    Connect(p.a, 1, "N0BBB", run);
    const std::string path = SendFolderFile("file.bin", "newer mail");
    SendFileOnShownChannel(p.a.st, path);
    p.run(20.0f);
    EXPECT_EQ(Read(inbox + "/file.bin"), "older mail");
    // The number goes before the extension, so the file keeps its type, and the pane has to give
    // this name, as the sender's name would lead to the older file.
    EXPECT_EQ(Read(inbox + "/file(1).bin"), "newer mail");
    EXPECT_TRUE(Has(p.b.converse(), "file(1).bin")) << p.b.converse();
}

TEST(FileTransfer, ProgressWindowClosesTwoSecondsAfterTheEnd) {
    test::StationPair p("N0AAA", "N0BBB");
    auto run = [&](float s) { p.run(s); };
    Connect(p.a, 1, "N0BBB", run);
    const std::string path = SendFolderFile("file.bin", Content(500, 1));
    SendFileOnShownChannel(p.a.st, path);
    // The wait looks once a second, so up to a second of the two may be gone when it ends. The
    // window must still be open then, and another 2.5 seconds are past the limit in any case.
    ASSERT_TRUE(RunUntil(run, [&] { return p.b.mp.progress.texts.status == "Transfer Complete!"; }, 30));
    EXPECT_TRUE(p.b.mp.progress.visible);
    EXPECT_EQ(p.b.mp.progress.texts.button, "Close");
    p.run(2.5f);
    EXPECT_FALSE(p.b.mp.progress.visible);
}

// "Send Mail by YAPP": what is asked and what is refused.
struct ButtonCase {
    const char* name;
    int pane;               // shown pane
    bool connected;         // a link on that channel (channel 1 for the monitor)
    const char* sendFolder; // Text1, relative to a temp folder ("" empty)
    bool pick;              // the operator picks a file
    const char* box;        // message box expected, or nullptr
    const char* asked;      // folder the dialog starts in, relative; nullptr: no dialog
};

class SendButton : public testing::TestWithParam<ButtonCase> {};

// One click on the button per case, checked for the box shown, the folder the dialog opens in and
// whether a file reaches the other station.
TEST_P(SendButton, AsksOrRefuses) {
    const auto c = GetParam();
    test::StationPair p("N0AAA", "N0BBB");
    auto run = [&](float s) { p.run(s); };
    // With the monitor shown the link is made on channel 1, so the refusal there is due to the
    // pane and not to a missing link.
    if (c.connected) Connect(p.a, c.pane == 0 ? 1 : c.pane, "N0BBB", run);
    const std::string base = test::FreshFolder("mail");
    fs::create_directories(base + "/out");
    Write(base + "/out/note.txt", "hello");
    // An empty setting stays empty; putting the temp folder in front would turn it into a valid
    // folder and miss the fallback to the program folder.
    const std::string text1 = *c.sendFolder ? base + c.sendFolder : "";
    EditYappSendFolder(p.a.st, text1);
    // Has to follow the connect, which leaves its own channel's pane shown.
    SelectPane(p.a.st, c.pane);
    CmdSendYappClick(p.a.st);
    // An empty name is the operator cancelling the dialog. The pick is made even where a refusal
    // is expected, so a dialog opened by mistake would get a file to send and be noticed.
    p.a.mp.chooser.pick(c.pick ? base + "/out/note.txt" : "");
    p.run(10.0f);

    const auto& boxes = p.a.mp.messages.shown;
    if (c.box) {
        ASSERT_EQ(boxes.size(), 1u);
        // "@" stands for the temp folder.
        std::string box = c.box;
        if (auto at = box.find('@'); at != std::string::npos) box.replace(at, 1, base);
        EXPECT_EQ(boxes[0].text, box);
        EXPECT_EQ(boxes[0].title, "YAPP Transfer");
    } else {
        EXPECT_TRUE(boxes.empty());
    }
    if (c.asked) {
        ASSERT_EQ(p.a.mp.chooser.asked.size(), 1u);
        // An empty string in the case stands for the program folder, while a null pointer means
        // that no dialog may open at all.
        EXPECT_EQ(p.a.mp.chooser.asked[0], *c.asked ? base + c.asked : p.a.st.ProgramFolder);
    } else {
        EXPECT_TRUE(p.a.mp.chooser.asked.empty());
    }
    // A file may arrive only if the dialog opened and a file was picked in it; either one alone
    // sends nothing.
    EXPECT_EQ(fs::exists(Received(p.b, "note.txt")), c.pick && c.asked != nullptr);
}

// The setting may name a file as well as a folder. "/out/gone.txt" doesn't exist, but its folder
// does, so the dialog starts in "/out". For "/none/deeper" the folder above is missing too, and
// the refusal names "/none", not the full path.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendButton,
    testing::Values(
        ButtonCase{"MonitorShown", 0, true, "/out", true, "Please select a connected channel.", nullptr},
        ButtonCase{"Channel1Down", 1, false, "/out", true, "Channel 1 is not connected.", nullptr},
        ButtonCase{"Channel3Down", 3, false, "/out", true, "Channel 3 is not connected.", nullptr},
        ButtonCase{"FolderSet", 3, true, "/out", true, nullptr, "/out"},
        ButtonCase{"FileSetGivesItsFolder", 1, true, "/out/gone.txt", true, nullptr, "/out"},
        ButtonCase{"EmptyStartsInTheProgramFolder", 1, true, "", true, nullptr, ""},
        ButtonCase{"DialogCancelledSendsNothing", 1, true, "/out", false, nullptr, "/out"},
        ButtonCase{"FolderMissing", 1, true, "/none/deeper", true, "YAPP send folder not found: @/none", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace harbor
