/*
 * Follows settings from disk and from the key-value store into the terminal and back. Path and
 * line rules are checked on their own first; then a station is loaded from a prepared folder and
 * its fields, buttons and converse text are read. The folder cases cover missing, empty, oversized
 * and misplaced files, which must leave the terminal usable and, where something is skipped, say
 * so in the converse pane. The last tests cover write errors of the real file system and the
 * fallbacks and limits of the display settings.
 */
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "station/console/entries.h"
#include "station/transport/tcp_link.h"
#include "station/screens/terminal_window.h"
#include "platform/native_file_system.h"
#include "setup/settings_files.h"
#include "setup/store_settings.h"
#include "support/test_station.h"

namespace harbor {
namespace {

// The old place is the folder and the name joined without a separator: "/radio/term" and
// "Terminal" gave "/radio/termTerminal". A folder that ends in a slash has no old place, since
// both ways of joining give the same path. For stationc.txt and PortNumber.txt there is none
// either.
TEST(SettingsPath, EveryFileLiesInsideTheFolder) {
    struct Case {
        const char* folder;
        const char* file;
        const char* path;
        const char* old;  // where earlier versions kept it, "" when always inside
    };
    for (auto c : {Case{"/", "stationc.txt", "/stationc.txt", ""}, Case{"/", "Terminal", "/Terminal", ""},
                   Case{"/radio/term", "stationc.txt", "/radio/term/stationc.txt", ""},
                   Case{"/radio/term", "Terminal", "/radio/term/Terminal", "/radio/termTerminal"},
                   Case{"/radio/term/", "Terminal", "/radio/term/Terminal", ""},
                   Case{"/radio/term", "SENDterminal.DAT", "/radio/term/SENDterminal.DAT", "/radio/termSENDterminal.DAT"},
                   Case{"/radio/term", "Callsign.txt", "/radio/term/Callsign.txt", "/radio/termCallsign.txt"},
                   Case{"/radio/term", "buttonstates.dat", "/radio/term/buttonstates.dat", "/radio/termbuttonstates.dat"},
                   Case{"/radio/term", "PortNumber.txt", "/radio/term/PortNumber.txt", ""}}) {
        EXPECT_EQ(SettingsFilePath(c.folder, c.file), c.path) << c.folder << " " << c.file;
        EXPECT_EQ(OldSettingsFilePath(c.folder, c.file).value_or(""), c.old) << c.folder << " " << c.file;
    }
}

TEST(SettingsRead, FieldAndLineForms) {
    struct Case {
        const char* line;
        const char* field;
    };
    // A comma ends the field unless it stands inside quotes, and text after the closing quote is
    // dropped. A quote that is not closed runs to the end of the line.
    for (auto c : {Case{"plain", "plain"}, Case{"  \tleading", "leading"}, Case{"cut, here", "cut"},
                   Case{"trailing   ", "trailing"}, Case{"\"quoted, kept\" rest", "quoted, kept"},
                   Case{"\"unclosed", "unclosed"}, Case{"", ""}, Case{"   ", ""}})
        EXPECT_EQ(FieldOf(c.line), c.field) << c.line;
    EXPECT_EQ(FirstLine("first\r\nsecond"), "first");
    EXPECT_EQ(FirstLine("only"), "only");
    EXPECT_EQ(FirstLine("lf\nx"), "lf");
    EXPECT_EQ(FirstLine(""), "");
    // Case and the surrounding # marks do not matter. Other words give no value instead of false,
    // so a caller can tell a bad entry from a real "False".
    for (auto [text, value] : {std::pair{"True", true}, std::pair{"#FALSE#", false}, std::pair{"true", true},
                               std::pair{"#true#", true}, std::pair{"False", false}})
        EXPECT_EQ(TruthOf(text), value) << text;
    EXPECT_FALSE(TruthOf("yes").has_value());
}

// Prepares files byte by byte, past the code that normally writes them, so that odd line ends and
// sizes can be tested.
class SettingsFolder : public testing::Test {
protected:
    void write(const std::string& name, const std::string& contents) {
        // Binary mode keeps the line ends as given, and the temporary stream is closed at the end
        // of the statement, so the file is complete before anything reads it.
        std::ofstream(SettingsFilePath(folder, name), std::ios::binary) << contents;
    }
    // One level below the fresh folder, so files placed beside it, such as "termTerminal", still
    // land inside the test's own area.
    std::string folder = test::FreshFolder("settings") + "/term";
    void SetUp() override { std::filesystem::create_directories(folder); }
    NativeFileSystem fs;
};

// A file is found whatever the case of its name, and the spelling on disk stays: the line appended
// to "Callsign.txt" goes into "CallSign.txt".
TEST_F(SettingsFolder, WrittenFilesReadBackAndNamesIgnoreCase) {
    SettingsFiles files(fs, folder);
    ASSERT_TRUE(files.writeLine("CallSign.txt", "N0CALL"));
    ASSERT_TRUE(files.appendLine("Callsign.txt", "N0CALL-2"));
    EXPECT_EQ(*files.readAll("callsign.TXT"), "N0CALL\r\nN0CALL-2\r\n");
    EXPECT_TRUE(std::filesystem::exists(folder + "/CallSign.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder + "CallSign.txt")) << "nothing lands beside the folder";
    ASSERT_TRUE(files.writeLine("soundmodempacket.DAT", "/usr/bin/direwolf"));
    EXPECT_EQ(*files.readField("soundmodempacket.dat"), "/usr/bin/direwolf");
    ASSERT_TRUE(files.writeLine("PortNumber.txt", ""));
    // An empty value is stored as CR LF, two bytes, and reads back as an empty line; a file that
    // does not exist gives no value at all.
    EXPECT_EQ(std::filesystem::file_size(folder + "/PortNumber.txt"), 2u);
    EXPECT_EQ(*files.readLine("PortNumber.txt"), "");
    EXPECT_FALSE(files.readLine("SerialMode.txt").has_value());
}

// Each file has a different flaw: no bytes at all, leading blanks and a comma, a second line to
// ignore, a switch turned off, and a last line without an end.
TEST_F(SettingsFolder, ZeroByteAndHandEditedFiles) {
    write("stationc.txt", "");
    write("Terminal", "  /home/op/rx, more\n");
    write("SENDterminal.DAT", "/home/op/tx\r\nignored\r\n");
    write("buttonstates.dat", "False\r\n");
    write("PortNumber.txt", "COM3");
    test::TestStation t(folder);
    t.load();
    auto& c = t.mp.controls;
    EXPECT_EQ(c.field(FieldId::Callsign).text(), "");
    EXPECT_EQ(c.field(FieldId::ReceiveFolder).text(), "/home/op/rx");
    EXPECT_EQ(c.field(FieldId::YappSendFolder).text(), "/home/op/tx");
    EXPECT_EQ(c.field(FieldId::PortDisplay).text(), "COM3");
    EXPECT_FALSE(c.button(ButtonId::StartSoundModem).enabled());
}

TEST_F(SettingsFolder, MissingFilesLeaveTheDesignTexts) {
    test::TestStation t(folder);
    t.load();
    EXPECT_EQ(t.mp.controls.field(FieldId::Callsign).text(), "") << "the design text is a hint, not a call";
    EXPECT_TRUE(t.mp.controls.button(ButtonId::StartSoundModem).enabled());
    EXPECT_EQ(t.status(), "Ready");
}

TEST_F(SettingsFolder, CallsignFromTheFileAndSavedAsTypedAtUnload) {
    write("stationc.txt", "N0CALL-7\r\n");
    test::TestStation t(folder);
    t.load();
    EXPECT_EQ(t.mp.controls.field(FieldId::Callsign).text(), "N0CALL-7");
    // The mailbox takes the base call with SSID 3 in place of the operator's own, so N0CALL-7
    // gives N0CALL-3.
    EXPECT_EQ(t.st.mailbox.MailboxCallsign, "N0CALL-3");
    EditCallsignBox(t.st, " n0call-8 ");
    TerminalUnload(t.st);
    // Saved with its blanks and lower case, exactly as the box held it; "?" would come back if
    // nothing had been stored.
    EXPECT_EQ(t.mp.store.get(kStoreApp, "Settings", "MyCallsign", "?"), " n0call-8 ");
}

TEST_F(SettingsFolder, WithoutTheFileTheCallsignLastUsedComesBack) {
    test::TestStation first(folder);
    first.load();
    EditCallsignBox(first.st, "n0call-5");
    TerminalUnload(first.st);
    test::TestStation second(folder);
    // The second station has a store of its own, so the value is carried over by hand as a lasting
    // store would do between runs.
    second.mp.store.save(kStoreApp, "Settings", "MyCallsign",
                         first.mp.store.get(kStoreApp, "Settings", "MyCallsign", ""));
    second.load();
    EXPECT_EQ(second.mp.controls.field(FieldId::Callsign).text(), "n0call-5");
    EXPECT_EQ(second.st.mailbox.MailboxCallsign, "N0CALL-3");
}

// The text stays visible so that the operator can correct it, but it sets no mailbox call, opens
// no link and is not stored at unload.
TEST_F(SettingsFolder, AnInvalidCallsignInTheFileIsShownNotUsed) {
    write("stationc.txt", "N0 CALL\r\n");
    test::TestStation t(folder);
    t.load();
    EXPECT_EQ(t.mp.controls.field(FieldId::Callsign).text(), "N0 CALL");
    EXPECT_NE(t.converse().find("*** The callsign in stationc.txt is not a valid call: N0 CALL"), std::string::npos);
    EXPECT_EQ(t.st.mailbox.MailboxCallsign, "");
    CmdConnectTCPClick(t.st);
    ASSERT_EQ(t.mp.messages.shown.size(), 1u);
    EXPECT_EQ(t.mp.messages.shown[0].text, "Enter a valid callsign first (e.g. N0CALL or N0CALL-7).");
    EXPECT_EQ(t.mp.controls.button(ButtonId::SoundModemTnc).caption(), "Connect SOUND MODEM TNC") << "stays off";
    TerminalUnload(t.st);
    EXPECT_EQ(t.mp.store.get(kStoreApp, "Settings", "MyCallsign", "?"), "?") << "an invalid call is not remembered";
}

// The limit concerns the first line, not the file: 200 KiB without a line end is refused and
// leaves the box empty, while a short first line is used whatever follows it.
TEST_F(SettingsFolder, AHugeSettingsFileIsNotReadWhole) {
    write("stationc.txt", std::string(200 * 1024, 'A'));
    write("PortNumber.txt", std::string("COM3\r\n") + std::string(200 * 1024, 'x'));
    test::TestStation t(folder);
    t.load();
    EXPECT_EQ(t.mp.controls.field(FieldId::Callsign).text(), "");
    EXPECT_NE(t.converse().find("*** stationc.txt is not read: its first line is longer than 64 KiB"), std::string::npos);
    EXPECT_EQ(t.mp.controls.field(FieldId::PortDisplay).text(), "COM3") << "a long file with a short first line is fine";
}

TEST_F(SettingsFolder, AFileLeftBesideTheFolderIsMovedInOnceAndSaid) {
    // No slash before the name: this puts the file beside the folder, where the old path rule had
    // it.
    std::ofstream(folder + "Terminal", std::ios::binary) << "/home/op/rx\r\n";
    std::ofstream(folder + "SENDterminal.DAT", std::ios::binary) << "/home/op/old-tx\r\n";
    // This name exists in both places, so the one outside must be neither used nor mentioned.
    write("SENDterminal.DAT", "/home/op/tx\r\n");
    test::TestStation t(folder);
    t.load();
    EXPECT_EQ(t.mp.controls.field(FieldId::ReceiveFolder).text(), "/home/op/rx");
    EXPECT_EQ(t.mp.controls.field(FieldId::YappSendFolder).text(), "/home/op/tx") << "the file inside wins";
    std::ifstream moved(folder + "/Terminal", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(moved), {}), "/home/op/rx\r\n");
    EXPECT_TRUE(std::filesystem::exists(folder + "Terminal")) << "the old file is left for an older version";
    const std::string said = "*** Terminal was found beside the program folder at " + folder + "Terminal";
    EXPECT_NE(t.converse().find(said), std::string::npos) << t.converse();
    EXPECT_EQ(t.converse().find("SENDterminal.DAT was found"), std::string::npos);

    // A second load finds the copy made by the first one inside the folder and has nothing to
    // announce.
    test::TestStation again(folder);
    again.load();
    EXPECT_EQ(again.converse().find("was found beside"), std::string::npos) << "said once, then read inside";
    EXPECT_EQ(again.mp.controls.field(FieldId::ReceiveFolder).text(), "/home/op/rx");
}

// A directory can carry a setting's name. It is reported and skipped, and loading still runs
// through to "Ready".
TEST_F(SettingsFolder, AFolderInPlaceOfAFileIsNamedOnce) {
    std::filesystem::create_directories(folder + "/Terminal");
    std::filesystem::create_directories(folder + "/stationc.txt");
    test::TestStation t(folder);
    t.load();
    const std::string text = t.converse();
    const std::string said = "*** Terminal is not read: " + folder + "/Terminal is a folder, not a file";
    ASSERT_NE(text.find(said), std::string::npos) << text;
    // The first and the last match are at the same position only if the text occurs once.
    EXPECT_EQ(text.find(said), text.rfind(said)) << "said once";
    EXPECT_NE(text.find("*** stationc.txt is not read: " + folder + "/stationc.txt is a folder"), std::string::npos);
    EXPECT_EQ(t.status(), "Ready");
}

TEST(NativeFiles, AFailedWriteNamesTheSystemsReason) {
    NativeFileSystem fs;
    // On Linux this device can be opened for writing but fails each write as if the disk were
    // full; other systems may not have it.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    auto out = fs.openWrite("/dev/full");
    ASSERT_TRUE(out);
    const bool wrote = out->write(std::string(100000, 'x'));
    // Buffered output may accept the data and fail only when it is flushed, so the error may come
    // from write or from close; one of them has to fail.
    EXPECT_FALSE(wrote && out->close());
    EXPECT_EQ(fs.lastError(), std::strerror(ENOSPC));
    // A single byte fits in any buffer, so this shows that the one-step write also notices an
    // error that comes up late.
    EXPECT_FALSE(fs.write("/dev/full", "x"));
    EXPECT_EQ(fs.lastError(), std::strerror(ENOSPC));
    const std::string folder = test::FreshFolder("native-write");
    EXPECT_FALSE(fs.write(folder, "x")) << "a folder is not a file";
    EXPECT_FALSE(fs.lastError().empty());
}

TEST(StoreSettings, DisplayValuesAndTheirFallbacks) {
    MemorySettingsStore store;
    DisplaySettings d = LoadDisplaySettings(store);
    EXPECT_EQ(d.ConverseFontSize, 12.0f);
    EXPECT_EQ(d.ConverseBackColor, 16777215u);
    EXPECT_EQ(d.ConverseTextColor, 0u);
    EXPECT_EQ(d.ConverseReceiveColor, 16711680u);
    EXPECT_EQ(d.ConverseTransmitColor, 32768u);

    struct Case {
        const char* size;
        float expected;
    };
    // Text that is not a number, not finite or not above zero falls back to 12, while a usable
    // size outside the range is pulled to its nearest end: 500 gives 72 and 2 gives 6. So "0"
    // becomes 12, not 6.
    for (auto c : {Case{"0", 12}, Case{"-3", 12}, Case{"big", 12}, Case{"inf", 12}, Case{"nan", 12}, Case{"", 12}, Case{"14", 14}, Case{" 9.5 ", 9.5f}, Case{"500", 72}, Case{"2", 6}}) {
        store.save(kStoreApp, "TerminalColors", "FontSize", c.size);
        EXPECT_EQ(LoadDisplaySettings(store).ConverseFontSize, c.expected) << c.size;
    }
    store.save(kStoreApp, "TerminalColors", "BackColor", "not a colour");
    store.save(kStoreApp, "TerminalColors", "TextColor", "255");
    // Too large for 32 bits, so the default colour is kept instead of a wrapped value.
    store.save(kStoreApp, "TerminalColors", "ReceiveColor", "99999999999");
    d = LoadDisplaySettings(store);
    EXPECT_EQ(d.ConverseBackColor, 16777215u);
    EXPECT_EQ(d.ConverseTextColor, 255u);
    EXPECT_EQ(d.ConverseReceiveColor, 16711680u);

    d.ConverseFontSize = 16;
    d.ConverseTransmitColor = Rgb(1, 2, 3);
    SaveDisplaySettings(store, d);
    EXPECT_EQ(store.get(kStoreApp, "TerminalColors", "FontSize", ""), "16");
    // Red is in the lowest byte: 1 + 2 * 256 + 3 * 65536 = 197121.
    EXPECT_EQ(store.get(kStoreApp, "TerminalColors", "TransmitColor", ""), "197121");
    EXPECT_EQ(LoadDisplaySettings(store).ConverseTransmitColor, Rgb(1, 2, 3));
}

}  // namespace
}  // namespace harbor
