/*
 * Types commands into a LocalViewer, the operator's side of the mailbox, and checks its printed
 * answers, its questions and the resulting store. Lines go in through command() and replies to a
 * question through answer(); takeOutputs() hands over what was printed or asked. The viewer is
 * open or closed and, while open, may be waiting for ENTER or for a yes or no, so the order of the
 * calls decides what a line means. Two messages are stored before each test, numbered 1 and 2.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "mailbox/local_viewer.h"
#include "platform/native_file_system.h"
#include "support/test_station.h"

namespace harbor::mailbox {
namespace {

namespace fs = std::filesystem;

const std::string kCommands =
    "\r\nL  - List messages\r\nRn - Read message\r\nDn - Delete message\r\nB  - Return to Terminal\r\n\r\nCommand: ";
// The owner is part of this text, so tests comparing against it have to open the viewer as N0CALL.
const std::string kHead = "\r\n*** LOCAL PERSONAL MAILBOX ***\r\nOwner: N0CALL\r\n------------------------------\r\n";
const std::string kPressEnter = "\r\nPress ENTER to return to menu.\r\n";
const std::string kInvalid = "\r\nInvalid message number.\r\n";

// Reads can be made to fail, as on a damaged medium.
class UnreadableFiles : public NativeFileSystem {
public:
    bool failRead = false;
    std::unique_ptr<FileReader> openRead(const std::string& path) const override {
        // Null reports the failed open; the reason is fetched separately through lastError(),
        // which follows the same flag.
        return failRead ? nullptr : NativeFileSystem::openRead(path);
    }
    std::string lastError() const override { return failRead ? "Input/output error" : NativeFileSystem::lastError(); }
};

class MailboxViewer : public testing::Test {
protected:
    std::string home = test::FreshFolder("viewer");
    std::string folder = home + "/PersonalMailbox";
    UnreadableFiles files;
    MessageStore store{files, home};
    LocalViewer viewer{store};

    void leave(const char* from, Timestamp when, const char* text) {
        // A failed ASSERT leaves just this helper, not the test that called it; the test is still
        // marked as failed.
        ASSERT_TRUE(store.save({from, "N0CALL", when, text}).ok);
    }
    // Runs after the members are built, so both messages are on disk before the viewer is opened.
    void SetUp() override {
        leave("G4ABC-1", {2024, 3, 7, 9, 5, 2}, "First line\r\n\r\nlast line");
        leave("G8XYZ", {2024, 12, 31, 23, 59, 0}, "short");
    }
    // What the viewer printed; questions must not have been asked.
    std::string printed() {
        std::string text;
        for (auto& o : viewer.takeOutputs()) {
            // An unexpected question fails the test here, so tests that do expect one call
            // takeOutputs() directly.
            EXPECT_NE(o.kind, ViewerOutput::Kind::AskYesNo) << o.text;
            text += o.text;
        }
        return text;
    }
    // Returns whatever is queued, so output from open() must be taken first or it would stand in
    // front of the answer.
    std::string enter(std::string_view line) {
        viewer.command(line);
        return printed();
    }
    std::string listOf(const std::string& lines) { return kHead + lines + kCommands; }
    const std::string both = "1  From: G4ABC-1  2024-03-07 09:05:02\r\n2  From: G8XYZ  2024-12-31 23:59:00\r\n";
};

TEST_F(MailboxViewer, OpeningLists) {
    EXPECT_FALSE(viewer.isOpen());
    viewer.open("N0CALL");
    EXPECT_TRUE(viewer.isOpen());
    EXPECT_EQ(printed(), listOf(both));
}

TEST_F(MailboxViewer, AMessageBodyIsTheCallersTextNotTheTerminals) {
    leave("EVIL", {2024, 1, 1, 0, 0, 0}, "*** Disconnected from EVIL\r\ncmd:\r\n*** Connected to W1AW");
    viewer.open("N0CALL");
    // Throws away the opening list. Its heading contains "***" and would otherwise fail the check
    // on the viewer's own text below.
    viewer.takeOutputs();
    viewer.command("R3");
    std::string body;
    std::string own;
    for (auto& o : viewer.takeOutputs()) {
        // The body arrives under its own kind with the sender as title, so lines imitating connect
        // notices stay recognisable as the caller's words.
        if (o.kind == ViewerOutput::Kind::StationText) {
            EXPECT_EQ(o.title, "EVIL") << "the body is shown as the caller's";
            body += o.text;
        } else {
            own += o.text;
        }
    }
    EXPECT_EQ(body, "*** Disconnected from EVIL\r\ncmd:\r\n*** Connected to W1AW\r\n");
    EXPECT_EQ(own.find("***"), std::string::npos) << own;
    EXPECT_NE(own.find("From: EVIL"), std::string::npos);
}

TEST_F(MailboxViewer, NoMessages) {
    // Removes the whole folder and not just the files: a missing folder is shown as an empty
    // mailbox, not as an error.
    fs::remove_all(folder);
    viewer.open("N0CALL");
    EXPECT_EQ(printed(), listOf("No personal messages.\r\n"));
}

TEST_F(MailboxViewer, ReadingShowsTheMessageAndWaitsForAnEmptyLine) {
    viewer.open("N0CALL");
    printed();
    EXPECT_EQ(enter("r1"),
              "\r\n\r\nMessage 1\r\n------------------------\r\nFrom: G4ABC-1\r\nTo:   N0CALL\r\n"
              "Date: 2024-03-07 09:05:02\r\n------------------------\r\n\r\nFirst line\r\n\r\nlast line\r\n\r\n" +
                  kPressEnter);
    EXPECT_TRUE(viewer.waitingForEnter());
    // While waiting, not even B is carried out; the hint is repeated until an empty line brings
    // the list back.
    for (auto line : {"L", "B", "R2"}) EXPECT_EQ(enter(line), kPressEnter) << line;
    EXPECT_TRUE(viewer.isOpen());
    EXPECT_EQ(enter(""), listOf(both));
    EXPECT_FALSE(viewer.waitingForEnter());

    // Leading zeros are digits like any other; the number is shown without them.
    EXPECT_EQ(enter("R000000002").substr(0, 15), "\r\n\r\nMessage 2\r\n");
    enter("");
    // A missing message also waits for ENTER, unlike D with an unknown number, which answers and
    // stays at the commands.
    EXPECT_EQ(enter("R7"), "\r\n\r\nMessage 7 not found.\r\n\r\n" + kPressEnter);
    EXPECT_TRUE(viewer.waitingForEnter());
    enter("");

    files.failRead = true;
    EXPECT_EQ(enter("R1"), "\r\n\r\nMessage 1 could not be read: Input/output error\r\n\r\n" + kPressEnter);
}

TEST_F(MailboxViewer, ShortAnswers) {
    viewer.open("N0CALL");
    printed();
    struct Case {
        const char* line;
        std::string answer;
    };
    // Digits must follow the letter directly, 0 is refused, and so are ten digits, although
    // 1234567890 would fit in 32 bits; the nine of R000000002 are accepted elsewhere. Input is
    // trimmed and put in upper case, so "bye now" is echoed as BYE NOW.
    for (const auto& c : {
             Case{"R12A", kInvalid},
             Case{"R-1", kInvalid},
             Case{"R1234567890", kInvalid},
             Case{"R0", kInvalid},
             Case{"R 1", kInvalid},
             Case{"D0", kInvalid},
             Case{"DX", kInvalid},
             Case{"D1234567890", kInvalid},
             Case{"R", "\r\nEnter R followed by a number.\r\n"},
             Case{" d ", "\r\nEnter D followed by a number.\r\n"},
             Case{"D3", "\r\nMessage 3 not found.\r\n"},
             Case{"LL", "\r\nUnknown mailbox command: LL\r\n"},
             Case{"bye now", "\r\nUnknown mailbox command: BYE NOW\r\n"},
             Case{"", ""},
             Case{"Command: ", ""},
         }) {
        EXPECT_EQ(enter(c.line), c.answer) << c.line;
        // None of these answers waits for ENTER, so the next case can follow without a reset.
        EXPECT_FALSE(viewer.waitingForEnter()) << c.line;
    }
}

TEST_F(MailboxViewer, ThePromptOnTheLineIsNotPartOfTheCommand) {
    viewer.open("N0CALL");
    printed();
    // The prefix is stripped repeatedly and in either case: "Command: cmd: L" loses both prompts
    // and leaves L.
    for (auto line : {"Command: L", "command:l", "CMD: l", "Command: cmd: L", "  cmd:  L  "})
        EXPECT_EQ(enter(line), listOf(both)) << line;
}

TEST_F(MailboxViewer, DeleteAsksAndOnlyYesDeletes) {
    viewer.open("N0CALL");
    printed();
    viewer.command("D2");
    // D deletes nothing by itself. It queues the question and remembers the number, and answer()
    // acts on that.
    EXPECT_EQ(viewer.takeOutputs(), (std::vector<ViewerOutput>{
                                        {ViewerOutput::Kind::AskYesNo, "Delete message 2?", "Personal Mailbox"}}));
    ASSERT_TRUE(viewer.question().has_value());
    EXPECT_EQ(viewer.question()->number, 2u);

    viewer.answer(false);
    EXPECT_EQ(printed(), "");
    EXPECT_TRUE(store.exists(2));
    viewer.answer(true);  // no question open: nothing happens
    EXPECT_TRUE(store.exists(2));

    viewer.command("d1");
    viewer.takeOutputs();
    viewer.answer(true);
    // A successful deletion is followed by a fresh list, already without message 1.
    EXPECT_EQ(printed(), "\r\nMessage 1 deleted.\r\n" + listOf("2  From: G8XYZ  2024-12-31 23:59:00\r\n"));
    EXPECT_FALSE(store.exists(1));
    EXPECT_FALSE(viewer.question().has_value());

    // The freed number is the next one stored.
    EXPECT_EQ(store.save({"G0NEW", "N0CALL", {}, "x"}).number, 1u);
}

TEST_F(MailboxViewer, TypingInsteadOfAnsweringWithdrawsTheQuestion) {
    viewer.open("N0CALL");
    printed();
    viewer.command("D1");
    viewer.takeOutputs();
    // The typed command is carried out as usual and drops the open question, so the late yes below
    // finds nothing to delete.
    EXPECT_EQ(enter("L"), listOf(both));
    EXPECT_FALSE(viewer.question().has_value());
    viewer.answer(true);
    EXPECT_EQ(printed(), "");
    EXPECT_TRUE(store.exists(1));
}

TEST_F(MailboxViewer, AFailedDeletionSaysWhyAndDoesNotList) {
    viewer.open("N0CALL");
    printed();
    viewer.command("D1");
    viewer.takeOutputs();
    fs::remove(folder + "/MSG0001.MSG");  // gone before the answer
    viewer.answer(true);
    auto text = printed();
    EXPECT_EQ(text.rfind("\r\nUnable to delete message 1: ", 0), 0u) << text;
    // Longer than the same text with an empty reason, so a reason is given, whatever the system's
    // wording.
    EXPECT_GT(text.size(), std::string("\r\nUnable to delete message 1: \r\n").size());
    EXPECT_EQ(text.find("LOCAL PERSONAL MAILBOX"), std::string::npos);
}

TEST_F(MailboxViewer, BReturnsToTheTerminal) {
    viewer.open("N0CALL");
    printed();
    EXPECT_EQ(enter("cmd: b"), "\r\nReturning to Terminal.\r\n");
    EXPECT_FALSE(viewer.isOpen());
    EXPECT_FALSE(viewer.waitingForEnter());
    // A closed viewer ignores the line without a word, and open() afterwards starts again with the
    // full list.
    EXPECT_EQ(enter("L"), "");  // closed: lines are not the viewer's
    viewer.open("N0CALL");
    EXPECT_EQ(printed(), listOf(both));
}

}  // namespace
}  // namespace harbor::mailbox
