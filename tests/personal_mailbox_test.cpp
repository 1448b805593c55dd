// The mailbox through the link layer: a caller's whole session, the switch,
// the mailbox call, disconnects, what the operator sees, and the local
// viewer on the converse line.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "station/console/local_viewer.h"
#include "station/channel/panes.h"
#include "station/channel/personal_mailbox.h"
#include "support/test_station.h"
#include "support/test_files.h"
#include "support/text_checks.h"

namespace harbor {
namespace {

using test::Has;
using test::Read;

namespace fs = std::filesystem;

// Builds the path of message n under the station's program folder. The number is padded to four
// digits, so n = 2 gives /PersonalMailbox/MSG0002.MSG.
std::string Msg(test::TestStation& t, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/PersonalMailbox/MSG%04d.MSG", n);
    return t.st.ProgramFolder + name;
}

// A calls B's mailbox; B is the operator with the mailbox on.
struct Mailbox : testing::Test {
    // The loss defaults to none; a derived fixture passes its own rate through here.
    explicit Mailbox(double loss = 0.0) : p("N0AAA", "N0BBB", loss, 5) {}
    // The mailbox is on before each test body starts. A failed assertion here keeps the body from
    // running at all.
    void SetUp() override { ASSERT_TRUE(SetMailboxEnabled(p.b.st, true)); }
    // Steps the pair until the link is up, at most 120 times, then runs a little longer so that
    // the greeting has reached the caller's screen. The assertion leaves only this helper, not the
    // test that called it.
    void call(const std::string& to = "N0BBB-3") {
        p.a.type("C " + to);
        for (int i = 0; i < 120 && !p.a.linkUp(); ++i) p.run(1.0f);
        ASSERT_TRUE(p.a.linkUp());
        p.run(5.0f);
    }
    // Types one line at the caller and gives the link time to carry it and the mailbox's reply.
    // The next line is typed after that fixed time, whether or not a reply came.
    void say(const std::string& line) {
        p.a.type(line);
        p.run(3.0f);
    }
    test::StationPair p;
};

TEST_F(Mailbox, ACallersWholeSession) {
    call();
    // As the caller's screen shows it: the receiving side folds blank lines.
    const std::string greeting = "*** N0BBB-3 PERSONAL MAILBOX ***\r\nOwner: N0BBB\r\nCommands:- T,B,?\r\nCommand: ";
    EXPECT_TRUE(Has(p.a.converse(), greeting)) << p.a.converse();
    EXPECT_TRUE(Has(p.b.converse(), "*** Personal Mailbox connection from N0AAA")) << p.b.converse();
    EXPECT_EQ(p.b.status(), "Personal Mailbox: N0AAA");

    say("t");
    EXPECT_TRUE(Has(p.a.converse(), "Enter your message.\r\nEnter /EX on a new line when finished.\r\n> "));
    // Compare with the body expected in the file below: the blank line before any text is dropped,
    // the typed ">" and the spaces after it are stripped, the blank line inside the message is
    // kept, and the end mark works in lower case.
    for (const char* line : {"", "First line", ">   quoted", "", "Last line", "/ex"}) say(line);
    EXPECT_TRUE(Has(p.a.converse(), "*** Message saved ***"));
    // The clock started at 10:00:00; the time is when /EX arrived.
    std::string file = Read(Msg(p.b, 1)).value_or("");
    // The head stops after the tens of minutes, because the exact time depends on how long the
    // exchange took.
    const std::string head = "NUMBER=1\r\nFROM=N0AAA\r\nTO=N0BBB\r\nDATE=2026-12-16\r\nTIME=10:0";
    // Guards the two substr calls below, which need the file to reach past the head and the rest
    // of the time.
    ASSERT_GT(file.size(), head.size() + 5);
    EXPECT_EQ(file.substr(0, head.size()), head);
    // The 4 characters skipped are the remainder of the time: in 10:00:37 the head covers "10:0"
    // and "0:37" is passed over.
    EXPECT_EQ(file.substr(head.size() + 4),
              "\r\nMESSAGE-BEGIN\r\nFirst line\r\nquoted\r\n\r\nLast line\r\nMESSAGE-END\r\n");
    say("?");
    EXPECT_TRUE(Has(p.a.converse(), "PERSONAL MAILBOX COMMANDS\r\n-------------------------\r\nT - Leave a text message"));
    say("");
    say("B");
    EXPECT_TRUE(Has(p.a.converse(), "73 from N0BBB-3\r\nDisconnecting...\r\n"));
    p.run(10.0f);
    EXPECT_FALSE(p.a.linkUp());
    // The operator never sees the caller's words.
    for (const char* words : {"First line", "quoted", "Last line"}) EXPECT_FALSE(Has(p.b.converse(), words));
}

TEST_F(Mailbox, TheTimeInTheFileIsTheStationsClock) {
    // Both stations are put at 13:05:09. Time runs on until /EX arrives, so the check below stops
    // after the minutes and leaves the seconds open.
    p.a.mp.clock.set(13 * 3600 + 5 * 60 + 9);
    p.b.mp.clock.set(13 * 3600 + 5 * 60 + 9);
    call();
    for (const char* line : {"T", "hello", "/EX"}) say(line);
    EXPECT_TRUE(Has(Read(Msg(p.b, 1)).value_or(""), "\r\nDATE=2026-12-16\r\nTIME=13:05:")) << *Read(Msg(p.b, 1));
}

struct LossyMailbox : Mailbox {
    LossyMailbox() : Mailbox(0.10) {}
};

TEST_F(LossyMailbox, TwoMessagesOverALossyChannel) {
    call();
    // Lines are typed at a fixed pace even if earlier ones are still being repeated, so they must
    // arrive in order and end up in the right message.
    for (const char* line : {"T", "one", "/EX", "T", "two", "lines", "/EX"}) say(line);
    // Leaves time for repeats to get the last lines through before the files are read.
    p.run(60.0f);
    EXPECT_TRUE(Has(Read(Msg(p.b, 1)).value_or(""), "MESSAGE-BEGIN\r\none\r\nMESSAGE-END\r\n"));
    EXPECT_TRUE(Has(Read(Msg(p.b, 2)).value_or(""), "MESSAGE-BEGIN\r\ntwo\r\nlines\r\nMESSAGE-END\r\n"));
    // Shows that frames really were lost; without this the test could pass on a perfect channel
    // and prove nothing.
    EXPECT_GT(p.dropped, 0);
}

TEST_F(Mailbox, SwitchedOffNothingAnswers) {
    ASSERT_TRUE(SetMailboxEnabled(p.b.st, false));
    p.a.type("C N0BBB-3");
    // Takes away whatever B sent earlier, so that the check after the run sees only what B sends
    // in reply to this call.
    p.b.takeSent();
    p.run(30.0f);
    EXPECT_TRUE(p.b.takeSent().empty());
    EXPECT_FALSE(p.a.linkUp());
}

TEST(MailboxCall, AStationWithSsidAnswersOnSsid3) {
    // The pair is built here because the fixture's operator has no SSID. The mailbox answers on
    // the base call with -3, while the owner line keeps the full N0BBB-7.
    test::StationPair p("N0AAA", "N0BBB-7");
    ASSERT_TRUE(SetMailboxEnabled(p.b.st, true));
    p.a.type("C N0BBB-3");
    p.run(10.0f);
    ASSERT_TRUE(p.a.linkUp());
    EXPECT_TRUE(Has(p.a.converse(), "*** N0BBB-3 PERSONAL MAILBOX ***\r\nOwner: N0BBB-7"));
    p.a.type("b");
    p.run(10.0f);
    EXPECT_TRUE(Has(p.a.converse(), "73 from N0BBB-3"));
}

TEST_F(Mailbox, ADisconnectDuringEntryStoresNothingAndTheNextCallerStartsAtTheMenu) {
    call();
    for (const char* line : {"T", "half a message"}) say(line);
    p.a.type("D");   // Ctrl+C first: D is a local command
    // Until this point the caller's lines go to the mailbox as message text. Only after Ctrl+C
    // does the same letter end the link, with the message still unfinished.
    p.a.ctrlC();
    p.a.type("D");
    p.run(10.0f);
    ASSERT_FALSE(p.a.linkUp());
    EXPECT_FALSE(fs::exists(Msg(p.b, 1)));
    // The screen still holds the first session, so only text added after this point may be
    // searched.
    const auto before = p.a.converse().size();
    call();
    // If the entry state had outlived the first caller, this line would end that message and store
    // "half a message" as number 1. Both the reply and the missing file are checked.
    say("/EX");
    // At the menu, /EX is an unknown command, not the end of a message.
    EXPECT_TRUE(Has(p.a.converse().substr(before), "Unknown command: /EX"));
    EXPECT_FALSE(fs::exists(Msg(p.b, 1)));
}

TEST_F(Mailbox, TheNextConnectionIsAnOrdinaryOne) {
    call();
    say("B");
    p.run(10.0f);
    ASSERT_FALSE(p.a.linkUp());
    // The operator calls out; the far station's text is shown, no prompts go out.
    p.b.type("C N0AAA");
    p.run(10.0f);
    ASSERT_TRUE(p.b.linkUp());
    // The caller's screen already has "Command:" on it from the mailbox session. Only the part
    // after this mark shows whether the mailbox prompts on the new link.
    const auto before = p.a.converse().size();
    p.a.type("hello operator");
    p.run(5.0f);
    EXPECT_TRUE(Has(p.b.converse(), "hello operator"));
    EXPECT_FALSE(Has(p.a.converse().substr(before), "Command:"));
}

TEST_F(Mailbox, AMessageThatCannotBeStoredIsSaidAndKeptForTheNextSave) {
    // A file where the folder should be.
    std::ofstream(p.b.st.ProgramFolder + "/PersonalMailbox") << "in the way";
    call();
    for (const char* line : {"T", "kept for later", "/EX"}) say(line);
    EXPECT_TRUE(Has(p.a.converse(), "*** Message could not be saved ***"));
    EXPECT_FALSE(Has(p.a.converse(), "*** Message saved ***"));
    EXPECT_TRUE(Has(p.b.converse(), "*** Mailbox: message from N0AAA could not be saved: ")) << p.b.converse();
    // With the obstacle gone the folder can be made, so the next save can succeed.
    fs::remove(p.b.st.ProgramFolder + "/PersonalMailbox");
    // Saving the second message also stores the one kept from the failed attempt. The older goes
    // first, so it gets number 1 and "second" gets number 2.
    for (const char* line : {"T", "second", "/EX"}) say(line);
    EXPECT_TRUE(Has(Read(Msg(p.b, 1)).value_or(""), "kept for later"));
    EXPECT_TRUE(Has(Read(Msg(p.b, 2)).value_or(""), "second"));
}

// The viewer, with three messages left by a caller.
struct Viewer : Mailbox {
    // Leaves messages 1 to 3 through a real session, then ends the link, since the viewer refuses
    // to open while connected. The converse text is cleared last so that searches in the tests
    // don't match lines from that session.
    void SetUp() override {
        Mailbox::SetUp();
        call();
        for (const char* line : {"T", "one", "/EX", "T", "two", "/EX", "T", "three", "/EX", "B"}) say(line);
        p.run(10.0f);
        ASSERT_FALSE(p.a.linkUp());
        p.b.mp.converse.setText("");
    }
    // Returns just the text that one line added to the operator's screen. The pair is not run, so
    // the viewer has to answer at once.
    std::string typed(const std::string& line) {
        const auto before = p.b.converse().size();
        p.b.type(line);
        return p.b.converse().substr(before);
    }
};

TEST_F(Viewer, ListReadDeleteAndLeave) {
    CmdLocalMailboxClick(p.b.st);
    const std::string list = p.b.converse();
    EXPECT_TRUE(Has(list, "*** LOCAL PERSONAL MAILBOX ***\r\nOwner: N0BBB\r\n------------------------------\r\n"));
    EXPECT_TRUE(Has(list, "1  From: N0AAA  2026-12-16 "));
    EXPECT_TRUE(Has(list, "3  From: N0AAA  2026-12-16 "));
    EXPECT_TRUE(Has(list, "B  - Return to Terminal\r\n\r\nCommand: "));

    std::string out = typed("R2");
    EXPECT_TRUE(Has(out, "Message 2\r\n------------------------\r\nFrom: N0AAA\r\nTo:   N0BBB\r\n")) << out;
    EXPECT_TRUE(Has(out, "\r\ntwo\r\n"));
    EXPECT_TRUE(Has(typed("L"), "Press ENTER to return to menu."));
    EXPECT_TRUE(Has(typed(""), "*** LOCAL PERSONAL MAILBOX ***"));

    // Deleting only asks at first. The file must survive the No, and the answered box stays in the
    // record, where its text and title are checked.
    typed("D2");
    p.b.mp.messages.answer(BoxAnswer::No);
    ASSERT_EQ(p.b.mp.messages.shown.size(), 1u);
    EXPECT_EQ(p.b.mp.messages.shown[0].text, "Delete message 2?");
    EXPECT_EQ(p.b.mp.messages.shown[0].title, "Personal Mailbox");
    EXPECT_TRUE(fs::exists(Msg(p.b, 2)));
    // Marked before the command, so that the text below covers the question as well as the result
    // of the Yes.
    const auto before = p.b.converse().size();
    typed("D2");
    EXPECT_TRUE(fs::exists(Msg(p.b, 2))) << "not before the answer";
    p.b.mp.messages.answer(BoxAnswer::Yes);
    out = p.b.converse().substr(before);
    EXPECT_TRUE(Has(out, "Message 2 deleted."));
    EXPECT_FALSE(fs::exists(Msg(p.b, 2)));
    // Looks only at what follows the word "deleted", where the list must no longer offer message
    // 2.
    EXPECT_FALSE(Has(out.substr(out.find("deleted")), "2  From:"));

    // A trailing letter, a minus sign, a number far beyond the stored ones and zero are each
    // refused with the same line.
    for (const char* bad : {"R12A", "R-1", "R1234567890", "R0"})
        EXPECT_TRUE(Has(typed(bad), "Invalid message number.")) << bad;
    out = typed("B");
    EXPECT_TRUE(Has(out, "Returning to Terminal.\r\n\r\ncmd:")) << out;
    // The converse line is the terminal's again.
    EXPECT_TRUE(Has(typed("L"), "")) ;
    EXPECT_FALSE(p.b.st.input.LocalMailboxMode);

    // The freed number is the next message's.
    call();
    // Messages 1 and 3 are still there, so this one takes the gap at 2 and not 4.
    for (const char* line : {"T", "four", "/EX"}) say(line);
    EXPECT_TRUE(Has(Read(Msg(p.b, 2)).value_or(""), "\r\nfour\r\n"));
}

TEST_F(Viewer, AFrontEndWithoutBoxesTakesTheAnswerFromTheNextLine) {
    CmdLocalMailboxClick(p.b.st);
    typed("D1");
    // Later means that no answer was given in a box. The question stays open and the next typed
    // line settles it: Y deletes, N keeps.
    p.b.mp.messages.answer(BoxAnswer::Later);
    EXPECT_TRUE(fs::exists(Msg(p.b, 1)));
    EXPECT_TRUE(Has(typed("Y"), "Message 1 deleted."));
    EXPECT_FALSE(fs::exists(Msg(p.b, 1)));
    typed("D3");
    p.b.mp.messages.answer(BoxAnswer::Later);
    typed("N");
    EXPECT_TRUE(fs::exists(Msg(p.b, 3)));
    // Any other line withdraws the question.
    typed("D3");
    p.b.mp.messages.answer(BoxAnswer::Later);
    // This line is not an answer, so it drops the question, and the Y after it must not delete
    // message 3.
    typed("L");
    typed("Y");
    EXPECT_TRUE(fs::exists(Msg(p.b, 3)));
}

// A Yes that comes after the question went away deletes nothing: the viewer
// was left, the question was withdrawn by a typed line, or another took its place.
TEST_F(Viewer, ALateYesTouchesNothing) {
    struct Case {
        const char* name;
        std::vector<const char*> meanwhile;  // lines typed while the box is open
    };
    // In "left and back" the viewer is open again when the Yes comes, so its being open is not
    // enough to accept an answer. "@open" is a marker for the menu command and is not typed.
    for (const auto& c : {Case{"left", {"B"}}, Case{"left and back", {"B", "@open"}},
                          Case{"withdrawn", {"L"}}, Case{"another asked", {"D3"}}}) {
        CmdLocalMailboxClick(p.b.st);
        typed("D1");
        for (const char* line : c.meanwhile) {
            if (std::string(line) == "@open") CmdLocalMailboxClick(p.b.st);
            else typed(line);
        }
        const auto before = p.b.converse().size();
        // Answers the box for message 1, which is stale by now. It must neither remove the file
        // nor print anything.
        p.b.mp.messages.answer(BoxAnswer::Yes);
        EXPECT_TRUE(fs::exists(Msg(p.b, 1))) << c.name;
        EXPECT_EQ(p.b.converse().substr(before), "") << c.name;
        // Answers every box still open with No until none is left, so that no question reaches the
        // next case.
        while (p.b.mp.messages.answer(BoxAnswer::No)) {
        }
        // Some cases have already left the viewer; the others leave it here, so each case starts
        // by opening it afresh.
        if (p.b.st.input.LocalMailboxMode) typed("B");
    }
    EXPECT_TRUE(fs::exists(Msg(p.b, 3)));
}

TEST_F(Viewer, NotWhileConnected) {
    p.b.type("C N0AAA");
    p.run(10.0f);
    ASSERT_TRUE(p.b.linkUp());
    CmdLocalMailboxClick(p.b.st);
    ASSERT_EQ(p.b.mp.messages.shown.size(), 1u);
    EXPECT_EQ(p.b.mp.messages.shown[0].text, "Disconnect before opening the local mailbox.");
    EXPECT_FALSE(p.b.st.input.LocalMailboxMode);
}

}  // namespace
// An operator whose own call has SSID 3: a caller to it is an ordinary connection.
TEST(MailboxOwnCall, ACallerToTheOperatorsOwnSsid3IsNeverTakenByTheMailbox) {
    test::StationPair p("N0AAA", "N0BBB-3");
    // Switching on still succeeds when the mailbox's call equals the station's own; the operator
    // is told on the converse line that it cannot answer.
    ASSERT_TRUE(SetMailboxEnabled(p.b.st, true));
    EXPECT_TRUE(Has(p.b.converse(), "*** The mailbox cannot answer: its call is your own callsign N0BBB-3"))
        << p.b.converse();
    p.a.type("C N0BBB-3");
    for (int i = 0; i < 60 && !p.a.linkUp(); ++i) p.run(1.0f);
    ASSERT_TRUE(p.a.linkUp());
    p.run(5.0f);
    EXPECT_TRUE(Has(p.b.converse(), "*** Connected to N0AAA")) << p.b.converse();
    EXPECT_FALSE(Has(p.a.converse(), "PERSONAL MAILBOX")) << p.a.converse();
    p.a.type("hello operator");
    p.run(5.0f);
    EXPECT_TRUE(Has(p.b.converse(), "hello operator")) << p.b.converse();
}

}  // namespace harbor
