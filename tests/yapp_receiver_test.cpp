// The receiver fed information fields by hand: where files land and under
// which names, what it answers, and how it ends a transfer it cannot keep.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "platform/native_file_system.h"
#include "support/frames.h"
#include "support/test_station.h"
#include "support/yapp_packets.h"
#include "core/text.h"
#include "yapp/yapp_names.h"
#include "yapp/yapp_receiver.h"

namespace harbor {
namespace {

using test::B;
using test::Dt;
using test::Hd;
using test::kCa;
using test::kEf;
using test::kEt;
using test::kSi;

using Kind = YappEvent::Kind;

// Passes everything to the machine's folder but can refuse writes and renames.
class FaultyFileSystem : public NativeFileSystem {
public:
    // Read when a file is opened, so a test must set it before the header arrives. Each writer
    // then counts down its own copy.
    std::size_t writeLimit = SIZE_MAX;  // bytes a writer takes before failing
    bool renameFails = false;

    // A failed open is passed on as null, so real errors of the folder still reach the receiver
    // through this wrapper.
    std::unique_ptr<FileWriter> openWrite(const std::string& path) override {
        auto inner = NativeFileSystem::openWrite(path);
        if (!inner) return nullptr;
        return std::make_unique<Writer>(std::move(inner), writeLimit);
    }
    // A refused rename leaves the source file where it was, which lets a test check that the
    // receiver removes it. From then on lastError() keeps giving the made-up reason, since denied_
    // is never reset.
    bool rename(const std::string& from, const std::string& to) override {
        if (renameFails) {
            denied_ = true;
            return false;
        }
        return NativeFileSystem::rename(from, to);
    }
    std::string lastError() const override { return denied_ ? "Permission denied" : NativeFileSystem::lastError(); }

private:
    struct Writer : FileWriter {
        Writer(std::unique_ptr<FileWriter> w, std::size_t limit) : inner(std::move(w)), left(limit) {}
        // Refuses a piece whole when it does not fit and passes none of it on. With a limit of
        // 300, a first write of 256 leaves 44 and a second write of 256 fails.
        bool write(std::string_view data) override {
            if (data.size() > left) return false;
            left -= data.size();
            return inner->write(data);
        }
        bool close() override { return inner->close(); }
        std::unique_ptr<FileWriter> inner;
        std::size_t left;
    };
    bool denied_ = false;
};

// A receiver with its own file system and folder, plus a record of what it reported. The folder
// callback captures this, so an Rx must stay where it was built and must not be copied or moved.
struct Rx {
    // An empty folder argument means "in" below the fresh root. Nothing here creates that folder:
    // tests that put something in it beforehand create it themselves, the others leave it to the
    // receiver.
    explicit Rx(YappPolicy policy = PrimaryYappPolicy(), std::string in = "")
        : root(test::FreshFolder("yapp-rx")),
          folder(in.empty() ? root + "/in" : std::move(in)),
          rx(std::move(policy), fs, [this] { return folder; }) {}

    // Feeds fields; the answers as hex.
    std::string feed(std::initializer_list<Bytes> fields) {
        // Answers to the fields of one call are run together, so "06 01 06 02" is two packets.
        // Events are different: they pile up over calls until a test clears them.
        Bytes answers;
        for (const auto& f : fields) {
            // Overwritten with each field, so after a call it tells only whether the receiver
            // claimed the last one. False means the field is ordinary text for the pane.
            taken = rx.onInfo(f);
            for (auto& a : rx.takeFields()) answers.insert(answers.end(), a.begin(), a.end());
            for (auto& e : rx.takeEvents()) events.push_back(e);
        }
        return test::Hex(answers);
    }
    std::string texts() const {
        std::string out;
        for (const auto& e : events)
            if (e.kind == Kind::Text) out += e.text;
        return out;
    }
    bool has(Kind k) const {
        return std::any_of(events.begin(), events.end(), [k](const YappEvent& e) { return e.kind == k; });
    }
    // The receive folder as name and content. A subfolder appears as "<folder>" and an unreadable
    // file as "?", so neither is left out of a comparison without notice.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> out;
        for (const auto& name : fs.list(folder))
            out[name] = fs.isFile(folder + "/" + name) ? fs.read(folder + "/" + name).value_or("?") : "<folder>";
        return out;
    }

