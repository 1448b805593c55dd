// Where the program folder is when none is given; the sound modem's addresses.
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.h"

namespace harbor {
namespace {

// Feeds command lines to ParseOptions and checks the settings or the error text that come back.
// This helper passes the program name alone, so the folder tests see only the effect of exeFolder
// and the environment; the address tests build their own argument lists. A refused command line
// gives an empty optional and a message.
std::optional<Options> Parse(const std::string& exeFolder) {
    char name[] = "harbor-terminal";
    // Ends in a null pointer as main's argv does; the count of 1 leaves it out.
    char* argv[] = {name, nullptr};
    std::string error;
    return ParseOptions(1, argv, exeFolder, error);
}

TEST(Options, AnUnwritableProgramFolderGivesTheUsersDataFolder) {
    ::unsetenv("HARBOR_HOME");
    ::setenv("XDG_DATA_HOME", "/tmp/harbor-data", 1);
    const std::string writable = std::filesystem::temp_directory_path().string();
    EXPECT_EQ(Parse(writable)->home, writable);
    // Root can write to /usr/bin, which would make it a valid home, so the check is for ordinary
    // users only.
    if (::geteuid() != 0) {
        EXPECT_EQ(Parse("/usr/bin")->home, "/tmp/harbor-data/harbor-terminal");
    }
    // A folder that does not exist counts as unwritable too, and this holds for root as well.
    EXPECT_EQ(Parse("/nonexistent-harbor")->home, "/tmp/harbor-data/harbor-terminal");
    ::unsetenv("XDG_DATA_HOME");
}

TEST(Options, TheAgwAddressOnTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        std::string agw;
        std::string error;
    };
    const Case cases[] = {
        {{"--agw", "127.0.0.1:8000"}, "127.0.0.1:8000", ""},
        {{"--kiss", "host:8100", "--agw", "[::1]:8010"}, "[::1]:8010", ""},
        {{"--agw", "nohost"}, "", "--agw needs HOST:PORT, not nohost"},
        {{"--agw", "host:0"}, "", "--agw needs HOST:PORT, not host:0"},
        {{"--agw"}, "", "--agw needs a value"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = {"harbor-terminal"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        // argv points into the strings of words, so words must not grow or change until the parse
        // is done.
        for (auto& w : words) argv.push_back(w.data());
        std::string error;
        const auto o = ParseOptions(static_cast<int>(argv.size()), argv.data(), "/tmp", error);
        EXPECT_EQ(error, c.error) << c.args.back();
        if (c.error.empty()) {
            ASSERT_TRUE(o) << c.args.back();
            EXPECT_EQ(o->agw, c.agw);
        } else {
            EXPECT_FALSE(o) << c.args.back();
        }
    }
}

TEST(Options, KissAndAgwGivenAgainAddPortsInOrder) {
    std::vector<std::string> words = {"harbor-terminal", "--kiss", "a:8100", "--agw", "b:8000",
                                      "--kiss", "c:8101", "--agw", "d:8001", "--kiss", "e:8102"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    std::string error;
    const auto o = ParseOptions(static_cast<int>(argv.size()), argv.data(), "/tmp", error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->kiss, "a:8100");
    EXPECT_EQ(o->agw, "b:8000");
    // The first --kiss and the first --agw fill their own fields. Later ones of either kind queue
    // up here in command-line order: c, d, e.
    ASSERT_EQ(o->morePorts.size(), 3u);
    EXPECT_FALSE(o->morePorts[0].agw);
    EXPECT_EQ(o->morePorts[0].address, "c:8101");
    EXPECT_TRUE(o->morePorts[1].agw);
    EXPECT_EQ(o->morePorts[1].address, "d:8001");
    EXPECT_EQ(o->morePorts[2].address, "e:8102");

    std::vector<std::string> many = {"harbor-terminal"};
    // Nine addresses: the first is port 1 and the other eight are one more than the 7 allowed.
    for (int i = 0; i < 9; ++i) {
        many.push_back("--kiss");
        many.push_back("h:" + std::to_string(8100 + i));
    }
    // Drops the pointers to the earlier words, so the parse sees only the new list.
    argv.clear();
    for (auto& w : many) argv.push_back(w.data());
    EXPECT_FALSE(ParseOptions(static_cast<int>(argv.size()), argv.data(), "/tmp", error));
    EXPECT_EQ(error, "at most 8 ports: port 1 and 7 more --kiss or --agw");
}

}  // namespace
}  // namespace harbor
