// How the console and the monitor log write lines.
#include <gtest/gtest.h>

#include "app/console_terminal.h"
#include "app/monitor_log.h"

namespace harbor {
namespace {

TEST(MonitorLogLine, OneLinePerFrameWithControlsVisible) {
    struct Case {
        std::string line;
        std::string written;
    };
    for (const auto& c : {Case{"A > B [UI] hi", "A > B [UI] hi\n"}, Case{"a\rb\n", "a<0x0d>b<0x0a>\n"},
                          Case{std::string("x\0y", 3), "x<0x00>y\n"}, Case{"tab\there \xC0\xDB", "tab\there \xC0\xDB\n"}})
        EXPECT_EQ(MonitorLogLine(c.line), c.written);
}

TEST(ConsoleText, LineEndsBecomeNewlines) {
    EXPECT_EQ(ConsoleText("a\r\nb"), "a\nb");
    EXPECT_EQ(ConsoleText("a\rb\r"), "a\nb\n");
    EXPECT_EQ(ConsoleText("\r\n\r\ncmd:"), "\n\ncmd:");
    EXPECT_EQ(ConsoleText("\xC0\xDB"), "\xC0\xDB");
}

}  // namespace
}  // namespace harbor