    // The order matters: members are built from top to bottom, folder is made from root, and the
    // receiver keeps using the file system and the folder, so it comes after them and is destroyed
    // before them.
    FaultyFileSystem fs;
    std::string root, folder;
    YappReceiver rx;
    std::vector<YappEvent> events;
    bool taken = false;
};

// ---- names ------------------------------------------------------------------------

struct NameCase {
    const char* label;
    // Raw bytes as sent. Some literals are split in two because a hex escape swallows the hex
    // digits after it: "\x01b" would be one escape, not the byte 01 and a "b".
    std::string sent;
    std::string saved;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class YappReceivedNames : public testing::TestWithParam<NameCase> {};

TEST_P(YappReceivedNames, StayInTheReceiveFolder) {
    Rx r;
    r.feed({kSi, Hd(GetParam().sent, "5"), Dt(5), kEf, kEt});
    // The whole map is compared, so exactly one file with the full five bytes may remain, and no
    // temporary file beside it.
    EXPECT_EQ((r.files()), (std::map<std::string, std::string>{{GetParam().saved, "xxxxx"}}));
    // Nothing beside the receive folder.
    EXPECT_EQ(NativeFileSystem().list(r.root), std::vector<std::string>{"in"});
    EXPECT_NE(r.texts().find("*** YAPP saved to: '" + r.folder + "/" + GetParam().saved + "'\r\n"), std::string::npos)
        << r.texts();
}

// What the cases pin down: only the part after the last slash, backslash or drive colon counts,
// control characters go, and dots and spaces are stripped from the front. For ". .
// .yapp-receive-1.part" that leaves "yapp-receive-1.part", so a sent name cannot take the dotted
// form of a temporary file. If nothing is left, as with ".." or "dir/", the file becomes YAPP.DAT.
// Rx passes no charsets, so bytes that are not UTF-8 are read here as Latin-1.
INSTANTIATE_TEST_SUITE_P(
    Hostile, YappReceivedNames,
    testing::Values(NameCase{"ParentFolders", "../../etc/passwd", "passwd"},
                    NameCase{"Absolute", "/etc/passwd", "passwd"},
                    NameCase{"DosPath", "C:\\MAIL\\OUT.TXT", "OUT.TXT"},
                    NameCase{"DriveOnly", "C:AUTOEXEC.BAT", "AUTOEXEC.BAT"},
                    NameCase{"DosParents", "..\\..\\boot.ini", "boot.ini"},
                    NameCase{"MiddleParent", "x/../y", "y"},
                    NameCase{"DotDot", "..", "YAPP.DAT"},
                    NameCase{"Dot", ".", "YAPP.DAT"},
                    NameCase{"Dots", "....", "YAPP.DAT"},
                    NameCase{"Hidden", ".profile", "profile"},
                    NameCase{"LikeOurPartFile", ".yapp-receive-1.part", "yapp-receive-1.part"},
                    NameCase{"HiddenBehindSpaces", ". . .yapp-receive-1.part", "yapp-receive-1.part"},
                    NameCase{"Empty", "", "YAPP.DAT"},
                    NameCase{"Spaces", "   ", "YAPP.DAT"},
                    NameCase{"FolderOnly", "dir/", "YAPP.DAT"},
                    NameCase{"ControlBytes", "a\x01" "b\x1f\x7f.txt", "ab.txt"},
                    NameCase{"LineBreaks", "\r\nfake\r\n", "fake"},
                    NameCase{"C1Controls", "\x9b" "2Jc\x85" "1.txt", "2Jc1.txt"},
                    NameCase{"Trimmed", "  report.txt  ", "report.txt"},
                    // Written as UTF-8: the file system shows the characters the pane shows.
                    NameCase{"Latin1", "caf\xe9.txt", "caf\xc3\xa9.txt"},
                    NameCase{"Latin1Umlauts", "Gr\xf6\xdf" "e \xe4.txt", "Gr\xc3\xb6\xc3\x9f" "e \xc3\xa4.txt"},
                    NameCase{"Long", std::string(240, 'a') + ".txt", std::string(196, 'a') + ".txt"},
                    // A UTF-8 name (QtTermTCP) is kept as it came; its bytes 80..9F are parts of letters.
                    NameCase{"Utf8", "caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},
                    NameCase{"Utf8ContinuationBytesOfC1Value", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x98\xba.txt",
                             "Gr\xc3\xbc\xc3\x9f" "e \xe2\x98\xba.txt"},
                    NameCase{"Utf8C1Control", "\xc2\x9b" "2J\xc3\xa9.txt", "2J\xc3\xa9.txt"},
                    NameCase{"Utf8ParentFolders", "../../\xc3\xa9t\xc3\xa9.sh", "\xc3\xa9t\xc3\xa9.sh"},
                    NameCase{"Utf8LongCutBetweenCharacters", [] {
                                 std::string n;
                                 // 110 letters of two bytes and ".txt" make 224 bytes, which is
                                 // too long.
                                 for (int i = 0; i < 110; ++i) n += "\xc3\xa9";
                                 return n + ".txt";
                             }(),
                             [] {
                                 std::string n;
                                 // 98 letters are 196 bytes, and with ".txt" the name has 200, the
                                 // same length as in the plain "Long" case. The limit therefore
                                 // counts bytes, not characters, and the extension survives the
                                 // cut.
                                 for (int i = 0; i < 98; ++i) n += "\xc3\xa9";
                                 return n + ".txt";
                             }()}),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.label; });

// The number goes before the extension, or at the end when there is none, as in "README(1)". A
// folder of that name blocks it just as a file does. The second round finds "report(1).txt" taken
// as well and moves on to (2).
TEST(YappReceiver, ExistingNamesAreKeptAndTheNewFileGetsAFreeName) {
    Rx r;
    ASSERT_TRUE(r.fs.createDirectories(r.folder));
    ASSERT_TRUE(r.fs.write(r.folder + "/report.txt", "old"));
    ASSERT_TRUE(r.fs.createDirectories(r.folder + "/README"));
    for (int i = 0; i < 2; ++i) {
        r.rx.takeEvents();
        r.feed({kSi, Hd("report.txt", "3"), Dt(3, 'n'), kEf, kEt});
    }
    r.feed({kSi, Hd("README", "1"), Dt(1), kEf, kEt});
    auto files = r.files();
    // Indexing the map yields an empty string for a missing name, so these comparisons also fail
    // when a file is absent.
    EXPECT_EQ(files["report.txt"], "old");
    EXPECT_EQ(files["report(1).txt"], "nnn");
    EXPECT_EQ(files["report(2).txt"], "nnn");
    EXPECT_EQ(files["README(1)"], "x");
    EXPECT_NE(r.texts().find("*** YAPP 'report.txt' already exists, saved as 'report(2).txt'\r\n"
                             "*** YAPP saved to: '" + r.folder + "/report(2).txt'\r\n"),
              std::string::npos);
}

TEST(YappReceiver, AHalfFileNeverAppearsUnderItsName) {
    Rx r;
    r.feed({kSi, Hd("mail.txt", "300"), Dt(256)});
    auto during = r.files();
    EXPECT_EQ(during.count("mail.txt"), 0u);
    EXPECT_EQ(during.size(), 1u) << "only the temporary file";
    // The remaining 44 bytes complete the 300, and the EF alone gives the file its name. The ET is
    // not needed for that.
    r.feed({Dt(44), kEf});
    EXPECT_EQ((r.files()), (std::map<std::string, std::string>{{"mail.txt", std::string(300, 'x')}}));
}

// ---- failures ---------------------------------------------------------------------

TEST(YappReceiver, AnUncreatableFileEndsTheTransferWithCancel) {
    Rx probe;
    // A plain file stands where the receive folder needs a parent, so creating the folder fails
    // for any user, root included.
    ASSERT_TRUE(probe.fs.write(probe.root + "/plain", "a file, not a folder"));
    Rx r(PrimaryYappPolicy(), probe.root + "/plain/in");
    // The start is accepted with 06 01. The header is answered by a cancel: 18, the length 0C, and
    // the twelve letters of "cannot write".
    EXPECT_EQ(r.feed({kSi, Hd("x.txt", "5")}), "06 01 18 0C 63 61 6E 6E 6F 74 20 77 72 69 74 65");
    const std::string prefix = "*** YAPP ERROR: cannot write '" + r.folder + "/x.txt': ";
    ASSERT_NE(r.texts().find(prefix), std::string::npos) << r.texts();
    // The wording of the reason depends on the system, so only its presence is checked. The 2
    // stands for the closing CR LF, which alone would not count as a reason.
    EXPECT_GT(r.texts().size(), r.texts().find(prefix) + prefix.size() + 2) << "a reason is given";
    EXPECT_TRUE(r.has(Kind::Failed));
    // The sender's data in flight is swallowed, its CA ends the transfer,
    // and text after it is the pane's again.
    r.feed({Dt(5)});
    EXPECT_TRUE(r.taken);
    r.feed({kCa});
    EXPECT_FALSE(r.rx.active());
    r.feed({ToBytes("hello\r")});
    EXPECT_FALSE(r.taken);
}

TEST(YappReceiver, AFailedWriteEndsTheTransferAndLeavesNoFile) {
    Rx r;
    // The first packet of 256 fits and the second does not, so the failure comes in the middle of
    // the file with part of it already written.
    r.fs.writeLimit = 300;
    std::string answers = r.feed({kSi, Hd("x.txt", "1000"), Dt(256), Dt(256)});
    // In the hex string a byte takes two digits and a space. Two answers of two bytes fill the
    // first 11 characters, and the third answer begins at position 12.
    EXPECT_EQ(answers.substr(0, 11), "06 01 06 02");
    EXPECT_EQ(answers.substr(12, 2), "18");
    EXPECT_NE(r.texts().find("*** YAPP ERROR: cannot write '" + r.folder + "/x.txt': write failed\r\n"),
              std::string::npos);
    EXPECT_TRUE(r.files().empty());
}

// A sender with a wide window has much of its file on the way when the
// receive ends early: all of it is swallowed, none of it reaches the pane as
// text, and the sender's CA ends the transfer.
TEST(YappReceiver, TheFileStillInFlightAfterAnEarlyEndIsSwallowed) {
    // Runs the same flood after two different early ends, since both must leave the receiver
    // swallowing data until the CA.
    for (const bool diskFull : {false, true}) {
        SCOPED_TRACE(diskFull ? "disk full" : "operator's cancel");
        Rx r;
        // 5000 bytes hold 20 of the 250-byte packets, so well over a hundred are still to come
        // when the disk is full.
        if (diskFull) r.fs.writeLimit = 5000;
        r.feed({kSi, Hd("big.bin", "40000")});
        int shown = 0;
        for (int i = 0; i < 160; ++i) {
            // Cancels after 40 packets, which is 10000 of the 40000 bytes. The other 120 are the
            // data in flight.
            if (i == 40 && !diskFull) r.rx.cancel();
            r.feed({Dt(250)});
            // Counts the fields the receiver did not claim. Checking only the last one would miss
            // a packet that slipped through to the pane earlier.
            shown += r.taken ? 0 : 1;
        }
        EXPECT_TRUE(r.has(diskFull ? Kind::Failed : Kind::Cancelled));
        EXPECT_EQ(shown, 0) << "packets of the file shown as text";
        r.feed({kCa});
        EXPECT_FALSE(r.rx.active());
        r.feed({ToBytes("hello\r")});
        EXPECT_FALSE(r.taken);
    }
}

// The system's own reason reaches the pane. These hold when the tests run
// as root, whom permissions do not stop: sysfs takes no new folders from
// anyone, and /dev/full is full for everyone.
TEST(YappReceiver, AFolderThatCannotBeMadeSaysWhy) {
    if (!std::filesystem::is_directory("/sys/kernel")) GTEST_SKIP() << "no sysfs here";
    const std::string folder = "/sys/harbor-yapp-test/Received";
    std::error_code ec;
    // Tries the same folder first to learn the system's own reason. The message below must carry
    // exactly that text, so the test depends on no particular error or language.
    std::filesystem::create_directories(folder, ec);
    ASSERT_TRUE(ec) << "sysfs made a folder";
    Rx r(PrimaryYappPolicy(), folder);
    EXPECT_EQ(r.feed({kSi, Hd("ro.bin", "5")}).substr(0, 8), "06 01 18");
    EXPECT_NE(r.texts().find("*** YAPP ERROR: cannot write '" + folder + "/ro.bin': " + ec.message() + "\r\n"),
              std::string::npos)
        << r.texts();
}

TEST(YappReceiver, AFullDiskSaysSo) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // Small files fail when the file is closed, large ones while it is written.
    for (const std::size_t size : {300u, 9000u}) {
        SCOPED_TRACE(size);
        Rx r;
        ASSERT_TRUE(r.fs.createDirectories(r.folder));
        // Plants a link under the name the first temporary file is expected to get, so the
        // receiver's writes end up in /dev/full. If the numbering of these names changed, the link
        // would be missed and the transfer would succeed.
        std::filesystem::create_symlink("/dev/full", r.folder + "/" + YappPartName(1));
        std::vector<Bytes> fields{kSi, Hd("x.bin", std::to_string(size))};
        // Cuts the size into packets of at most 256 bytes: 300 becomes 256 and 44, and 9000
        // becomes 35 full packets and one of 40.
        for (std::size_t left = size; left > 0; left -= std::min<std::size_t>(left, 256))
            fields.push_back(Dt(std::min<std::size_t>(left, 256)));
        fields.push_back(kEf);
        // feed() takes a braced list, which cannot be made from a vector, so the fields go in one
        // by one. Events still add up in the Rx.
        for (const auto& f : fields) r.feed({f});
        EXPECT_NE(r.texts().find("*** YAPP ERROR: cannot write '" + r.folder + "/x.bin': " + std::strerror(ENOSPC) +
                                 "\r\n"),
                  std::string::npos)
            << r.texts();
        EXPECT_TRUE(r.has(Kind::Failed));
        // The link itself must be gone too, because it stands in the place of the temporary file.
        EXPECT_TRUE(r.files().empty());
    }
}

TEST(YappReceiver, AFailedRenameIsReported) {
    Rx r;
    r.fs.renameFails = true;
    // The data is written without trouble. The rename is refused only at the EF, and the sender
    // must not be told that the file arrived.
    std::string answers = r.feed({kSi, Hd("x.txt", "3"), Dt(3), kEf});
    EXPECT_EQ(answers.substr(12, 2), "18") << "CN, not AF";
    EXPECT_NE(r.texts().find("*** YAPP ERROR: cannot write '" + r.folder + "/x.txt': Permission denied\r\n"),
              std::string::npos);
    // The temporary file has to be removed although its content was complete.
    EXPECT_TRUE(r.files().empty());
}

struct LimitCase {
    const char* label;
    // The receiver's own limit, which applies whatever the sender announces.
    std::uint64_t maxFileBytes;
    // Size text of the header. An empty string means that no size is announced.
    std::string announced;
    int packets;  // of 256 bytes
    std::string text;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.label; }

class YappLimits : public testing::TestWithParam<LimitCase> {};

// Each case must end with the reason shown, no file left, and the receiver in CancelWait, where it
// stays until the sender confirms the cancel.
TEST_P(YappLimits, CancelAndReport) {
    YappPolicy policy = PrimaryYappPolicy();
    policy.maxFileBytes = GetParam().maxFileBytes;
    Rx r(policy);
    r.feed({kSi, Hd("big.bin", GetParam().announced)});
    // Sends just enough to cross the line. Against 300 announced bytes, two packets are only 212
    // over, which is tolerated, and the third makes 768, or 468 over. With no size and a limit of
    // 1000, three packets give 768 and the fourth 1024. The oversized announcement needs no data
    // at all.
    for (int i = 0; i < GetParam().packets; ++i) r.feed({Dt(256)});
    EXPECT_NE(r.texts().find(GetParam().text), std::string::npos) << r.texts();
    EXPECT_TRUE(r.has(Kind::Failed));
    EXPECT_EQ(r.rx.state(), YappReceiver::State::CancelWait);
    EXPECT_TRUE(r.files().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Size, YappLimits,
    testing::Values(
        // More than one packet beyond the announced size.
        LimitCase{"BeyondAnnounced", 64ull << 20, "300", 3,
                  "*** YAPP ERROR: 'big.bin' is larger than announced (768 of 300 bytes), cancelled\r\n"},
        // Announced above the limit: refused at the header.
        LimitCase{"AnnouncedAboveLimit", 64ull << 20, std::to_string((64ull << 20) + 1), 0,
                  "*** YAPP ERROR: 'big.bin' is larger than 64 MiB, cancelled\r\n"},
        // No size announced: the limit still holds.
        LimitCase{"UnknownSize", 1000, "", 4, "*** YAPP ERROR: 'big.bin' is larger than 1000 bytes, cancelled\r\n"}),
    [](const testing::TestParamInfo<LimitCase>& info) { return info.param.label; });

TEST(YappReceiver, SurplusWithinOnePacketIsCutAtTheAnnouncedSize) {
    Rx r;
    // 356 bytes arrive for 300 announced. The 56 extra are dropped and the transfer is answered
    // like a normal one, without a cancel.
    EXPECT_EQ(r.feed({kSi, Hd("x", "300"), Dt(256), Dt(100), kEf, kEt}), "06 01 06 02 06 03 06 04");
    EXPECT_EQ(r.files()["x"], std::string(300, 'x'));
}

TEST(YappReceiver, AShortFileIsReportedNotSaved) {
    Rx r;
    // The EF arrives 44 bytes early. It is the announced size that shows the loss, so this check
    // cannot work for a file sent without one.
    std::string answers = r.feed({kSi, Hd("x", "300"), Dt(256), kEf});
    EXPECT_EQ(answers.substr(12, 2), "18") << "CN, not AF";
    EXPECT_NE(r.texts().find("*** YAPP ERROR: Incomplete file (256/300 bytes)\r\n"), std::string::npos);
    EXPECT_TRUE(r.files().empty());
}

// ---- the stream -------------------------------------------------------------------

TEST(YappReceiver, SizeMayBeMissingAndFilesMayBeEmpty) {
    Rx r;
    // No size piece at all, then a header with size 0 and no data.
    Bytes noSize{0x01, 4, 'a', '.', 'b', 'n'};
    // The header packet holds only the four letters of the name, with no separator and no size.
    // Without a size to compare, the EF alone decides that the file is complete.
    EXPECT_EQ(r.feed({kSi, noSize, Dt(10), kEf, kEt}), "06 01 06 02 06 03 06 04");
    // The same receiver takes a second transfer after the ET, so its state must have been reset.
    // An empty file gets the same answers as any other.
    EXPECT_EQ(r.feed({kSi, Hd("empty", "0"), kEf, kEt}), "06 01 06 02 06 03 06 04");
    auto files = r.files();
    EXPECT_EQ(files["a.bn"], std::string(10, 'x'));
    // Presence is asserted first because indexing a missing name would insert an empty string, and
    // the next check would pass for a file that was never saved.
    ASSERT_EQ(files.count("empty"), 1u);
    EXPECT_EQ(files["empty"], "");
}

TEST(YappReceiver, SizeTextIsReadLikeANumber) {
    // Spaces are skipped, a fraction is rounded (12.7 gives 13), and reading stops at the first
    // letter. Text without a leading number and negative numbers give 0.
    for (auto [text, size] : std::vector<std::pair<std::string, std::uint64_t>>{
             {"300", 300}, {" 3 0 0", 300}, {"12.7", 13}, {"42abc", 42}, {"abc", 0}, {"-5", 0}}) {
        Rx r;
        r.feed({kSi, Hd("n", text)});
        auto started = std::find_if(r.events.begin(), r.events.end(),
                                    [](const YappEvent& e) { return e.kind == Kind::Started; });
        ASSERT_NE(started, r.events.end());
        EXPECT_EQ(started->size, size) << text;
    }
}

TEST(YappReceiver, BatchRepeatsAndAnEotWithoutEndOfFile) {
    Rx r;
    Bytes header = Hd("one", "3");
    // The cut falls after the type, the length and the first letter of the name, so the receiver
    // must keep an unfinished packet until the next field.
    Bytes half(header.begin(), header.begin() + 3), rest(header.begin() + 3, header.end());
    // A header split over two fields; the rest of the SI's field is not read.
    EXPECT_EQ(r.feed({B({0x05, 0x01, 0x41, 0x42}), half}), "06 01");
    // The header is answered only now that it is whole, and the data and EF that follow in fields
    // of their own are handled as usual.
    EXPECT_EQ(r.feed({rest, Dt(3), kEf}), "06 02 06 03");
    // A repeated EF is answered again; a second header starts the next file.
    EXPECT_EQ(r.feed({kEf}), "06 03");
    // The second file never gets an EF. Its two announced bytes are there, so the ET saves it and
    // is answered with 06 04.
    EXPECT_EQ(r.feed({Hd("two", "2"), Dt(2), kEt}), "06 02 06 04");
    auto files = r.files();
    EXPECT_EQ(files["one"], "xxx");
    EXPECT_EQ(files["two"], "xx");
    EXPECT_FALSE(r.rx.active());
}

TEST(YappReceiver, CancelledBySenderBeforeTheHeader) {
    Rx r;
    // The sender's cancel carries the reason "bye" in three bytes and is acknowledged with 06 05.
    EXPECT_EQ(r.feed({kSi, B({0x18, 0x03, 'b', 'y', 'e'})}), "06 01 06 05");
    // The exact comparison shows that the reason is not repeated to the operator and that a
    // command prompt follows the message.
    EXPECT_EQ(r.texts(), "*** YAPP transfer cancelled\r\n\r\ncmd:\r\n");
    EXPECT_FALSE(r.rx.active());
}

TEST(YappReceiver, SilenceIsCountedAcrossMidnight) {
    Rx r;
    r.feed({kSi, Hd("late.txt", "900"), Dt(100)});
    // Ticks carry the second of the day, and this one is 20 seconds before midnight. The next
    // value is smaller, so a plain difference would be negative: 20 + 30 gives 50 seconds, and 20
    // + 45 gives 65. The time limit lies between the two.
    r.rx.tick(86380.0f);
    r.rx.tick(30.0f);  // 50 s on
    EXPECT_TRUE(r.rx.active());
    r.rx.tick(45.0f);  // 65 s on
    EXPECT_FALSE(r.rx.active());
    // The cancel was queued by a tick and not by a field, so it is fetched from the receiver
    // directly. The partial file must be gone as well.
    auto fields = r.rx.takeFields();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0][0], 0x18) << "CN";
    EXPECT_TRUE(r.files().empty());
}

