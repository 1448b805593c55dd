// Every way a receive ends, between two whole stations on the simulated air.
// The far station speaks through its link by hand, as a station that is not
// a well-behaved sender would: a start and then chat, a two-byte cancel,
// silence. What counts is what the receiving station shows, answers and
// leaves in its receive folder.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "ax25/link_frames.h"
#include "station/channel/file_transfer.h"
#include "station/channel/links.h"
#include "station/channel/panes.h"
#include "station/transport/tcp_link.h"
#include "support/test_files.h"
#include "support/test_station.h"
#include "support/text_checks.h"
#include "support/yapp_packets.h"

namespace harbor {
namespace {

using test::B;
using test::Content;
using test::Dt;
using test::Has;
using test::Hd;
using test::kEf;
using test::kEt;
using test::kSi;
using test::Names;
using test::Read;
using test::SendFolderFile;

namespace fs = std::filesystem;

bool HasPartFile(const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.starts_with(".yapp-receive-"); });
}

// N0AAA receives on channel `rx`; N0BBB is the far station. Channel 1 takes
// N0BBB's call; on channel 3 N0AAA calls N0BBB, whose channel 1 takes it.
struct Air {
    // With rx 1 the far station calls from its channel 2, so N0AAA takes the call on channel 1.
    // With rx 3 N0AAA calls from its own channel 3 and the far end is channel 1. The variable k is
    // the caller's channel in either case.
    explicit Air(int rx) : rx(rx), far(rx == 1 ? 2 : 1), p("N0AAA", "N0BBB", 0.0, 1, 0.1f) {
        test::TestStation& caller = rx == 1 ? p.b : p.a;
        const int k = rx == 1 ? far : rx;
        SelectPane(caller.st, k);
        caller.type(rx == 1 ? "C N0AAA" : "C N0BBB");
        // Up to 100 steps of 0.1 s, so 10 s of simulated time to connect. The loop leaves early
        // once both ends are up.
        for (int i = 0; i < 100 && !(p.a.linkUp(rx) && p.b.linkUp(far)); ++i) p.run(0.1f);
        EXPECT_TRUE(p.a.linkUp(rx) && p.b.linkUp(far));
        SelectPane(p.a.st, rx);
        SelectPane(p.b.st, far);
        // Drops the frames of the connection itself, so that a test's first look at sent() starts
        // clean.
        sent();
    }

    // The far station puts fields on its link as they are.
    void push(std::initializer_list<Bytes> fields) {
        // Each element becomes one information field of its own, put straight on the link without
        // the far station's YAPP sender. That lets a test leave out or break steps of the
        // protocol. The fields need a p.run afterwards to cross the air.
        for (const auto& f : fields) p.b.st.channels[far].link.sendField(p.b.st.Now(), f);
        DrainLinks(p.b.st);
    }
    // The information fields N0AAA has sent since the last look, as hex.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const auto& frame : p.a.takeSent()) {
            auto f = DecodeFrame(frame);
            // A control byte with its lowest bit clear is an information frame. Acknowledgements
            // and connection frames are left out, so tests see only what the receiver answers.
            if (f && (f->control & 0x01) == 0) out.push_back(test::Hex(f->info()));
        }
        return out;
    }
    std::string pane() { return p.a.converse(); }
    std::string folder() { return p.a.st.ProgramFolder + "/Received"; }
    std::vector<std::string> received() { return Names(folder()); }

    int rx;
    int far;
    test::StationPair p;
};

// 18 is the first byte of a CN packet. Looking at the start of the field keeps an 18 inside other
// data from counting.
bool SentCancel(const std::vector<std::string>& fields) {
    return std::any_of(fields.begin(), fields.end(), [](const std::string& f) { return f.starts_with("18"); });
}

// ---- text where a packet should be -------------------------------------------------

enum class Phase { AfterStart, InData, AfterEndOfFile };

struct TextCase {
    const char* name;
    int rx;
    Phase phase;
};

class TextInsteadOfPackets : public testing::TestWithParam<TextCase> {};

