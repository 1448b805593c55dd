// Starting a program detached in its folder with its output logged, and
// finding running programs by their full executable name.
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/qt_programs.h"

namespace harbor {
namespace {

namespace fs = std::filesystem;

// Runs real child processes from scratch folders and checks what they leave behind: a script
// reports its arguments, folder and error output through files, and a renamed copy of sleep must
// appear in the list of running names. The process id in the folder names keeps parallel runs
// apart. This helper gives an empty string for a file that cannot be opened, so a missing log
// fails the comparison instead of stopping the test.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(QtPrograms, StartsInItsFolderWithNoArgumentsAndLogsItsOutput) {
    const fs::path dir = fs::temp_directory_path() / ("harbor-programs-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "modem dir");
    const std::string script = (dir / "modem dir" / "modem").string();
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before it is started.
    std::ofstream(script) << "#!/bin/sh\necho \"args:$#\"\npwd > where.txt\necho oops >&2\n";
    fs::permissions(script, fs::perms::owner_all);
    QtPrograms programs;
    const std::string log = (dir / "soundmodem.log").string();
    EXPECT_EQ(programs.start(script, (dir / "modem dir").string(), log), std::nullopt);
    // The start is detached and nothing can be waited on, so the file is polled for up to 100 x 50
    // ms, five seconds.
    for (int i = 0; i < 100 && !fs::exists(dir / "modem dir" / "where.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // where.txt exists before pwd has filled it and before "oops" is written; the pause lets the
    // script finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ReadAll((dir / "modem dir" / "where.txt").string()), (dir / "modem dir").string() + "\n");
    EXPECT_EQ(ReadAll(log), "args:0\noops\n");
    // A program that is not there: the reason, not a crash.
    EXPECT_NE(programs.start((dir / "missing").string(), dir.string(), log), std::nullopt);
    fs::remove_all(dir);
}

TEST(QtPrograms, ListsRunningExecutablesByTheirFullName) {
    // Longer than the 15 characters the kernel's short name keeps.
    const fs::path dir = fs::temp_directory_path() / ("harbor-proc-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path exe = dir / "a-very-long-modem-name";
    fs::copy_file("/bin/sleep", exe, fs::copy_options::overwrite_existing);
    QProcess sleeper;
    sleeper.start(QString::fromStdString(exe.string()), {QStringLiteral("5")});
    ASSERT_TRUE(sleeper.waitForStarted());
    // The name has 22 characters; a lookup by the kernel's short name would give "a-very-long-mod"
    // and miss it.
    const auto names = QtPrograms().runningNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "a-very-long-modem-name"), names.end());
    sleeper.kill();
    sleeper.waitForFinished();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace harbor
