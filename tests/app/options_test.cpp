// Where the program folder is when none is given.
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/options.h"

namespace harbor {
namespace {

std::optional<Options> Parse(const std::string& exeFolder) {
    char name[] = "harbor-terminal";
    char* argv[] = {name, nullptr};
    std::string error;
    return ParseOptions(1, argv, exeFolder, error);
}

TEST(Options, AnUnwritableProgramFolderGivesTheUsersDataFolder) {
    ::unsetenv("HARBOR_HOME");
    ::setenv("XDG_DATA_HOME", "/tmp/harbor-data", 1);
    const std::string writable = std::filesystem::temp_directory_path().string();
    EXPECT_EQ(Parse(writable)->home, writable);
    if (::geteuid() != 0) {
        EXPECT_EQ(Parse("/usr/bin")->home, "/tmp/harbor-data/harbor-terminal");
    }
    EXPECT_EQ(Parse("/nonexistent-harbor")->home, "/tmp/harbor-data/harbor-terminal");
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace harbor
