// The sound-modem panel: what the box shows, which program starts where,
// and the start button's state kept in its file.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "station/screens/sound_modem.h"
#include "support/test_station.h"

namespace harbor {
namespace {

namespace fs = std::filesystem;

// Each test gets its own station and an empty modem folder. The helpers write the files the panel
// reads, or read back what a user would see.
struct SoundModem : testing::Test {
    test::TestStation t;
    std::string modemFolder = test::FreshFolder("modem");
    // Opening the stream truncates the file, so a second call replaces the earlier choice. The
    // choice is one line ending in CR LF.
    void choose(const std::string& line) { std::ofstream(t.st.ProgramFolder + "/soundmodempacket.DAT") << line << "\r\n"; }
    std::string program(const std::string& name) {
        const std::string path = modemFolder + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n";
        return path;
    }
    std::string shown() { return t.mp.controls.field(FieldId::ModemStatus).text(); }
    bool armed() { return t.mp.controls.button(ButtonId::StartSoundModem).enabled(); }
    // getline strips the LF but leaves the CR, which is why the expected values end in \r. A
    // missing file gives an empty string.
    std::string buttonFile() {
        std::ifstream in(t.st.ProgramFolder + "/buttonstates.dat");
        std::string line;
        std::getline(in, line);
        return line;
    }
};

TEST_F(SoundModem, StartUpCheck) {
    struct Case {
        const char* line;  // nullptr: no file
        std::vector<std::string> running;
        const char* shown;
    };
    // The folder, the case and the .EXE ending must not matter when the chosen path is matched
    // with the running names: /opt/dw/DireWolf.EXE has to match direwolf.
    for (const auto& c : {Case{nullptr, {}, "Not Selected"}, Case{"blank", {}, "Not Selected"},
                          Case{"/opt/dw/direwolf", {"bash", "direwolf"}, "DIREWOLF"},
                          Case{"/opt/dw/DireWolf.EXE", {"direwolf"}, "DIREWOLF"},
                          Case{"/opt/dw/direwolf", {"bash"}, "Not Running"}}) {
        SCOPED_TRACE(c.line ? c.line : "no file");
        // The cases share one station folder, so the previous case's choice must go or the nullptr
        // case would still find it.
        fs::remove(t.st.ProgramFolder + "/soundmodempacket.DAT");
        if (c.line) choose(c.line);
        t.mp.programs.running = c.running;
        t.load();
        EXPECT_EQ(shown(), c.shown);
    }
}

TEST_F(SoundModem, DireWolfStartsInItsOwnFolderOnceAndTheButtonStaysDown) {
    const std::string path = program("direwolf");
    choose(path);
    t.load();
    CmdSoundModemClick(t.st);
    // An ASSERT, because the next lines index starts[0].
    ASSERT_EQ(t.mp.programs.starts.size(), 1u);
    EXPECT_EQ(t.mp.programs.starts[0].path, path);
    EXPECT_EQ(t.mp.programs.starts[0].folder, modemFolder);
    EXPECT_EQ(t.mp.programs.starts[0].logPath, t.st.ProgramFolder + "/soundmodem.log");
    EXPECT_EQ(shown(), "DIREWOLF");
    EXPECT_FALSE(armed());
    EXPECT_EQ(buttonFile(), "False\r");
    // Across a restart of the terminal.
    t.load();
    EXPECT_FALSE(armed());
    // Reset answered No changes nothing; Yes re-arms it.
    CmdResetSoundModemClick(t.st);
    t.mp.messages.answer(BoxAnswer::No);
    EXPECT_FALSE(armed());
    CmdResetSoundModemClick(t.st);
    EXPECT_FALSE(armed()) << "not before the answer";
    t.mp.messages.answer(BoxAnswer::Yes);
    EXPECT_TRUE(armed());
    EXPECT_EQ(buttonFile(), "#TRUE#\r");
    EXPECT_EQ(t.mp.messages.shown.back().title, "Reset Confirmation");
}

TEST_F(SoundModem, AlreadyRunningIsSaidWithTheNameAsStored) {
    choose(program("Modem Prog.exe"));
    // The running name is lower case without its ending, while the file is Modem Prog.exe. The
    // message must keep the stored case, and the status field shows capitals.
    t.mp.programs.running = {"modem prog"};
    t.load();
    CmdSoundModemClick(t.st);
    EXPECT_TRUE(t.mp.programs.starts.empty());
    ASSERT_FALSE(t.mp.messages.shown.empty());
    EXPECT_EQ(t.mp.messages.shown.back().text, "Modem Prog is already running.");
    EXPECT_EQ(shown(), "MODEM PROG");
    EXPECT_FALSE(armed());
}

TEST_F(SoundModem, RefusalsLeaveTheButtonArmed) {
    struct Case {
        const char* line;
        const char* shown;
        const char* box;
    };
    // A missing file and a blank line give the same status but different boxes, so both texts are
    // checked.
    for (const auto& c :
         {Case{nullptr, "NOT SELECTED", "Sound modem has not been selected.\r\nPlease select the sound modem program first."},
          Case{"  ", "NOT SELECTED", "No sound modem program has been selected."},
          Case{"/nowhere/modem", "PROGRAM NOT FOUND",
               "The selected sound modem could not be found:\r\n\r\n/nowhere/modem\r\n\r\nPlease select the modem program again."}}) {
        fs::remove(t.st.ProgramFolder + "/soundmodempacket.DAT");
        if (c.line) choose(c.line);
        t.load();
        CmdSoundModemClick(t.st);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(t.mp.messages.shown.back().text, c.box);
        EXPECT_EQ(t.mp.messages.shown.back().title, "Sound Modem");
        EXPECT_TRUE(armed());
    }
    // Checked after the loop, as starts gathers over all three cases.
    EXPECT_TRUE(t.mp.programs.starts.empty());
}

TEST_F(SoundModem, AProgramThatCannotStartIsSaid) {
    choose(program("soundmodem"));
    t.load();
    t.mp.programs.failure = "Permission denied";
    CmdSoundModemClick(t.st);
    EXPECT_EQ(shown(), "MODEM ERROR");
    EXPECT_TRUE(armed());
    // There is no load after this second choice, so the click itself has to pick up the new file.
    // The failure set above still applies.
    choose(program("direwolf"));
    CmdSoundModemClick(t.st);
    EXPECT_EQ(shown(), "DIREWOLF FAILED");
    EXPECT_EQ(t.mp.messages.shown.back().title, "Dire Wolf");
    // The two failures differ: the plain modem leaves the button armed, while Dire Wolf leaves it
    // down.
    EXPECT_FALSE(armed());
}

}  // namespace
}  // namespace harbor
