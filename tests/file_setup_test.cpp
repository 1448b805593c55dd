// The file set-up screen's buttons: what they write, what they show, what
// they refuse, seen through the files, the store, the message boxes and the
// main window's fields.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "setup/settings_files.h"
#include "station/screens/file_setup.h"
#include "support/frames.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using Group = FileSetup::Group;
using Colour = FileSetup::Colour;

// A test writes the files and store values it needs, builds a FileSetup on the loaded station,
// presses its buttons and looks at the results from outside. Building a second FileSetup stands
// for opening the screen again, which shows what was really kept and what lived only in the first
// object.
struct FileSetupTest : testing::Test {
    test::TestStation t;
    FileSetupTest() { t.load(); }

    std::string path(std::string_view name) { return SettingsFilePath(t.st.ProgramFolder, name); }
    // Binary mode keeps each CR LF as written on every platform. The temporary stream closes at
    // the end of the statement, so the file is complete before the next line of a test reads it.
    void write(std::string_view name, const std::string& text) {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    // A missing file gives nullopt and an empty one gives "". Tests depend on the difference: a
    // refused entry must create no file, while deleting the last callsign must leave an empty one.
    std::optional<std::string> read(std::string_view name) {
        std::ifstream in(path(name), std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // "(none)" is the fallback for a key that was never saved, so a test can tell an absent value
    // from an empty one.
    std::string stored(std::string_view section, std::string_view key) {
        return t.mp.store.get(kStoreApp, section, key, "(none)");
    }
    // Gives "" when no box has been shown, as back() on an empty list would be undefined.
    std::string lastBox() { return t.mp.messages.shown.empty() ? "" : t.mp.messages.shown.back().text; }
    std::size_t boxes() { return t.mp.messages.shown.size(); }
    std::string field(FieldId id) { return t.mp.controls.field(id).text(); }
};

// The entry is handled differently at each stage: upper-cased but with its leading space in the
// list and the file, then trimmed when the file is read again. Blank lines already in the file are
// left out of the list, yet adding leaves them where they are.
TEST_F(FileSetupTest, CallsignTypedWithASpaceIsStoredUpperCaseAndListedTrimmedNextTime) {
    write("CallSign.txt", "W1AW\r\n\r\n  \r\nK1XYZ-7\r\n");
    FileSetup s(t.st);
    EXPECT_EQ(s.callsigns(), (std::vector<std::string>{"W1AW", "K1XYZ-7"}));
    EXPECT_TRUE(s.addCallsign(" n0abc"));
    EXPECT_EQ(s.callsigns().back(), " N0ABC");
    EXPECT_EQ(read("CallSign.txt"), "W1AW\r\n\r\n  \r\nK1XYZ-7\r\n N0ABC\r\n");
    EXPECT_EQ(FileSetup(t.st).callsigns(), (std::vector<std::string>{"W1AW", "K1XYZ-7", "N0ABC"}));
    EXPECT_EQ(boxes(), 0u);
}

// A leading space is accepted, as the test above shows, but one inside the call is not. W1AW-16
// fails because an SSID runs from 0 to 15. None of the refusals may create the file.
TEST_F(FileSetupTest, AddRefusesEmptyAndInvalidTextAndKeepsTheBox) {
    FileSetup s(t.st);
    EXPECT_FALSE(s.addCallsign(""));
    EXPECT_EQ(lastBox(), "Please type something first.");
    EXPECT_FALSE(s.addCallsign("n0 abc"));
    EXPECT_TRUE(lastBox().starts_with("Not a valid callsign: N0 ABC"));
    EXPECT_FALSE(s.addCallsign("W1AW-16"));
    EXPECT_TRUE(s.callsigns().empty());
    EXPECT_EQ(read("CallSign.txt"), std::nullopt);
}

// If the missing line break weren't supplied before the new entry, the file would read back as the
// single call W1AWK1XYZ.
TEST_F(FileSetupTest, AddAfterAListWithoutItsLastLineBreakStartsANewLine) {
    write("CallSign.txt", "W1AW");
    FileSetup s(t.st);
    ASSERT_TRUE(s.addCallsign("K1XYZ"));
    EXPECT_EQ(FileSetup(t.st).callsigns(), (std::vector<std::string>{"W1AW", "K1XYZ"}));
}

TEST_F(FileSetupTest, DeletingRewritesTheListAndTheLastLeavesAnEmptyFile) {
    write("CallSign.txt", "W1AW\r\nK1XYZ\r\nW1AW\r\n");
    FileSetup s(t.st);
    s.deleteCallsign(std::nullopt);
    EXPECT_EQ(lastBox(), "Please select an item to delete.");
    // Deletion goes by position, not by text: of the two W1AW entries only the first may go.
    s.deleteCallsign(0);
    EXPECT_EQ(read("CallSign.txt"), "K1XYZ\r\nW1AW\r\n");  // duplicates kept, order kept
    // The list is now K1XYZ, W1AW. Removing index 1 before index 0 keeps both indexes valid; the
    // other way round, 1 would lie past the end.
    s.deleteCallsign(1);
    s.deleteCallsign(0);
    EXPECT_EQ(read("CallSign.txt"), "");
    EXPECT_TRUE(FileSetup(t.st).callsigns().empty());
}

// The new list is written to CallSign.txt.new first, so a failure there leaves the old file whole.
// The list on screen must then keep both entries too, or it would no longer match the file.
TEST_F(FileSetupTest, ADeleteThatCannotBeWrittenKeepsListAndFile) {
    write("CallSign.txt", "W1AW\r\nK1XYZ\r\n");
    FileSetup s(t.st);
    // A folder where the temporary file would go makes the write fail.
    std::filesystem::create_directory(path("CallSign.txt") + ".new");
    s.deleteCallsign(0);
    EXPECT_TRUE(lastBox().starts_with("[DELETE ERR 75] "));
    EXPECT_EQ(s.callsigns().size(), 2u);
    EXPECT_EQ(read("CallSign.txt"), "W1AW\r\nK1XYZ\r\n");
}

// The click writes stationc.txt at once, but the main window's field follows only when the screen
// is left.
TEST_F(FileSetupTest, ClickingACallsignMakesItTheOwnCallOnReturn) {
    write("CallSign.txt", "W1AW\r\nK1XYZ-7\r\n");
    FileSetup s(t.st);
    s.selectCallsign(1);
    EXPECT_EQ(read("stationc.txt"), "K1XYZ-7\r\n");
    EXPECT_NE(field(FieldId::Callsign), "K1XYZ-7");  // not before Return
    s.returnToTerminal(s.sizeChoice(), false);
    EXPECT_EQ(field(FieldId::Callsign), "K1XYZ-7");
}

// Enter stores the folder alone or the folder joined to the selected file, with exactly one slash
// between them even if the folder already ends in one. With both empty it falls back to the
// program folder and a closing slash. The file, the screen and the main window's field must all
// hold the same text.
TEST_F(FileSetupTest, FolderEnterStoresTheFolderOrTheSelectedFile) {
    const std::string dir = test::FreshFolder("inbox");
    struct Case {
        Group group;
        std::string folder, file, stored;
        FieldId mainField;
        const char* fileName;
    };
    const std::string home = t.st.ProgramFolder + "/";
    for (const auto& c : {Case{Group::Receive, dir, "", dir, FieldId::ReceiveFolder, "Terminal"},
                          Case{Group::Receive, dir, "a.txt", dir + "/a.txt", FieldId::ReceiveFolder, "Terminal"},
                          Case{Group::Receive, "", "", home, FieldId::ReceiveFolder, "Terminal"},
                          Case{Group::Send, dir + "/", "b.bin", dir + "/b.bin", FieldId::YappSendFolder, "SENDterminal.DAT"},
                          Case{Group::Send, dir, "", dir, FieldId::YappSendFolder, "SENDterminal.DAT"}}) {
        FileSetup s(t.st);
        EXPECT_EQ(s.shown(c.group), "");  // every showing starts empty
        s.enter(c.group, c.folder, c.file);
        EXPECT_EQ(read(c.fileName), c.stored + "\r\n") << c.file;
        EXPECT_EQ(s.shown(c.group), c.stored);
        EXPECT_EQ(field(c.mainField), c.stored);
    }
    EXPECT_EQ(boxes(), 0u);
}

// Both refusals, nothing selected and file not there, must leave the settings file absent and the
// shown path empty. Only then does the valid choice write, so a later reader of the file never
// gets a path that failed the check.
TEST_F(FileSetupTest, ProgramEnterStoresThePathOnlyOnceTheProgramIsFound) {
    const std::string dir = test::FreshFolder("programs");
    // An ordinary file with one letter in it passes as the program: what counts here is that the
    // file exists.
    std::ofstream(dir + "/direwolf") << "x";
    struct Case {
        Group group;
        const char* file;
        const char* what;
    };
    for (const auto& c : {Case{Group::SoundModem, "soundmodempacket.DAT", "Soundmodem"},
                          Case{Group::TerminalProgram, "Terminalprogram.DAT", "Terminal"}}) {
        FileSetup s(t.st);
        // A file name made of blanks counts as no selection.
        s.enter(c.group, dir, " ");
        EXPECT_EQ(lastBox(), "Please select the " + std::string(c.what) + " program first.");
        EXPECT_EQ(t.mp.messages.shown.back().title, c.what);
        s.enter(c.group, dir, "gone");
        EXPECT_EQ(lastBox(),
                  "The selected " + std::string(c.what) + " program could not be found.\r\n\r\n" + dir + "/gone");
        EXPECT_EQ(read(c.file), std::nullopt);
        EXPECT_EQ(s.shown(c.group), "");
        s.enter(c.group, dir, "direwolf");
        EXPECT_EQ(read(c.file), dir + "/direwolf\r\n");
        EXPECT_EQ(s.shown(c.group), dir + "/direwolf");
    }
}

// Names are trimmed before use, so "  " is refused as empty and " in " creates "in". A folder that
// already exists counts as success, with its own message. A file of the same name can't become a
// folder, and the wording of that error depends on the group.
TEST_F(FileSetupTest, CreateFolderReportsCreatedExistingAndFailed) {
    const std::string base = test::FreshFolder("make");
    std::ofstream(base + "/afile") << "x";
    for (auto group : {Group::Receive, Group::Send}) {
        FileSetup s(t.st);
        EXPECT_FALSE(s.createFolder(group, base, "  "));
        EXPECT_EQ(lastBox(), "Please enter a folder name.");
        const std::string name = group == Group::Receive ? "in" : "out";
        EXPECT_TRUE(s.createFolder(group, base, " " + name + " "));
        EXPECT_EQ(lastBox(), "Directory created: " + base + "/" + name);
        EXPECT_TRUE(std::filesystem::is_directory(base + "/" + name));
        EXPECT_TRUE(s.createFolder(group, base, name));
        EXPECT_EQ(lastBox(), "Directory already exists: " + base + "/" + name);
        EXPECT_FALSE(s.createFolder(group, base, "afile"));
        EXPECT_TRUE(lastBox().starts_with(group == Group::Receive ? "Error creating directory: "
                                                                  : "Cannot create directory: "))
            << lastBox();
    }
}

TEST_F(FileSetupTest, ColoursAreSavedAtOnceAndPreviewedOnTheConverseBox) {
    // Puts text in the box first; without any runs the recolouring loop further down would pass
    // without checking anything.
    t.typeOnly("hello\r\n");
    FileSetup s(t.st);
    EXPECT_EQ(s.colour(Colour::Receive), 16711680u);

    s.colourChosen(Colour::Back, std::nullopt);  // cancelled
    EXPECT_EQ(stored("TerminalColors", "BackColor"), "(none)");
    EXPECT_EQ(boxes(), 0u);

    s.colourChosen(Colour::Back, 255u);
    EXPECT_EQ(stored("TerminalColors", "BackColor"), "255");
    EXPECT_EQ(t.mp.converse.backColor(), 255u);
    s.colourChosen(Colour::Text, 65280u);
    EXPECT_EQ(stored("TerminalColors", "TextColor"), "65280");
    // A new text colour has to reach the text already on screen, not just what is printed later.
    for (const auto& run : t.mp.converse.runs()) EXPECT_EQ(run.attributes.colour, 65280u) << run.text;
    s.colourChosen(Colour::Transmit, 128u);
    EXPECT_EQ(stored("TerminalColors", "TransmitColor"), "128");
    EXPECT_EQ(s.colour(Colour::Transmit), 128u);
    EXPECT_EQ(FileSetup(t.st).colour(Colour::Back), 255u);
    EXPECT_EQ(boxes(), 0u);

    // Return puts back the background the window started with.
    s.returnToTerminal(s.sizeChoice(), false);
    EXPECT_EQ(t.mp.converse.backColor(), 16777215u);
}

// Writes are refused only after the screen has been built, so the failure comes from saving the
// chosen colour. The box title tells which colour it was.
TEST_F(FileSetupTest, AColourTheStoreRefusesIsReported) {
    FileSetup s(t.st);
    t.mp.store.refuseWrites = true;
    s.colourChosen(Colour::Receive, 42u);
    ASSERT_EQ(boxes(), 1u);
    EXPECT_EQ(t.mp.messages.shown[0].title, "Receive Color");
    EXPECT_TRUE(lastBox().starts_with("Receive color error 0: the colour could not be saved")) << lastBox();
}

// The choice is an index into the offered sizes, counted from 0: 5 is "12", 7 is "16" and 11 is
// "24". A stored 13 isn't among them and selects nothing, and returning with no choice saves 12. A
// stored 0 selects index 5 and so also ends as 12.
TEST_F(FileSetupTest, TextSizeNotOfferedSelectsNothingAndReturnSaves12) {
    struct Case {
        const char* stored;
        std::optional<std::size_t> choice;
        const char* saved;
    };
    for (const auto& c : {Case{"13", std::nullopt, "12"}, Case{"16", 7, "16"}, Case{"0", 5, "12"}}) {
        t.mp.store.save(kStoreApp, "TerminalColors", "FontSize", c.stored);
        FileSetup s(t.st);
        EXPECT_EQ(s.sizeChoice(), c.choice) << c.stored;
        s.returnToTerminal(s.sizeChoice(), false);
        EXPECT_EQ(stored("TerminalColors", "FontSize"), c.saved);
    }
    FileSetup s(t.st);
    s.returnToTerminal(11, false);  // "24"
    // Types after the return, since the new size is looked for in the last run of the box, which
    // is this text.
    t.typeOnly("x");
    EXPECT_EQ(t.mp.converse.runs().back().attributes.size, 24.0f);
}

// The missing file costs one box but doesn't stop the rest: the port field is filled without its
// line break, the mailbox switch and the colour are stored, and the closing message comes second.
TEST_F(FileSetupTest, ReturnWithoutStationFileSaysWhereItLookedAndStillFinishes) {
    write("PortNumber.txt", "COM4\r\n");
    FileSetup s(t.st);
    s.returnToTerminal(s.sizeChoice(), true);
    ASSERT_EQ(boxes(), 2u);
    EXPECT_EQ(t.mp.messages.shown[0].text, "stationc.txt not found at: " + path("stationc.txt"));
    EXPECT_EQ(t.mp.messages.shown[1].title, "Terminal Settings");
    EXPECT_EQ(t.mp.messages.shown[1].text,
              "Your settings have been saved.\r\n\r\nPlease close and restart the program for the new settings to "
              "take effect.");
    EXPECT_EQ(field(FieldId::PortDisplay), "COM4");
    EXPECT_EQ(stored("PersonalMailbox", "Enabled"), "Yes");
    EXPECT_EQ(stored("TerminalColors", "BackColor"), "16777215");
}

TEST_F(FileSetupTest, ASettingsStoreThatRefusesWritesIsNotReportedAsSaved) {
    // With the station file in place its "not found" box stays away, so the single box expected is
    // the warning, and the "have been saved" message must not appear.
    write("stationc.txt", "N0ABC\r\n");
    FileSetup s(t.st);
    t.mp.store.refuseWrites = true;
    s.returnToTerminal(s.sizeChoice(), true);
    ASSERT_EQ(boxes(), 1u);
    EXPECT_EQ(t.mp.messages.shown[0].icon, BoxIcon::Warning);
    EXPECT_TRUE(lastBox().starts_with("The colours, the text size and the mailbox switch could not be saved"));
}

TEST_F(FileSetupTest, TheMailboxSwitchAnswersCallersOnTheNewCallAtOnce) {
    write("stationc.txt", "N0ABC-7\r\n");
    // The link is opened under a different call, so an answer for N0ABC can only come from the
    // return below taking over the call in the file.
    t.openTcp("W9ZZZ");
    FileSetup s(t.st);
    EXPECT_FALSE(s.mailboxTicked());
    s.returnToTerminal(s.sizeChoice(), true);
    EXPECT_TRUE(FileSetup(t.st).mailboxTicked());
    // Empties the sent list, so that sent[0] is the answer to the call that follows.
    t.takeSent();
    // 0x3F is SABM with the poll bit. The call goes to N0ABC-3 while the file holds N0ABC-7: same
    // base call, different SSID. The reply's control byte is at index 14, after two seven-byte
    // addresses.
    t.receive(test::UFrame("N0ABC-3", "K1XYZ", 0x3F, true));
    const auto sent = t.takeSent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0][14], 0x73);  // UA, F=1
}

}  // namespace
}  // namespace harbor