TEST_P(TextInsteadOfPackets, EndsTheReceiveAndIsShown) {
    const TextCase c = GetParam();
    Air air(c.rx);
    air.push({kSi});
    if (c.phase != Phase::AfterStart) air.push({Hd("chat.txt", c.phase == Phase::InData ? "300" : "5"), Dt("xxxxx")});
    if (c.phase == Phase::AfterEndOfFile) air.push({kEf});
    air.p.run(3.0f);
    air.sent();

    air.push({ToBytes("hello there\r")});
    air.p.run(2.0f);
    air.push({ToBytes("second line\r")});
    air.p.run(2.0f);

    const std::string pane = air.pane();
    EXPECT_TRUE(Has(pane, "hello there")) << pane;
    EXPECT_TRUE(Has(pane, "second line")) << pane;
    switch (c.phase) {
    case Phase::AfterStart:
        EXPECT_TRUE(Has(pane, "*** YAPP transfer ended: text came instead of a file\r\n")) << pane;
        EXPECT_EQ(air.received(), std::vector<std::string>{});
        // An SI inside chat is no transfer to cancel.
        EXPECT_FALSE(SentCancel(air.sent()));
        break;
    case Phase::InData:
        EXPECT_TRUE(Has(pane, "*** YAPP transfer ended: text came instead of file data, 'chat.txt' (5 of 300 bytes) "
                              "not saved\r\n"))
            << pane;
        EXPECT_EQ(air.received(), std::vector<std::string>{}) << "no file, no part file";
        EXPECT_TRUE(SentCancel(air.sent()));
        EXPECT_EQ(air.p.a.mp.progress.texts.status, "Transfer Failed");
        break;
    case Phase::AfterEndOfFile:
        EXPECT_TRUE(Has(pane, "*** YAPP receive complete ***")) << pane;
        EXPECT_EQ(air.received(), std::vector<std::string>{"chat.txt"});
        EXPECT_EQ(Read(air.folder() + "/chat.txt"), "xxxxx");
        break;
    }

    // Nothing of it is left: the far station's next file arrives as a file.
    const std::string data = Content(700, 3);
    const std::string path = SendFolderFile("next.bin", data);
    SendFileOnShownChannel(air.p.b.st, path);
    for (int i = 0; i < 120 && !fs::exists(air.folder() + "/next.bin"); ++i) air.p.run(1.0f);
    EXPECT_EQ(Read(air.folder() + "/next.bin"), data);
}

