/*
 * Drives a caller dialogue the way a connection would: connected, received text, allAcknowledged
 * and linkDown, then checks what it puts out and which state it ends in. Outputs queue inside the
 * dialogue until takeOutputs empties them, so the fixture's helpers feed one input and drain at
 * once, which ties a reply to its cause. Messages go through a real MessageStore into a fresh
 * folder, where the tests compare the files or read them back. The time is passed in with the
 * received text, so dates are fixed. Tests of failed saves build their own store and dialogue on a
 * blocked path.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "mailbox/caller_dialogue.h"
#include "platform/native_file_system.h"
#include "support/test_station.h"

namespace harbor::mailbox {
namespace {

namespace fs = std::filesystem;

// Single-digit month, day, hour, minute and second, so the expected 2024-03-07 and 09:05:02 also
// check the zero padding.
constexpr Timestamp kNow{2024, 3, 7, 9, 5, 2};
// Differs from kNow in day and time, so a message kept earlier and stored now can be told from one
// that arrived now.
constexpr Timestamp kLater{2024, 3, 8, 23, 59, 59};

// An empty line at the menu brings back only the second part, "\r\nCommand: ", and not this whole
// text.
const std::string kMenu = "\r\nCommands:- T,B,?\r\nCommand: ";
// Ends with the same "> " that answers an accepted text line, so the first line of a message is
// prompted like the later ones.
const std::string kEntry = "\r\nEnter your message.\r\nEnter /EX on a new line when finished.\r\n\r\n> ";
const std::string kHelp =
    "\r\nPERSONAL MAILBOX COMMANDS\r\n-------------------------\r\nT - Leave a text message\r\n"
    "B - Bye / Disconnect\r\n? - Show command help\r\n\r\nPress ENTER to return to menu.\r\n";
// The closing part of kHelp on its own: in Help a line with text in it gets this and not the whole
// command list again.
const std::string kPressEnter = "\r\nPress ENTER to return to menu.\r\n";
const std::string kSaved = "\r\n*** Message saved ***\r\n";
const std::string kNotSaved = "\r\n*** Message could not be saved ***\r\n";

// Counts pieces, not bytes: 39 times "\xC3\xA9" is 39 characters in 78 bytes. Zero or negative
// times give an empty string.
std::string Repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Binary mode keeps CR LF as it is on disk, so comparisons hold byte for byte. A file that cannot
// be opened gives an empty string, not an error.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What one input made the dialogue do, gathered by kind.
struct Seen {
    // Joined in the order put out, so a test sees the reply as the caller does, however many
    // outputs it came in.
    std::string caller;
    // Kept one by one, because tests check how many lines there are as well as their text.
    std::vector<std::string> operatorLines;
    std::vector<std::string> status;
    int disconnects = 0;
};

// A new fixture object is made for each test, so no message or state carries over. Members are
// built in the order declared, and the order matters: folder and store need home, store needs
// files, and dialogue needs store.
class MailboxDialogue : public testing::Test {
protected:
    std::string home = test::FreshFolder("dialogue");
    std::string folder = home + "/PersonalMailbox";
    NativeFileSystem files;
    MessageStore store{files, home};
    CallerDialogue dialogue{store};

    // Empties the queue, so nothing returned here turns up again in the next call. Order is kept
    // within a kind but lost between kinds.
    Seen take() {
        Seen seen;
        for (auto& o : dialogue.takeOutputs()) {
            switch (o.kind) {
            case DialogueOutput::Kind::ToCaller: seen.caller += o.text; break;
            case DialogueOutput::Kind::Operator: seen.operatorLines.push_back(o.text); break;
            case DialogueOutput::Kind::Status: seen.status.push_back(o.text); break;
            case DialogueOutput::Kind::Disconnect: ++seen.disconnects; break;
            }
        }
        return seen;
    }
    // The three values are the caller's call, the owner's call and the mailbox's own call, here
    // N0CALL-3. The greeting is drained with them and so cannot mix with the reply to the next
    // line.
    Seen connect(const std::string& caller = "G4ABC-1") {
        dialogue.connected({caller, "N0CALL-7", MailboxCallsignFor("N0CALL-7")});
        return take();
    }
    // What the caller gets back for the received text.
    std::string say(std::string_view text, const Timestamp& now = kNow) { return sayAll(text, now).caller; }
    Seen sayAll(std::string_view text, const Timestamp& now = kNow) {
        dialogue.received(text, now);
        return take();
    }
    // Reads the disk directly and not through the store, so the store's own reader cannot hide a
    // wrong layout.
    std::string file(MessageNumber n) { return Slurp(folder + "/" + MessageFileName(n)); }
};

// The SSID is replaced by -3, blanks are trimmed and letters made capital, so " n0call " gives
// N0CALL-3. An empty call stays empty and does not become "-3".
TEST(MailboxCall, BaseCallWithSsidThree) {
    EXPECT_EQ(MailboxCallsignFor("N0CALL-7"), "N0CALL-3");
    EXPECT_EQ(MailboxCallsignFor(" n0call "), "N0CALL-3");
    EXPECT_EQ(MailboxCallsignFor("N0CALL-3"), "N0CALL-3");
    EXPECT_EQ(MailboxCallsignFor(""), "");
}

TEST_F(MailboxDialogue, WholeSessionFromGreetingToFarewell) {
    auto hello = connect();
    EXPECT_EQ(hello.caller, "\r\n*** N0CALL-3 PERSONAL MAILBOX ***\r\n\r\nOwner: N0CALL-7\r\n\r\nCommands:- T,B,?\r\nCommand: ");
    EXPECT_EQ(hello.operatorLines, std::vector<std::string>{"\r\n*** Personal Mailbox connection from G4ABC-1\r\n"});
    EXPECT_EQ(hello.status, std::vector<std::string>{"Personal Mailbox: G4ABC-1"});
    EXPECT_EQ(dialogue.state(), PersonalMailboxState::Menu);

    EXPECT_EQ(say("t\r"), kEntry);
    EXPECT_EQ(dialogue.state(), PersonalMailboxState::Entry);
    EXPECT_EQ(say("\r"), "> ");  // nothing before the first line
    EXPECT_EQ(say("Hello Bob\r"), "> ");
    // The leading ">" and the blanks around the text are dropped, so a line that repeats the
    // prompt is stored without it.
    EXPECT_EQ(say(">   quoted  \r"), "> ");
    // Once text has begun an empty line counts: it becomes the blank line after "quoted".
    EXPECT_EQ(say("\r"), "> ");
    // The "Command:" prefix is stripped at the menu and in Help, but during entry it is part of
    // the message.
    EXPECT_EQ(say("Command: stays text\r"), "> ");
    EXPECT_EQ(dialogue.messageText(), "Hello Bob\r\nquoted\r\n\r\nCommand: stays text");
    // The end command is recognised in small letters and with blanks around it, and does not
    // become part of the text.
    auto end = sayAll(" /ex \r");
    EXPECT_EQ(end.caller, kSaved + kMenu);
    EXPECT_EQ(end.operatorLines, std::vector<std::string>{"\r\n*** Mailbox: message 1 from G4ABC-1 saved\r\n"});
    // messageText has no line end after its last line; the file layout adds the one before
    // MESSAGE-END.
    EXPECT_EQ(file(1),
              "NUMBER=1\r\nFROM=G4ABC-1\r\nTO=N0CALL-7\r\nDATE=2024-03-07\r\nTIME=09:05:02\r\nMESSAGE-BEGIN\r\n"
              "Hello Bob\r\nquoted\r\n\r\nCommand: stays text\r\nMESSAGE-END\r\n");

    EXPECT_EQ(say("?\r"), kHelp);
    EXPECT_EQ(say("\r"), kMenu);

    auto bye = sayAll("B\r");
    EXPECT_EQ(bye.caller, "\r\n73 from N0CALL-3\r\nDisconnecting...\r\n");
    EXPECT_EQ(bye.disconnects, 0);  // not before the farewell has been acknowledged
    dialogue.allAcknowledged();
    EXPECT_EQ(take().disconnects, 1);
    // Asking for the disconnect puts the state back to Menu, but the session stays active until
    // linkDown.
    EXPECT_EQ(dialogue.state(), PersonalMailboxState::Menu);
    dialogue.linkDown();
    EXPECT_FALSE(dialogue.active());
    EXPECT_TRUE(dialogue.takeOutputs().empty());
}

// A command must be the whole line once blanks and a "Command:" prefix are gone, so "T B" is
// unknown. An unknown line is quoted back without its control characters and cut at 40 characters,
// then the menu follows.
TEST_F(MailboxDialogue, MenuCommands) {
    struct Case {
        std::string line;
        std::string reply;
        PersonalMailboxState then;
    };
    // The split literals matter: a hex escape takes in the hex digits after it, so "\x9F" and "e"
    // must be separate pieces. In the long UTF-8 case "x" and 60 "é" make 61 characters; "x" and
    // 39 "é" come back, 40 characters in 79 bytes, then "...".
    for (const auto& c : {
             Case{"\r", "\r\nCommand: ", PersonalMailboxState::Menu},
             Case{"T\r", kEntry, PersonalMailboxState::Entry},
             Case{"command: t\r", kEntry, PersonalMailboxState::Entry},
             Case{"  COMMAND:   ?  \r", kHelp, PersonalMailboxState::Help},
             Case{"Command:\r", "\r\nCommand: ", PersonalMailboxState::Menu},
             Case{"b\r", "\r\n73 from N0CALL-3\r\nDisconnecting...\r\n", PersonalMailboxState::Farewell},
             Case{"list\r", "\r\nUnknown command: list\r\n" + kMenu, PersonalMailboxState::Menu},
             Case{"/EX\r", "\r\nUnknown command: /EX\r\n" + kMenu, PersonalMailboxState::Menu},
             Case{"T B\r", "\r\nUnknown command: T B\r\n" + kMenu, PersonalMailboxState::Menu},
             // A caller's long line or terminal sequence is not sent back as it came.
             Case{std::string(300, 'A') + "\x1b]0;x\x07\r", "\r\nUnknown command: " + std::string(40, 'A') + "...\r\n" + kMenu,
                  PersonalMailboxState::Menu},
             Case{"\x1b[2Jhi\r", "\r\nUnknown command: [2Jhi\r\n" + kMenu, PersonalMailboxState::Menu},
             // A caller writing UTF-8 gets its characters back whole ("ß" ends
             // in 9F, "€" holds 82), its C1 controls left out, 40 characters.
             Case{"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\xC2\x9B" "2J\r",
                  "\r\nUnknown command: Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC" "2J\r\n" + kMenu, PersonalMailboxState::Menu},
             Case{"x" + Repeat("\xC3\xA9", 60) + "\r", "\r\nUnknown command: x" + Repeat("\xC3\xA9", 39) + "...\r\n" + kMenu,
                  PersonalMailboxState::Menu},
             // Latin-1 as before, byte by byte: its C1 bytes left out.
             Case{"caf\xE9 \x9B" "2J\r", "\r\nUnknown command: caf\xE9 2J\r\n" + kMenu, PersonalMailboxState::Menu},
         }) {
        // Connecting again returns to Menu from Entry, Help or Farewell, so no case depends on the
        // one before.
        connect();
        EXPECT_EQ(say(c.line), c.reply) << c.line;
        EXPECT_EQ(dialogue.state(), c.then) << c.line;
    }
}

TEST_F(MailboxDialogue, HelpWaitsForAnEmptyLine) {
    connect();
    say("?\r");
    for (auto line : {"T\r", "B\r", "?\r", "anything\r"}) {
        EXPECT_EQ(say(line), kPressEnter) << line;
        EXPECT_EQ(dialogue.state(), PersonalMailboxState::Help);
    }
    // A line with nothing but the prompt text counts as empty here, just as it does at the menu.
    EXPECT_EQ(say("command:\r"), kMenu);
    EXPECT_EQ(dialogue.state(), PersonalMailboxState::Menu);
}

// Lines in Farewell still go through the menu commands. An empty or unknown one leaves the
// farewell pending, so the next acknowledgement disconnects; T moves on to Entry and so calls the
// disconnect off.
TEST_F(MailboxDialogue, FarewellWaitsAndLinesAfterByeAreCommands) {
    connect();
    dialogue.allAcknowledged();
    EXPECT_EQ(take().disconnects, 0);  // nothing said yet

    say("B\r");
    EXPECT_EQ(say("\r"), "\r\nCommand: ");
    EXPECT_EQ(say("what\r"), "\r\nUnknown command: what\r\n" + kMenu);
    EXPECT_EQ(dialogue.state(), PersonalMailboxState::Farewell);
    dialogue.allAcknowledged();
    EXPECT_EQ(take().disconnects, 1);

    // A change of mind after B: the message is taken, no disconnect.
    say("B\r");
    EXPECT_EQ(say("T\r"), kEntry);
    dialogue.allAcknowledged();
    EXPECT_EQ(take().disconnects, 0);
}

// Fields are the pieces in which text arrives and need not match lines. An LF right after a CR
// belongs to it even in the next field: "a\r" then "\nb\r\n" gives the two lines a and b, with no
// empty line between.
TEST_F(MailboxDialogue, LinesAreCutAtLineEndsWhateverTheFields) {
    connect();
    struct Case {
        const char* name;
        std::vector<std::string_view> fields;
        const char* text;
    };
    using namespace std::string_view_literals;
    for (const auto& c : {
             Case{"one field, several lines", {"one\rtwo\r\rthree\r"}, "one\r\ntwo\r\n\r\nthree"},
             Case{"a line over three fields", {"Hel", "lo wor", "ld\r"}, "Hello world"},
             Case{"CR LF across fields", {"a\r", "\nb\r\n"}, "a\r\nb"},
             Case{"LF alone", {"a\nb\n"}, "a\r\nb"},
             Case{"zero bytes dropped", {"a\0b\r"sv}, "ab"},
         }) {
        // Opens a new entry for this case. The /EX at the end of the loop has to close it, or the
        // next T would be taken as message text.
        say("T\r");
        for (auto f : c.fields) dialogue.received(f, kNow);
        take();
        EXPECT_EQ(dialogue.messageText(), c.text) << c.name;
        say("/EX\r");
    }
    // Text without its line end waits for it.
    EXPECT_EQ(say("T"), "");
    EXPECT_EQ(say("\r"), kEntry);
}

TEST_F(MailboxDialogue, ADisconnectDuringEntryStoresNothing) {
    connect();
    say("T\r");
    say("half a message\r");
    // Without a line end this part still waits in the line buffer, so the disconnect has to clear
    // both it and the finished line.
    say("and a half line");
    dialogue.linkDown();
    EXPECT_TRUE(take().caller.empty());
    EXPECT_FALSE(dialogue.active());
    EXPECT_EQ(say("/EX\r"), "");  // no session, nothing answered
    // The folder is made by the first save and not by connecting, so its absence shows that
    // nothing was stored.
    EXPECT_FALSE(fs::exists(folder));

    connect("G8XYZ");
    EXPECT_EQ(dialogue.state(), PersonalMailboxState::Menu);
    EXPECT_EQ(say("/EX\r"), "\r\nUnknown command: /EX\r\n" + kMenu);
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(MailboxDialogue, ARepeatedConnectStartsAgainAtTheMenu) {
    connect();
    // One field with two whole lines and a part: T opens the entry, "draft" becomes text and
    // "partial" waits for its line end.
    say("T\rdraft\rpartial");
    auto again = connect();
    // rfind with position 0 matches only at the start, so it works as a prefix test.
    EXPECT_EQ(again.caller.rfind("\r\n*** N0CALL-3 PERSONAL MAILBOX ***\r\n", 0), 0u);
    EXPECT_EQ(dialogue.state(), PersonalMailboxState::Menu);
    EXPECT_EQ(dialogue.messageText(), "");
    // Were "partial" still buffered, this CR would complete it and the reply would be an unknown
    // command.
    EXPECT_EQ(say("\r"), "\r\nCommand: ");
}

TEST_F(MailboxDialogue, AnEmptyMessageIsNotStored) {
    connect();
    // After T come three lines that amount to nothing: an empty one, one of blanks, and a lone ">"
    // that is stripped.
    say("T\r\r   \r>\r");
    auto end = sayAll("/EX\r");
    EXPECT_EQ(end.caller, "\r\n*** Message was empty - not saved ***\r\n" + kMenu);
    EXPECT_TRUE(end.operatorLines.empty());
    EXPECT_FALSE(fs::exists(folder));
}

// With 1 and 3 taken, the lowest free number is 2. The content "x" does not matter, because the
// name alone holds the number.
TEST_F(MailboxDialogue, NumbersFollowTheFolder) {
    fs::create_directories(folder);
    std::ofstream(folder + "/MSG0001.MSG") << "x";
    std::ofstream(folder + "/MSG0003.MSG") << "x";
    connect();
    say("T\rgap\r/EX\r");
    EXPECT_NE(file(2).find("NUMBER=2\r\n"), std::string::npos);
}

TEST_F(MailboxDialogue, AMessageThatCannotBeStoredIsNeverCalledSavedAndIsKept) {
    // A plain file where a folder is needed makes creating PersonalMailbox below it fail on the
    // real file system.
    std::string blocked = home + "/afile";
    std::ofstream(blocked) << "a file where the program folder should be";
    MessageStore badStore(files, blocked);
    CallerDialogue d(badStore);
    d.connected({"G4ABC-1", "N0CALL", "N0CALL-3"});
    d.takeOutputs();
    d.received("T\rplease keep\r", kNow);
    d.takeOutputs();
    d.received("/EX\r", kNow);
    std::string caller;
    std::vector<std::string> notes;
    // Caller text is joined into one string; for other kinds emplace_back adds a new entry and
    // returns it to be appended to. Only the chosen branch runs, so caller text adds no empty
    // note.
    for (auto& o : d.takeOutputs())
        (o.kind == DialogueOutput::Kind::ToCaller ? caller : notes.emplace_back()) += o.text;
    EXPECT_EQ(caller, kNotSaved + kMenu);
    ASSERT_EQ(notes.size(), 1u);
    // Only the start is compared, because the reason after the path comes from the system and its
    // wording varies.
    EXPECT_EQ(notes[0].rfind("\r\n*** Mailbox: message from G4ABC-1 could not be saved: cannot create " + blocked +
                                 "/PersonalMailbox: ",
                             0),
              0u)
        << notes[0];
    EXPECT_EQ(notes[0].substr(notes[0].size() - 2), "\r\n");
    EXPECT_EQ(d.keptCount(), 1u);
    // Kept messages belong to the dialogue and not to the session, so they outlive linkDown.
    d.linkDown();

    // A second caller while the folder still cannot be made: kept too.
    d.connected({"G8XYZ", "N0CALL", "N0CALL-3"});
    d.received("T\rsecond\r/EX\r", kNow);
    d.takeOutputs();
    EXPECT_EQ(d.keptCount(), 2u);
    d.linkDown();

    // Once the folder can be made, the next save stores the kept ones first,
    // each with its own sender and time, numbers unburnt.
    fs::remove(blocked);
    fs::create_directory(blocked);
    d.connected({"G0NEW", "N0CALL", "N0CALL-3"});
    d.received("T\rthird\r", kLater);
    d.takeOutputs();
    d.received("/EX\r", kLater);
    caller.clear();
    notes.clear();
    for (auto& o : d.takeOutputs())
        (o.kind == DialogueOutput::Kind::ToCaller ? caller : notes.emplace_back()) += o.text;
    EXPECT_EQ(caller, kSaved + kMenu);
    // Kept messages go first in the order they came, as 1 and 2, and the one just entered becomes
    // 3. The operator reads about all three, the caller only about their own.
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "\r\n*** Mailbox: message 1 from G4ABC-1 saved (kept since 2024-03-07 09:05:02)\r\n",
                         "\r\n*** Mailbox: message 2 from G8XYZ saved (kept since 2024-03-07 09:05:02)\r\n",
                         "\r\n*** Mailbox: message 3 from G0NEW saved\r\n"}));
    EXPECT_EQ(d.keptCount(), 0u);
    std::string mbox = blocked + "/PersonalMailbox/";
    EXPECT_EQ(Slurp(mbox + "MSG0001.MSG"),
              "NUMBER=1\r\nFROM=G4ABC-1\r\nTO=N0CALL\r\nDATE=2024-03-07\r\nTIME=09:05:02\r\nMESSAGE-BEGIN\r\n"
              "please keep\r\nMESSAGE-END\r\n");
    EXPECT_NE(Slurp(mbox + "MSG0002.MSG").find("FROM=G8XYZ\r\n"), std::string::npos);
    EXPECT_NE(Slurp(mbox + "MSG0003.MSG").find("DATE=2024-03-08\r\nTIME=23:59:59\r\n"), std::string::npos);
}

TEST_F(MailboxDialogue, KeptMessagesAreBounded) {
    std::string blocked = home + "/afile";
    std::ofstream(blocked) << "x";
    MessageStore badStore(files, blocked);
    CallerDialogue d(badStore);
    d.connected({"G4ABC-1", "N0CALL", "N0CALL-3"});
    // One call carries a whole round of T, text and /EX. This works again and again because a
    // failed save also returns to the menu.
    for (std::size_t i = 0; i < kMaxKept; ++i) d.received("T\rtext\r/EX\r", kNow);
    EXPECT_EQ(d.keptCount(), kMaxKept);
    d.takeOutputs();
    d.received("T\rone too many\r/EX\r", kNow);
    EXPECT_EQ(d.keptCount(), kMaxKept);
    std::string note;
    for (auto& o : d.takeOutputs())
        if (o.kind == DialogueOutput::Kind::Operator) note += o.text;
    EXPECT_NE(note.find(" could not be saved: "), std::string::npos) << note;
    // 46 is the length of the expected ending, 44 characters and CR LF. The 64 is written out, so
    // a change of kMaxKept has to be made here too.
    EXPECT_EQ(note.substr(note.size() - 46), "(not kept: 64 unsaved messages already wait)\r\n");
}

TEST_F(MailboxDialogue, ATooLongMessageIsStoredCutAndTheRestIgnored) {
    connect();
    say("T\r");
    const std::string line(999, 'x');  // 1001 characters a line with its CR LF
    std::string expected;
    Seen seen;
    // 65 lines take 65 * 999 + 64 * 2 = 65063 characters, so the 66th line goes over 65536 and
    // ends the loop. The bound of 70 stops it if the cut never comes.
    for (int i = 0; i < 70; ++i) {
        seen = sayAll(line + "\r");
        if (dialogue.state() != PersonalMailboxState::Entry) break;
        expected += (expected.empty() ? "" : "\r\n") + line;
    }
    EXPECT_EQ(dialogue.state(), PersonalMailboxState::Cut);
    // The message is saved at the moment of the cut and not at /EX, so one reply tells of the cut,
    // the save and the way back.
    EXPECT_EQ(seen.caller, "\r\n*** Message too long - cut at 65536 characters ***\r\n" + kSaved +
                               "\r\nThe rest is ignored. Enter /EX to return to the menu.\r\n");
    // The line that went over is not in expected yet. Joined and cut here, it adds CR LF and its
    // first 471 characters.
    expected = (expected + "\r\n" + line).substr(0, kMaxMessageText);
    auto stored = store.read(1);
    ASSERT_EQ(stored.found, MessageStore::Found::Yes);
    EXPECT_EQ(stored.message.text, expected + "\r\n[Message cut: longer than 65536 characters]");

    EXPECT_EQ(say(line + "\r" + "T\r" + "B\r"), "");  // dropped, not taken as commands
    EXPECT_EQ(say("/ex\r"), kMenu);
    // /EX after a cut returns to the menu without saving a second time.
    EXPECT_EQ(store.list().size(), 1u);
}

TEST_F(MailboxDialogue, ALineThatNeverEndsIsCutToo) {
    connect();
    say("T\r");
    // The limit counts an unfinished line too; otherwise text without a line end could grow the
    // buffer without bound.
    std::string flood(200 * 1024, 'y');
    auto seen = sayAll(flood);
    EXPECT_EQ(dialogue.state(), PersonalMailboxState::Cut);
    EXPECT_NE(seen.caller.find("cut at 65536"), std::string::npos);
    auto stored = store.read(1);
    EXPECT_EQ(stored.message.text, std::string(kMaxMessageText, 'y') + "\r\n[Message cut: longer than 65536 characters]");
}

// A caller writing UTF-8: the cut falls between characters, so the last
// line kept still reads as UTF-8 and not, for half of an "é", as 8-bit.
TEST_F(MailboxDialogue, ACutMessageEndsWithAWholeCharacter) {
    connect();
    say("T\r");
    // The "x" shifts the two-byte characters by one: with 32767 "é" it makes 65535 bytes, and the
    // next "é" would cross the limit of 65536. The cut therefore keeps one byte less.
    std::string flood = "x";
    while (flood.size() < kMaxMessageText + 10) flood += "\xC3\xA9";
    sayAll(flood);
    EXPECT_EQ(dialogue.state(), PersonalMailboxState::Cut);
    auto stored = store.read(1);
    EXPECT_EQ(stored.message.text, flood.substr(0, kMaxMessageText - 1) + "\r\n[Message cut: longer than 65536 characters]");
}

// CR, LF and BEL are taken out of the call before it reaches the operator line, the status or the
// file, so what follows them stays on the same line as the call.
TEST_F(MailboxDialogue, ACallsignCannotForgeLinesForTheOperator) {
    auto hello = connect("G4\r\n*** Connected to X\x07");
    EXPECT_EQ(hello.operatorLines,
              std::vector<std::string>{"\r\n*** Personal Mailbox connection from G4*** Connected to X\r\n"});
    EXPECT_EQ(hello.status, std::vector<std::string>{"Personal Mailbox: G4*** Connected to X"});
    say("T\rhi\r/EX\r");
    EXPECT_NE(file(1).find("\r\nFROM=G4*** Connected to X\r\nTO="), std::string::npos);
}

}  // namespace
}  // namespace harbor::mailbox
