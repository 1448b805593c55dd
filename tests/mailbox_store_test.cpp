/*
 * Checks the message file layout and the store that keeps such files in a PersonalMailbox folder.
 * The first tests work on strings alone: file names to numbers and back, the writer, and its two
 * readers, one for the whole message and one for the header keys shown in a list. The later ones
 * save, list, read and remove through a MessageStore on a real folder, over a file system whose
 * flags make writes, renames or reads fail on demand. Some files are placed by hand, so that the
 * store meets names and contents it would not write itself.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "mailbox/message_file.h"
#include "mailbox/message_store.h"
#include "platform/native_file_system.h"
#include "support/test_files.h"
#include "support/test_station.h"

namespace harbor::mailbox {
namespace {

using test::Names;

namespace fs = std::filesystem;

// Gives the bytes unchanged, and an empty string if the file cannot be opened, so a missing file
// shows up as a failed comparison.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so the file is written out and closed when the statement ends. The
// folder must already exist; a failed open goes unreported.
void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Recipient and time are fixed, so a test names only what it varies: the text and, if needed, the
// sender.
NewMessage Message(std::string text, std::string from = "G4ABC-1") {
    return NewMessage{std::move(from), "N0CALL", Timestamp{2024, 3, 7, 9, 5, 2}, std::move(text)};
}

// A native file system whose writes, renames or reads can be made to fail,
// as a full disk or a failing medium would.
class FlakyFileSystem : public NativeFileSystem {
public:
    // The flags are read when a file is opened or renamed, so a test can switch a failure on and
    // off under a store that is already in use.
    bool failWrite = false;
    bool failRename = false;
    bool failRead = false;

    // The real file is opened first and then wrapped, so a failing save leaves a part-written file
    // that the store has to clear away. If the open itself fails, null is passed on and lastError
    // gives the native reason.
    std::unique_ptr<FileWriter> openWrite(const std::string& path) override {
        error_.clear();
        auto inner = NativeFileSystem::openWrite(path);
        if (!inner || !failWrite) return inner;
        struct Full : FileWriter {
            std::unique_ptr<FileWriter> inner;
            // Half the data is dropped but the inner result is returned, so the loss is reported
            // only by close. A store that checked write alone would take the cut file for a whole
            // one.
            bool write(std::string_view data) override { return inner->write(data.substr(0, data.size() / 2)); }
            bool close() override {
                // The real file is closed even though failure is reported; on some platforms a
                // file still open cannot be removed.
                inner->close();
                return false;
            }
        };
        auto w = std::make_unique<Full>();
        w->inner = std::move(inner);
        // Set at open already, so the reason is there when the store asks for it after the failed
        // close.
        error_ = "No space left on device";
        return w;
    }
    bool rename(const std::string& from, const std::string& to) override {
        error_.clear();
        if (!failRename) return NativeFileSystem::rename(from, to);
        // Neither file is touched, so the temporary one stays in place for the store to remove.
        error_ = "Input/output error";
        return false;
    }
    std::unique_ptr<FileReader> openRead(const std::string& path) const override {
        error_.clear();
        if (!failRead) return NativeFileSystem::openRead(path);
        error_ = "Permission denied";
        return nullptr;
    }
    std::string lastError() const override { return error_.empty() ? NativeFileSystem::lastError() : error_; }

private:
    // Empty means no forced failure, and then the native error counts. The three overrides clear
    // it first, or an old forced error would hide a newer native one. It is mutable because
    // openRead is const and still has to set it.
    mutable std::string error_;
};

// Numbers are padded to four digits and grow past that: 42 gives MSG0042.MSG, 10000 gives
// MSG10000.MSG. Reading back accepts just the name that the number would be given, so two files
// cannot claim the same number.
TEST(MailboxFile, NamesHaveAtLeastFourDigits) {
    struct Case {
        MessageNumber n;
        const char* name;
    };
    for (auto c : {Case{1, "MSG0001.MSG"}, Case{42, "MSG0042.MSG"}, Case{9999, "MSG9999.MSG"},
                   Case{10000, "MSG10000.MSG"}, Case{4294967295u, "MSG4294967295.MSG"}}) {
        EXPECT_EQ(MessageFileName(c.n), c.name);
        EXPECT_EQ(NumberOfFileName(c.name), c.n) << c.name;
    }
    // Names the lister takes but that no number reads.
    for (auto name : {"MSGX.MSG", "MSG.MSG", "MSG01.MSG", "MSG00001.MSG", "MSG0000.MSG", "MSG4294967296.MSG",
                      "MSG-001.MSG"}) {
        // Matching the pattern does not mean having a number: MSG00001.MSG has a zero too many,
        // MSG0000.MSG would be number zero, and 4294967296 is one above the largest number.
        EXPECT_TRUE(MatchesMessagePattern(name)) << name;
        EXPECT_FALSE(NumberOfFileName(name).has_value()) << name;
    }
    // The pattern is exact in case and covers the whole name, which keeps the .tmp file of an
    // unfinished save out of the list.
    for (auto name : {"msg0001.msg", "MSG0001.MSG.tmp", "MSG0001.TXT", "XMSG0001.MSG", "MSG.MS", ""})
        EXPECT_FALSE(MatchesMessagePattern(name)) << name;
}

TEST(MailboxFile, LayoutByteForByte) {
    EXPECT_EQ(FormatMessageFile(7, Message("Hello Bob\r\n\r\nSee you at 6.")),
              "NUMBER=7\r\nFROM=G4ABC-1\r\nTO=N0CALL\r\nDATE=2024-03-07\r\nTIME=09:05:02\r\nMESSAGE-BEGIN\r\n"
              "Hello Bob\r\n\r\nSee you at 6.\r\nMESSAGE-END\r\n");
}

TEST(MailboxFile, LineEndsAndHeaderValuesCannotBreakTheLayout) {
    // A lone CR or LF in the text is written as the line end it reads back as;
    // a call holding line ends cannot add header lines.
    auto file = FormatMessageFile(2, Message("one\rtwo\nthree", "\r\nTO=X\x1b"));
    EXPECT_EQ(file,
              "NUMBER=2\r\nFROM=TO=X\r\nTO=N0CALL\r\nDATE=2024-03-07\r\nTIME=09:05:02\r\nMESSAGE-BEGIN\r\n"
              "one\r\ntwo\r\nthree\r\nMESSAGE-END\r\n");
    // Reading gives the line ends as written, so only a text already in CR LF form comes back
    // unchanged.
    EXPECT_EQ(ParseMessageFile(file).text, "one\r\ntwo\r\nthree");
    EXPECT_EQ(ParseMessageFile(file).to, "N0CALL");
}

// Nothing in the text is escaped. A MESSAGE-END line in it survives because the reader stops at
// the last such line, and a FROM line in it is no key because keys end at MESSAGE-BEGIN. The
// writer adds one CR LF after the text and the reader takes one off, so "ends empty\r\n" keeps its
// own.
TEST(MailboxFile, WhatIsWrittenReadsBackTheSame) {
    for (std::string text : {"", "one line", "a\r\n\r\nb", "ends empty\r\n", "MESSAGE-END", "x\r\n message-end \r\ny",
                             "MESSAGE-BEGIN\r\nFROM=FAKE", "\r\n\r\n"}) {
        auto back = ParseMessageFile(FormatMessageFile(3, Message(text)));
        EXPECT_EQ(back.text, text);
        EXPECT_EQ(back.from, "G4ABC-1") << text;
        EXPECT_EQ(back.date, "2024-03-07");
        EXPECT_EQ(back.time, "09:05:02");
        auto keys = ParseMessageKeys(FormatMessageFile(3, Message(text)));
        EXPECT_EQ(keys.number, "3");
        EXPECT_EQ(keys.from, "G4ABC-1") << text;
    }
}

// A repeated key takes its last value before the body, so FROM=A then FROM=B gives B. Keys need
// their exact spelling, with no blank before "=", while the markers may have blanks around them
// and be in any case. Both readers must agree on the sender, or a list would show a different one
// from the opened message.
TEST(MailboxFile, ReaderAndListerRules) {
    struct Case {
        const char* name;
        const char* file;
        const char* from;  // as read
        const char* text;
        const char* listedFrom;
    };
    for (auto c : {
             Case{"keys in any order, other lines ignored",
                  "TIME=1\r\njunk\r\nFROM=A\r\nMESSAGE-BEGIN\r\nhi\r\nMESSAGE-END\r\n", "A", "hi", "A"},
             Case{"last MESSAGE-END ends the body", "FROM=A\r\nMESSAGE-BEGIN\r\nx\r\n  Message-End \r\ny\r\nMESSAGE-END\r\n",
                  "A", "x\r\n  Message-End \r\ny", "A"},
             Case{"body keys change nothing", "FROM=A\r\nMESSAGE-BEGIN\r\nFROM=B\r\nMESSAGE-END\r\nFROM=C\r\n", "A",
                  "FROM=B", "A"},
             Case{"no end: body to the end of the file", "FROM=A\r\nMESSAGE-BEGIN\r\nx\r\ny", "A", "x\r\ny", "A"},
             Case{"no body", "FROM=A\r\nFROM=B\r\n", "B", "", "B"},
             Case{"keys are exact case", "from=A\r\nFROM =B\r\nMESSAGE-BEGIN\r\n", "", "", ""},
             Case{"begin marker trimmed, any case", "FROM=A\r\n  message-begin\r\nFROM=B\r\nx\r\n", "A",
                  "FROM=B\r\nx", "A"},
             Case{"LF-only lines", "FROM=A\nMESSAGE-BEGIN\nx\n\ny\nMESSAGE-END\n", "A", "x\r\n\r\ny", "A"},
             Case{"empty file", "", "", "", ""},
         }) {
        auto m = ParseMessageFile(c.file);
        EXPECT_EQ(m.from, c.from) << c.name;
        EXPECT_EQ(m.text, c.text) << c.name;
        EXPECT_EQ(ParseMessageKeys(c.file).from, c.listedFrom) << c.name;
    }
}

// The store works through this same files object, so a flag set in a test takes effect on the
// store's next call. files is declared first because store is built from it.
class MailboxStore : public testing::Test {
protected:
    std::string home = test::FreshFolder("mailbox");
    std::string folder = home + "/PersonalMailbox";
    FlakyFileSystem files;
    MessageStore store{files, home};

    std::string path(const char* name) { return folder + "/" + name; }
};

TEST_F(MailboxStore, FolderJoinsOnce) {
    EXPECT_EQ(MailboxFolder("/radio"), "/radio/PersonalMailbox");
    EXPECT_EQ(MailboxFolder("/radio/"), "/radio/PersonalMailbox");
    EXPECT_EQ(store.folder(), folder);
}

TEST_F(MailboxStore, SaveCreatesTheFolderAndWritesTheFileWhole) {
    auto saved = store.save(Message("first"));
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(saved.number, 1u);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"MSG0001.MSG"});
    EXPECT_EQ(Slurp(path("MSG0001.MSG")),
              "NUMBER=1\r\nFROM=G4ABC-1\r\nTO=N0CALL\r\nDATE=2024-03-07\r\nTIME=09:05:02\r\nMESSAGE-BEGIN\r\n"
              "first\r\nMESSAGE-END\r\n");
}

TEST_F(MailboxStore, NumbersFreedByDeletingAreUsedAgain) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(store.save(Message("m")).ok);
    ASSERT_TRUE(store.remove(2).ok);
    // The lowest free number is used, not the highest plus one: with 1 and 3 left it is 2, and
    // after that 4.
    EXPECT_EQ(store.nextNumber(), 2u);
    auto saved = store.save(Message("again"));
    EXPECT_EQ(saved.number, 2u);
    EXPECT_NE(Slurp(path("MSG0002.MSG")).find("NUMBER=2\r\n"), std::string::npos);
    EXPECT_EQ(store.save(Message("next")).number, 4u);
    // Anything holding a name holds its number, a folder too.
    fs::create_directory(path("MSG0005.MSG"));
    EXPECT_EQ(store.save(Message("after")).number, 6u);
}

TEST_F(MailboxStore, AFolderThatCannotBeCreatedIsReportedAndLeavesNothing) {
    Put(home + "/afile", "x");
    // No flag is needed here: a folder cannot be made below a plain file. The list of such a store
    // is simply empty.
    MessageStore blocked(files, home + "/afile");
    auto saved = blocked.save(Message("lost?"));
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find(home + "/afile/PersonalMailbox"), std::string::npos) << saved.error;
    EXPECT_TRUE(blocked.list().empty());
}

TEST_F(MailboxStore, AFailedWriteOrRenameLeavesNoFileAndNoNumberUsed) {
    ASSERT_TRUE(store.save(Message("one")).ok);
    files.failWrite = true;
    auto saved = store.save(Message("two"));
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find("No space left on device"), std::string::npos) << saved.error;
    // The half-written file must be gone under its temporary name as well.
    EXPECT_EQ(Names(folder), std::vector<std::string>{"MSG0001.MSG"});

    // The write has to work again, or the save would fail before it came to the rename.
    files.failWrite = false;
    files.failRename = true;
    saved = store.save(Message("two"));
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.error.find("Input/output error"), std::string::npos) << saved.error;
    EXPECT_EQ(Names(folder), std::vector<std::string>{"MSG0001.MSG"});

    files.failRename = false;
    // What is in the folder decides which numbers are used, so two failed tries leave 2 free.
    EXPECT_EQ(store.save(Message("two")).number, 2u);
}

TEST_F(MailboxStore, ALeftoverTemporaryFileIsNotAMessage) {
    fs::create_directory(folder);
    Put(path("MSG0001.MSG.tmp"), "NUMBER=1\r\nFROM=HALF");
    EXPECT_TRUE(store.list().empty());
    EXPECT_EQ(store.read(1).found, MessageStore::Found::No);
    auto saved = store.save(Message("whole"));
    // The leftover file does not hold number 1, and the save of that number takes its place.
    EXPECT_EQ(saved.number, 1u);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"MSG0001.MSG"});
}

TEST_F(MailboxStore, ListIsByNumberWithKeysFromTheHeader) {
    fs::create_directory(folder);
    // Written out of order, and with 9999 and 10000, because sorted as text MSG10000.MSG would
    // come before MSG9999.MSG.
    for (MessageNumber n : {10000u, 3u, 10u, 9999u, 1u}) Put(path(MessageFileName(n).c_str()),
                                                          FormatMessageFile(n, Message("x", "C" + std::to_string(n))));
    Put(path("MSGX.MSG"), "NUMBER=77\r\nFROM=ODD\r\nDATE=d\r\nTIME=t\r\n");
    Put(path("MSG01.MSG"), "FROM=OLD\r\n");
    Put(path("notes.txt"), "FROM=NO\r\n");
    // The name decides the number: this is listed as 2 despite NUMBER=5, and the keys in its body
    // are ignored.
    Put(path("MSG0002.MSG"), "NUMBER=5\r\nFROM=A\r\nMESSAGE-BEGIN\r\nFROM=FAKE\r\nNUMBER=9\r\nMESSAGE-END\r\n");
    // A folder with a message's name is left out of the list, although it does hold its number
    // when saving.
    fs::create_directory(path("MSG0004.MSG"));

    std::vector<std::string> shown;
    for (auto& m : store.list()) shown.push_back(m.numberText + " " + m.keys.from + " " + m.fileName);
    // Files with a readable number come first, by value. The others follow and show their NUMBER
    // key as it stands: nothing for MSG01.MSG, 77 for MSGX.MSG.
    EXPECT_EQ(shown, (std::vector<std::string>{"1 C1 MSG0001.MSG", "2 A MSG0002.MSG", "3 C3 MSG0003.MSG",
                                               "10 C10 MSG0010.MSG", "9999 C9999 MSG9999.MSG",
                                               "10000 C10000 MSG10000.MSG", " OLD MSG01.MSG", "77 ODD MSGX.MSG"}));
}

TEST_F(MailboxStore, ListerReadsOnlyTheHeaderOfALongFile) {
    fs::create_directory(folder);
    // MESSAGE-BEGIN ends the header early, so the LATE lines are body text and the sender stays A.
    std::string file = "NUMBER=1\r\nFROM=A\r\nMESSAGE-BEGIN\r\n";
    while (file.size() < 3 * kKeysLimit) file += "FROM=LATE\r\n";
    Put(path("MSG0001.MSG"), file);
    // A single line longer than kKeysLimit puts FROM=PAST beyond the part that is read. The file
    // is still listed, with an empty sender.
    Put(path("MSG0002.MSG"), std::string(3 * kKeysLimit, 'x') + "\r\nFROM=PAST\r\n");
    auto list = store.list();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].keys.from, "A");
    EXPECT_EQ(list[1].keys.from, "");
}

// Before the first save there is no folder, so this is a normal state and not an error.
TEST_F(MailboxStore, ListingAMissingFolderIsEmpty) { EXPECT_TRUE(store.list().empty()); }

TEST_F(MailboxStore, ReadGoesByNumber) {
    ASSERT_TRUE(store.save(Message("body\r\nMESSAGE-END\r\nmore")).ok);
    auto r = store.read(1);
    ASSERT_EQ(r.found, MessageStore::Found::Yes);
    EXPECT_EQ(r.message.text, "body\r\nMESSAGE-END\r\nmore");
    EXPECT_EQ(r.message.to, "N0CALL");
    EXPECT_FALSE(r.cut);
    EXPECT_EQ(store.read(2).found, MessageStore::Found::No);

    // Without a number in its name this file is listed, but read, which takes a number, cannot
    // reach it.
    Put(path("MSGX.MSG"), "FROM=X\r\n");
    EXPECT_EQ(store.list().size(), 2u);

    // A file that is there but will not open is told apart from a number not in use: Unreadable
    // with a reason, and not No.
    files.failRead = true;
    r = store.read(1);
    EXPECT_EQ(r.found, MessageStore::Found::Unreadable);
    EXPECT_EQ(r.error, "Permission denied");
}

TEST_F(MailboxStore, AHugeFileIsReadOnlyInPart) {
    fs::create_directory(folder);
    // The body alone is ten bytes over the limit. The header lines count towards the limit too, so
    // the text that comes back is shorter than kReadLimit, and cut tells that the rest is missing.
    Put(path("MSG0001.MSG"), "FROM=A\r\nMESSAGE-BEGIN\r\n" + std::string(kReadLimit + 10, 'y'));
    auto r = store.read(1);
    ASSERT_EQ(r.found, MessageStore::Found::Yes);
    EXPECT_TRUE(r.cut);
    EXPECT_LT(r.message.text.size(), kReadLimit);
}

TEST_F(MailboxStore, RemoveReportsWhy) {
    ASSERT_TRUE(store.save(Message("m")).ok);
    EXPECT_TRUE(store.exists(1));
    EXPECT_TRUE(store.remove(1).ok);
    EXPECT_FALSE(store.exists(1));
    // Removing a message that is already gone fails with a reason; it does not count as done.
    auto again = store.remove(1);
    EXPECT_FALSE(again.ok);
    EXPECT_FALSE(again.error.empty());
}

}  // namespace
}  // namespace harbor::mailbox