// The names become part of the test names, so they have to be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Phases, TextInsteadOfPackets,
    testing::Values(TextCase{"Channel1AfterStart", 1, Phase::AfterStart},
                    TextCase{"Channel3AfterStart", 3, Phase::AfterStart},
                    TextCase{"Channel1InData", 1, Phase::InData}, TextCase{"Channel3InData", 3, Phase::InData},
                    TextCase{"Channel1AfterEndOfFile", 1, Phase::AfterEndOfFile},
                    TextCase{"Channel3AfterEndOfFile", 3, Phase::AfterEndOfFile}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Text that shares a field with a packet, behind it: a station whose header
// claims less than it sent, or a stack that joins what is written close
// together. It is the station's text, and it ends the receive as text would.
TEST(TextBehindAPacket, IsShownAndEndsTheReceive) {
    for (int rx : {1, 3}) {
        SCOPED_TRACE(rx);
        Air air(rx);
        air.push({kSi});
        air.p.run(2.0f);
        Bytes field = Hd("chat.txt", "300");
        const Bytes text = ToBytes("text after the header\r");
        field.insert(field.end(), text.begin(), text.end());
        air.push({field});
        air.p.run(2.0f);
        const std::string pane = air.pane();
        EXPECT_TRUE(Has(pane, "text after the header")) << pane;
        EXPECT_TRUE(Has(pane, "*** YAPP transfer ended: text came instead of file data")) << pane;
        EXPECT_TRUE(SentCancel(air.sent()));
        EXPECT_EQ(air.received(), std::vector<std::string>{});
    }
}

// ---- cancel from the far station, then a new start ----------------------------------

struct CancelCase {
    const char* name;
    int rx;
    // The bytes are 0x18, the length of the reason and the reason. The form 18 01 announces one
    // byte of reason that never comes, 18 00 has none, and 18 03 carries all three of its bytes.
    Bytes cancel;
    bool startAtOnce;  // the new SI queued right behind the CN
};

class FarCancelThenStart : public testing::TestWithParam<CancelCase> {};

TEST_P(FarCancelThenStart, IsAnsweredAtOnceAndTheNextFileArrives) {
    const CancelCase& c = GetParam();
    Air air(c.rx);
    // 256 of 600 bytes leave the first file open, so the cancel has a part file to clear away.
    air.push({kSi, Hd("first.txt", "600"), Dt(std::string(256, 'a'))});
    air.p.run(3.0f);
    ASSERT_TRUE(HasPartFile(air.received()));
    air.sent();

    const std::string data = Content(300, 5);
    // One data packet carries at most 256 bytes, so 300 bytes go as 256 and 44.
    const std::vector<Bytes> next{kSi, Hd("second.bin", "300"), Dt(data.substr(0, 256)), Dt(data.substr(256)), kEf,
                                  kEt};
    air.push({c.cancel});
    // This is the hard case for the two-byte cancel: a receiver that waited for the announced
    // reason byte would take the first byte of this SI for it and miss the new start.
    if (c.startAtOnce)
        for (const auto& f : next) air.push({f});
    bool answered = false;
    // Ten steps of 0.1 s make the one second allowed. The answers have to be gathered in every
    // step because sent() returns each field only once.
    for (int i = 0; i < 10 && !answered; ++i) {
        air.p.run(0.1f);
        for (const auto& f : air.sent()) answered = answered || f == "06 05";
    }
    EXPECT_TRUE(answered) << "CA within 1 s";
    if (!c.startAtOnce)
        for (const auto& f : next) air.push({f});
    air.p.run(10.0f);

    // An exact comparison: second.bin is there and neither first.txt nor its part file is left
    // beside it.
    EXPECT_EQ(air.received(), std::vector<std::string>{"second.bin"});
    EXPECT_EQ(Read(air.folder() + "/second.bin"), data);
    const std::string pane = air.pane();
    EXPECT_TRUE(Has(pane, "*** YAPP transfer cancelled")) << pane;
    EXPECT_TRUE(Has(pane, "*** YAPP receive complete ***")) << pane;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FarCancelThenStart,
    testing::Values(CancelCase{"TwoBytesChannel1", 1, B({0x18, 0x01}), false},
                    CancelCase{"TwoBytesChannel3", 3, B({0x18, 0x01}), false},
                    CancelCase{"TwoBytesStartAtOnceChannel1", 1, B({0x18, 0x01}), true},
                    CancelCase{"TwoBytesStartAtOnceChannel3", 3, B({0x18, 0x01}), true},
                    CancelCase{"EmptyReasonChannel1", 1, B({0x18, 0x00}), true},
                    CancelCase{"WithReasonChannel3", 3, B({0x18, 0x03, 'b', 'y', 'e'}), true}),
    [](const testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// ---- a refused file, then a new start ----------------------------------------------

class RefusedThenStart : public testing::TestWithParam<int> {};

// A file announced far beyond what a receive takes is refused with CN. The
// sender, not waiting for our CN's answer, starts again at once with a file
// that fits: its new SI ends the refusal, and the new file arrives.
TEST_P(RefusedThenStart, TheNextSiIsAnsweredAndTheFileArrives) {
    Air air(GetParam());
    air.push({kSi, Hd("huge.bin", "99999999999")});
    air.p.run(2.0f);
    ASSERT_TRUE(SentCancel(air.sent())) << "the huge file is refused";
    ASSERT_TRUE(Has(air.pane(), "is larger than")) << air.pane();

    const std::string data = Content(300, 8);
    air.push({kSi});
    air.p.run(1.0f);
    const auto answers = air.sent();
    EXPECT_NE(std::find(answers.begin(), answers.end(), "06 01"), answers.end()) << "RR to the new SI";
    air.push({Hd("next.bin", "300"), Dt(data.substr(0, 256)), Dt(data.substr(256)), kEf, kEt});
    air.p.run(5.0f);
    EXPECT_EQ(air.received(), std::vector<std::string>{"next.bin"});
    EXPECT_EQ(Read(air.folder() + "/next.bin"), data);
    EXPECT_TRUE(Has(air.pane(), "*** YAPP receive complete ***")) << air.pane();
}

INSTANTIATE_TEST_SUITE_P(Channels, RefusedThenStart, testing::Values(1, 3),
                         [](const testing::TestParamInfo<int>& info) { return "Channel" + std::to_string(info.param); });

// ---- silence -----------------------------------------------------------------------

struct QuietCase {
    const char* name;
    int rx;
    // With true a header and 100 of 900 bytes come before the silence. With false there is only
    // the SI, so no file can be named in the message.
    bool header;
};

class Silence : public testing::TestWithParam<QuietCase> {};

// The limit is 60 s from the last field heard. That field arrives during the first second, so
// after 1 + 58 = 59 s the limit cannot have passed yet, and after 61 s it must have. This pins the
// time from both sides without knowing how long the field was on the air.
TEST_P(Silence, AfterSixtySecondsEndsTheReceiveOnBothSides) {
    const QuietCase c = GetParam();
    Air air(c.rx);
    air.push({kSi});
    if (c.header) air.push({Hd("slow.txt", "900"), Dt(std::string(100, 's'))});
    air.p.run(1.0f);
    air.sent();
    // The operator's line waits for the transfer.
    air.p.a.type("anyone there?");

    air.p.run(58.0f);
    EXPECT_FALSE(Has(air.pane(), "timed out"));
    // The held line and the cancel must both still be waiting at this point. Calling sent() here
    // also empties the list, so the fields read later come from the timeout on.
    EXPECT_FALSE(SentCancel(air.sent()));
    air.p.run(2.0f);

    const std::string pane = air.pane();
    EXPECT_TRUE(Has(pane, c.header ? "*** YAPP transfer timed out: nothing heard for 60 s, 'slow.txt' (100 of 900 bytes) "
                                     "not saved\r\n"
                                   : "*** YAPP transfer timed out: nothing heard for 60 s\r\n"))
        << pane;
    // The far station hears why, and the held line follows.
    std::vector<std::string> fields = air.sent();
    ASSERT_FALSE(fields.empty());
    // 16 is hexadecimal for 22, the length of the reason "nothing heard for 60 s". Being in front
    // matters: the held line sent before the CN would reach the far station in the middle of its
    // transfer.
    EXPECT_TRUE(fields.front().starts_with("18 16")) << fields.front();
    air.p.run(3.0f);
    SelectPane(air.p.b.st, air.far);
    const std::string farPane = air.p.b.converse();
    EXPECT_TRUE(Has(farPane, "nothing heard for 60 s")) << farPane;
    EXPECT_TRUE(Has(farPane, "anyone there?")) << farPane;
    EXPECT_EQ(air.received(), std::vector<std::string>{});

    // What the far station says now is text.
    air.push({ToBytes("sorry, went for coffee\r")});
    air.p.run(2.0f);
    EXPECT_TRUE(Has(air.pane(), "sorry, went for coffee"));
}

INSTANTIATE_TEST_SUITE_P(Phases, Silence,
                         testing::Values(QuietCase{"Channel1AfterStart", 1, false},
                                         QuietCase{"Channel3AfterStart", 3, false},
                                         QuietCase{"Channel1InData", 1, true}, QuietCase{"Channel3InData", 3, true}),
                         [](const testing::TestParamInfo<QuietCase>& info) { return std::string(info.param.name); });

// ---- the part file -----------------------------------------------------------------

enum class End { FarCancels, WeCancel, Failure, Silence, LinkLoss, TncClosed };

struct PartCase {
    const char* name;
    int rx;
    // Says how the transfer is broken off once 256 of 600 bytes have been written.
    End end;
};

class PartFile : public testing::TestWithParam<PartCase> {};

// Six ways to end a receive, each with an open part file. Whatever the cause, the folder has to be
// empty within 10 s, and a further 60 s later the channel must be free again.
TEST_P(PartFile, GoesOnEveryEndButSuccess) {
    const PartCase c = GetParam();
    Air air(c.rx);
    air.push({kSi, Hd("part.txt", "600"), Dt(std::string(256, 'p'))});
    air.p.run(3.0f);
    ASSERT_TRUE(HasPartFile(air.received()));

    switch (c.end) {
    case End::FarCancels: air.push({B({0x18, 0x00})}); break;
    // The operator of N0AAA cancels. The far station never sends the CA, since nothing on its side
    // is really sending a file.
    case End::WeCancel: CmdCancelTransferClick(air.p.a.st, c.rx); break;
    // The end of file comes 344 bytes short.
    case End::Failure: air.push({kEf}); break;
    // One second beyond the 60 s limit for silence.
    case End::Silence: air.p.run(61.0f); break;
    case End::LinkLoss:
        // The disconnect command is given no channel, so the right pane has to be selected first.
        SelectPane(air.p.b.st, air.far);
        CmdDisconnectClick(air.p.b.st);
        break;
    case End::TncClosed:
        // Here N0AAA loses its own TCP link, so clearing up cannot depend on an answer from the
        // far station.
        air.p.a.mp.tcp.setState(TcpState::Closed);
        WskissClose(air.p.a.st);
        break;
    }
    air.p.run(10.0f);
    EXPECT_EQ(air.received(), std::vector<std::string>{});
    // Not even a cancel that is never answered holds the link.
    air.p.run(60.0f);
    // A cancel nobody answers must run out by itself, or the channel would stay taken for the next
    // file.
    EXPECT_FALSE(TransferActive(air.p.a.st, c.rx));
}

// Builds each end once for channel 1 and once for channel 3, which makes 12 cases. A new way to
// end needs one more pair here and a branch in the test's switch.
std::vector<PartCase> PartCases() {
    std::vector<PartCase> out;
    const std::pair<End, const char*> ends[] = {{End::FarCancels, "FarCancels"}, {End::WeCancel, "WeCancel"},
                                                {End::Failure, "Failure"},       {End::Silence, "Silence"},
                                                {End::LinkLoss, "LinkLoss"},     {End::TncClosed, "TncClosed"}};
    for (int rx : {1, 3})
        for (auto [end, name] : ends) out.push_back({name, rx, end});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Ends, PartFile, testing::ValuesIn(PartCases()),
                         [](const testing::TestParamInfo<PartCase>& info) {
                             // The channel has to be in the name, because each end occurs twice
                             // and test names must be unique, as in "SilenceChannel1" and
                             // "SilenceChannel3".
                             return std::string(info.param.name) + "Channel" + std::to_string(info.param.rx);
                         });

TEST(PartFile, StaleOnesFromACrashAreClearedAtStartAndNothingElse) {
    test::TestStation t;
    const std::string folder = t.st.ProgramFolder + "/Received";
    // Makes a folder whose name fits the pattern of a part file, and the receive folder above it
    // on the way. It must survive, since only plain files are cleared.
    fs::create_directories(folder + "/.yapp-receive-3.part");
    // Near misses of the pattern: no number, something behind ".part", a letter before the digit,
    // no prefix and no leading dot. The list has to stay sorted because it is compared with the
    // sorted result of Names.
    const std::vector<std::string> kept{".yapp-receive-.part", ".yapp-receive-1.part.txt", ".yapp-receive-3.part",
                                        ".yapp-receive-x1.part", "notes.part", "yapp-receive-1.part"};
    // The one name that is already a folder is skipped, as it cannot be opened as a file.
    for (const auto& name : kept)
        if (name != ".yapp-receive-3.part") std::ofstream(folder + "/" + name) << "keep";
    std::ofstream(folder + "/.yapp-receive-1.part") << "half a file";
    std::ofstream(folder + "/.yapp-receive-27.part") << "another half";
    // Loading is the step that clears, so everything has to lie in the folder before it.
    t.load();
    EXPECT_EQ(Names(folder), kept);
}

TEST(PartFile, StaleOnesAreClearedInTheConfiguredFolder) {
    test::TestStation t;
    const std::string inbox = test::FreshFolder("inbox");
    // Has to be written before load, which takes the receive folder from it and clears there and
    // not in the default folder.
    std::ofstream(t.st.ProgramFolder + "Terminal") << inbox << "\r\n";
    std::ofstream(inbox + "/.yapp-receive-1.part") << "half a file";
    std::ofstream(inbox + "/mail.txt") << "mail";
    t.load();
    EXPECT_EQ(Names(inbox), std::vector<std::string>{"mail.txt"});
}

}  // namespace
}  // namespace harbor