// ---- channel 1 and channels 2..5 --------------------------------------------------

TEST(YappReceiver, PrimaryTakesSiAtTheStartOfAFieldChannelsOnlyAlone) {
    Rx primary, channel(ChannelYappPolicy(4));
    EXPECT_EQ(primary.feed({B({0x05, 0x01, 0x41})}), "06 01");
    EXPECT_TRUE(primary.taken);
    // On a channel the extra byte after the SI makes the field ordinary data: it gets no answer
    // and is not claimed. The SI alone is then accepted.
    EXPECT_EQ(channel.feed({B({0x05, 0x01, 0x41})}), "");
    EXPECT_FALSE(channel.taken);
    EXPECT_EQ(channel.feed({kSi}), "06 01");
    // A repeated SI: channels answer RR again, the primary connection does not.
    EXPECT_EQ(channel.feed({kSi}), "06 01");
    // The primary connection already answered its first SI above, so this one is a repeat.
    EXPECT_EQ(primary.feed({kSi}), "");
}

TEST(YappReceiver, PrimaryAnnouncesTheFileChannelsShowOnlyTheWindow) {
    Rx primary, channel(ChannelYappPolicy(4));
    primary.feed({kSi, Hd("x.txt", "5")});
    channel.feed({kSi, Hd("x.txt", "5")});
    EXPECT_EQ(primary.texts(), "*** YAPP receiving: 'x.txt' (5 bytes)\r\n");
    EXPECT_EQ(channel.texts(), "");
    // The last event after the header carries the direction shown in the window, and for a channel
    // it includes the channel number from the policy.
    EXPECT_EQ(primary.events.back().direction, "Receiving");
    EXPECT_EQ(channel.events.back().direction, "Receiving - Channel 4");
}

