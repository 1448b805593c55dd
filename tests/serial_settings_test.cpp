/*
 * Checks how the operator's serial choices become settings files and which ports are offered to
 * choose from. A port line is parsed into a COM number or a device path, the choices are saved as
 * one CRLF-ended line per file, and a reset empties some of them again. Saving and resetting
 * return an optional message, where no value means success.
 */
#include <gtest/gtest.h>

#include "setup/serial_settings.h"
#include "setup/settings_files.h"
#include "support/test_station.h"

namespace harbor {
namespace {

// Fractions round to the nearest number and halves go to the even one: 7.5 gives COM8, 6.5 gives
// COM6. Letters after the number are ignored. Numbers from 1 to 32767 are accepted at both ends,
// and anything outside, even too long for an integer, names no port; the table writes that as "".
TEST(SerialSettings, PortLinesNameAComPortOrADevice) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"COM7", "COM7"},         {"com7", "COM7"},   {"7", "COM7"},          {"COM 12", "COM12"},
        {"7.5", "COM8"},          {"6.5", "COM6"},    {"COM3X", "COM3"},      {"COM32767", "COM32767"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"/dev/pts/4", "/dev/pts/4"},
        {"COMX", ""},             {"0", ""},          {"-3", ""},             {"COM32768", ""},
        {"99999999999999999999", ""}, {"", ""},
    };
    for (const auto& [line, want] : cases) {
        auto port = ParsePortLine(line);
        EXPECT_EQ(port ? PortDisplayName(*port) : "", want) << line;
    }
}

// Port and rate are both checked before the first write, so a blank rate leaves even a valid port
// unsaved. The handshake and the mode are checked later, so a refusal there leaves the files
// before them written. Blanks around a value are dropped.
TEST(SerialSettings, StartWritesTheFourFilesInOrderAndStopsAtTheFirstMissingChoice) {
    struct Case {
        SerialChoice choice;
        std::string refusal;
        std::vector<std::string> written;   // port, baud, handshake, mode; "-" not written
    };
    const std::vector<Case> cases = {
        {{" COM3 ", "9600 ", "XON/XOFF", "NORMAL"}, "", {"COM3", "9600", "XON/XOFF", "NORMAL"}},
        {{"", "9600", "NONE", "KISS"}, "Please select a COM port first.", {"-", "-", "-", "-"}},
        {{"COM3", " ", "NONE", "KISS"}, "Please select a baud rate first.", {"-", "-", "-", "-"}},
        {{"COM3", "1200", "", "KISS"}, "Please select a handshake mode first.", {"COM3", "1200", "-", "-"}},
        {{"/dev/ttyUSB0", "1200", "NONE", ""}, "Please select NORMAL or KISS mode.",
         {"/dev/ttyUSB0", "1200", "NONE", "-"}},
    };
    for (const auto& c : cases) {
        NativeFileSystem fs;
        // The "-" expectations hold only in a folder without files from the case before.
        SettingsFiles files(fs, test::FreshFolder("serial-settings"));
        auto refusal = SaveSerialChoice(files, c.choice);
        EXPECT_EQ(refusal.value_or(""), c.refusal);
        const std::vector<std::string_view> names = {kPortFile, kBaudFile, kHandshakeFile, kSerialModeFile};
        for (std::size_t i = 0; i < names.size(); ++i) {
            // An absent file reads as no value and is shown as "-", which keeps it apart from a
            // file holding an empty line.
            auto all = files.readAll(names[i]);
            EXPECT_EQ(all ? *all : "-", c.written[i] == "-" ? "-" : c.written[i] + "\r\n") << names[i];
        }
    }
}

// Ports found on the system keep their order, while duplicates and empty names are dropped: four
// entries leave two, and with the 16 COM names that makes 18.
TEST(SerialSettings, PortsThatExistComeFirstThenTheComNames) {
    const auto none = PortChoices({});
    ASSERT_EQ(none.size(), 16u);
    EXPECT_EQ(none.front(), "COM1");
    EXPECT_EQ(none.back(), "COM16");
    const auto some = PortChoices({"/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyUSB0", ""});
    ASSERT_EQ(some.size(), 18u);
    EXPECT_EQ(some[0], "/dev/ttyUSB0");
    EXPECT_EQ(some[1], "/dev/ttyACM0");
    EXPECT_EQ(some[2], "COM1");
}

// The files are emptied to a bare line end, not removed, so a later connect says that nothing has
// been selected instead of that a file was not found.
TEST(SerialSettings, ResetEmptiesPortAndRateOnly) {
    NativeFileSystem fs;
    SettingsFiles files(fs, test::FreshFolder("serial-reset"));
    ASSERT_FALSE(SaveSerialChoice(files, {"COM3", "9600", "NONE", "KISS"}));
    ASSERT_FALSE(ResetSerialChoice(files));
    EXPECT_EQ(*files.readAll(kPortFile), "\r\n");
    EXPECT_EQ(*files.readAll(kBaudFile), "\r\n");
    EXPECT_EQ(*files.readAll(kHandshakeFile), "NONE\r\n");
    EXPECT_EQ(*files.readAll(kSerialModeFile), "KISS\r\n");
}

TEST(SerialSettings, AnUnwritableFolderIsSaid) {
    NativeFileSystem fs;
    // Saving does not create the folder, so the first file in the order, the port's, is the one
    // named.
    SettingsFiles files(fs, test::FreshFolder("serial-nofolder") + "/absent");
    auto failed = SaveSerialChoice(files, {"COM3", "9600", "NONE", "KISS"});
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->starts_with("Unable to write ")) << *failed;
    EXPECT_TRUE(failed->ends_with("/absent/PortNumber.txt")) << *failed;
}

}  // namespace
}  // namespace harbor
