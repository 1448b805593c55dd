// "Restart Program" and the start screen's port display.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "station/screens/restart.h"
#include "support/test_station.h"

namespace harbor {
namespace {

// Checks the restart dialogue and the port line with real files in the program folder. A restart
// click puts up a question; the answer then reads the saved path and either calls the given
// function or shows a message. The tests pass a function that records the path, so no program is
// started.
struct Restart : testing::Test {
    test::TestStation t;
    // Binary mode keeps the CR LF endings exactly as given. The stream closes at the end of the
    // statement, so the file is complete before the code under test reads it.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(t.st.ProgramFolder + "/" + name, std::ios::binary) << text;
    }
};

// The quotes and the line end around the saved path must be gone from what is started. The file
// holds a single letter, as it only has to exist.
TEST_F(Restart, QuotedPathStartsTheProgram) {
    const std::string exe = test::FreshFolder("bin") + "/harbor-terminal";
    std::ofstream(exe) << "x";
    write("Terminalprogram.DAT", "\"" + exe + "\"\r\n");
    std::vector<std::string> started;
    CmdRestartClick(t.st, [&](const std::string& program) { started.push_back(program); });
    EXPECT_TRUE(started.empty()) << "not before the answer";
    t.mp.messages.answer(BoxAnswer::Yes);
    EXPECT_EQ(started, std::vector<std::string>{exe});
    EXPECT_EQ(t.mp.messages.shown.size(), 1u);
    EXPECT_EQ(t.mp.messages.shown[0].title, "Restart Terminal");
}

// The message list grows through the test, so the newest is at the back. With no saved path and
// then with one that leads nowhere, Yes shows a different message each time and starts nothing.
TEST_F(Restart, RefusalsAndNo) {
    std::vector<std::string> started;
    auto restart = [&](const std::string& program) { started.push_back(program); };
    CmdRestartClick(t.st, restart);
    t.mp.messages.answer(BoxAnswer::No);
    EXPECT_EQ(t.mp.messages.shown.size(), 1u);  // the question only

    CmdRestartClick(t.st, restart);
    t.mp.messages.answer(BoxAnswer::Yes);
    EXPECT_EQ(t.mp.messages.shown.back().text,
              "terminalprogram.dat was not found.\r\n\r\nPlease select the Terminal program first.");
    write("Terminalprogram.DAT", "/nowhere/harbor-terminal\r\n");
    CmdRestartClick(t.st, restart);
    t.mp.messages.answer(BoxAnswer::Yes);
    EXPECT_EQ(t.mp.messages.shown.back().text,
              "The Terminal program could not be found.\r\n\r\nSaved location:\r\n/nowhere/harbor-terminal");
    EXPECT_TRUE(started.empty());
}

// The program is looked up when Yes comes, not when the question went up.
TEST_F(Restart, TheAnswerReadsTheProgramAsItIsThen) {
    const std::string exe = test::FreshFolder("bin") + "/harbor-terminal";
    std::ofstream(exe) << "x";
    std::vector<std::string> started;
    auto restart = [&](const std::string& program) { started.push_back(program); };
    CmdRestartClick(t.st, restart);
    write("Terminalprogram.DAT", exe + "\r\n");
    t.mp.messages.answer(BoxAnswer::Yes);
    EXPECT_EQ(started, std::vector<std::string>{exe});

    // Now the program exists when the question goes up and is removed before the answer. The count
    // stays at one from the first half.
    CmdRestartClick(t.st, restart);
    std::filesystem::remove(exe);
    t.mp.messages.answer(BoxAnswer::Yes);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(t.mp.messages.shown.back().text,
              "The Terminal program could not be found.\r\n\r\nSaved location:\r\n" + exe);
}

// A missing file and an empty line both mean no port. The line end is cut off but a leading space
// is kept, so " COM3" shows with two spaces after the colon.
TEST_F(Restart, PortDisplayOnEnter) {
    struct Case {
        const char* file;  // nullptr: none
        const char* shown;
    };
    for (const auto& c : {Case{nullptr, "No Port Open"}, Case{"\r\n", "No Port Open"}, Case{" COM3\r\n", "Port:  COM3"},
                          Case{"/dev/ttyUSB0\r\n", "Port: /dev/ttyUSB0"}}) {
        // Clears the file of the case before; if there is none, the call fails without harm.
        std::remove((t.st.ProgramFolder + "/PortNumber.txt").c_str());
        if (c.file) write("PortNumber.txt", c.file);
        ShowPortOnEnter(t.st);
        EXPECT_EQ(t.mp.controls.field(FieldId::PortDisplay).text(), c.shown);
    }
}

}  // namespace
}  // namespace harbor