TEST(YappReceiver, AQuoteInTheNameCannotCloseTheTerminalsQuote) {
    Rx primary;
    // The name tries to end the quoted part early and forge a "saved to" message. In the text each
    // quote and backslash of the name gets a backslash in front, so the only bare quotes are the
    // receiver's own.
    primary.feed({kSi, Hd("a.txt' saved. *** YAPP saved to: 'b\\", "5")});
    EXPECT_EQ(primary.texts(), "*** YAPP receiving: 'a.txt\\' saved. *** YAPP saved to: \\'b\\\\' (5 bytes)\r\n");
}

TEST(YappReceiver, ChannelsMoveTheProgressWithEachPiece) {
    Rx primary, channel(ChannelYappPolicy(2));
    auto progress = [](Rx& r) {
        r.feed({kSi, Hd("p", "512")});
        // Drops the events of the header so that only those of the data packet are counted.
        r.events.clear();
        Bytes packet = Dt(256);
        // The packet is 258 bytes, two in front of the 256 of data, and is cut after 100 and 200.
        // A channel therefore reports 98, 198 and 256, while the primary connection reports once,
        // when the packet is complete.
        r.feed({Bytes(packet.begin(), packet.begin() + 100), Bytes(packet.begin() + 100, packet.begin() + 200),
                Bytes(packet.begin() + 200, packet.end())});
        std::vector<std::uint64_t> out;
        for (const auto& e : r.events)
            if (e.kind == Kind::Progress) out.push_back(e.bytes);
        return out;
    };
    EXPECT_EQ(progress(primary), (std::vector<std::uint64_t>{256}));
    EXPECT_EQ(progress(channel), (std::vector<std::uint64_t>{98, 198, 256}));
}

}  // namespace
}  // namespace harbor
