// The operator's actions: every row runs, a name not in the table is said,
// /help lists every row, and what a few of them show.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "station/actions/operator_actions.h"
#include "support/test_station.h"

namespace harbor {
namespace {

// Keeps boxes and tagged lines in one list, in the order they came, so a single comparison checks
// kind, wording and order. An empty list means the action said nothing.
struct Lines : ActionReply {
    std::vector<std::string> said;
    void box(std::string_view text) override { said.push_back("BOX: " + std::string(text)); }
    void info(std::string_view tag, std::string_view text) override {
        said.push_back(std::string(tag) + ": " + std::string(text));
    }
};

// Only the name has to be accepted here. An action may still refuse its argument in a box and
// count as run.
TEST(OperatorActions, EveryRowRunsWithAndWithoutArguments) {
    for (const OperatorAction& a : OperatorActions()) {
        for (const std::string args : {"", "x", "1"}) {
            // A new station for each run, so a pane, setting or transfer changed by one action
            // can't affect the next.
            test::TestStation t;
            t.load();
            Lines reply;
            EXPECT_TRUE(RunOperatorAction(t.st, "/" + std::string(a.name) + " " + args, reply)) << a.name;
            // Whatever it answered, the station still takes typed text.
            t.type("hello");
            EXPECT_NE(t.converse().find("hello"), std::string::npos) << a.name << " " << args;
        }
    }
}

TEST(OperatorActions, NamesAreFoundInAnyCaseWithOrWithoutSlash) {
    // The lookup gives a pointer to the table's row, so comparing pointers shows that each
    // spelling reaches the same row and not just a similar one.
    const OperatorAction* pane = FindOperatorAction("pane");
    ASSERT_NE(pane, nullptr);
    for (const char* name : {"/pane", "PANE", "/Pane"}) EXPECT_EQ(FindOperatorAction(name), pane) << name;
    // Names match whole: no abbreviation, no longer word, and a space after the slash leaves an
    // empty name, which is not found either.
    for (const char* name : {"pan", "panes", "", "/", "/ pane"}) EXPECT_EQ(FindOperatorAction(name), nullptr) << name;
}

TEST(OperatorActions, AnUnknownNameAnswersOneBoxLineAndDoesNothing) {
    for (const char* line : {"/bogus", "bogus 1 2", "/", ""}) {
        test::TestStation t;
        t.load();
        // Taken after loading, so the comparison at the end shows that the unknown name itself
        // wrote nothing to the converse box.
        const std::string before = t.converse();
        Lines reply;
        EXPECT_FALSE(RunOperatorAction(t.st, line, reply)) << line;
        ASSERT_EQ(reply.said.size(), 1u) << line;
        EXPECT_TRUE(reply.said[0].starts_with("BOX: Unknown command /")) << reply.said[0];
        EXPECT_NE(reply.said[0].find("(try /help)"), std::string::npos) << reply.said[0];
        EXPECT_EQ(t.converse(), before) << line;
    }
}

TEST(OperatorActions, HelpListsEveryRowOnceAtALineStart) {
    const std::string help = OperatorActionHelp();
    std::istringstream lines(help);
    std::vector<std::string> starts;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 96u) << line;
        // A row starts with two spaces and a slash, and its name runs from index 3 to the next
        // space: "  /pane N" gives "pane". Other lines, such as continuations, are passed over.
        // With no space after the name, substr stops at the line's end.
        if (line.starts_with("  /")) starts.push_back(line.substr(3, line.find(' ', 3) - 3));
    }
    std::vector<std::string> names;
    for (const OperatorAction& a : OperatorActions()) {
        names.emplace_back(a.name);
        EXPECT_FALSE(a.help.empty()) << a.name;
        // Names are stored in lower case, without slash or space. A space inside one would also
        // cut it short in the help parsing above.
        EXPECT_EQ(std::string(a.name).find_first_of("/ ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << a.name;
    }
    // Comparing whole lists catches a missing row, a row listed twice and an order different from
    // the table's.
    EXPECT_EQ(starts, names);
}

TEST(OperatorActions, AnswersAsTheOperatorReadsThem) {
    struct Case {
        std::string line;
        std::vector<std::string> said;
    };
    // The first group of answers refuses a bad or missing argument with the action's usage. An
    // empty list, as for "/detail ON", is an action that succeeds silently.
    const Case cases[] = {
        {"/pane 6", {"BOX: Use /pane N: 0 is the monitor, 1 to 5 the channels"}},
        {"/pane", {"BOX: Use /pane N: 0 is the monitor, 1 to 5 the channels"}},
        {"/detail maybe", {"BOX: Use /detail on or /detail off"}},
        {"/detail ON", {}},
        {"/send", {"BOX: Use /send PATH"}},
        {"/cancel", {"BOX: No transfer to cancel on the shown pane (/pane N shows another)"}},
        {"/cancel 6", {"BOX: Use /cancel, or /cancel N for channel N (1 to 5)"}},
        {"/heard", {"HEARD: no station heard yet"}},
        {"/timestamps maybe", {"BOX: Use /timestamps on or /timestamps off"}},
        {"/timestamps on", {"TIMESTAMPS: on"}},
        {"/link paclen 300",
         {"BOX: Use /link, /link maxframe N (1 to 7), /link paclen N (32 to 256), /link yappblock N (1 to 256) or "
          "/link answer yes|no"}},
        {"/link   MAXFRAME   4  ", {"LINK: MaxFrame 4, PacLen 200 on channel 1, 256 on channels 2 to 5, YAPP block 256, answer on free channels No"}},
        {"/charset send utf-8", {"TEXT: Send UTF-8, fallback Latin-1"}},
        {"/charset fallback cp437", {"TEXT: Send Latin-1, fallback CP437"}},
        {"/mailbox-enable maybe", {"BOX: Use /mailbox-enable yes or /mailbox-enable no"}},
        {"/mailbox-enable no", {"MAILBOX: off"}},
        {"/ports", {"PORTS: 1 KISS TCP 127.0.0.1:8100 radio 0 closed"}},
        {"/ports 2", {"BOX: /ports takes nothing after it"}},
    };
    for (const auto& c : cases) {
        // Each case starts from the defaults. On a shared station, "/charset send utf-8" would
        // still hold when the fallback case runs, and its answer would not say Latin-1 for
        // sending.
        test::TestStation t;
        t.load();
        Lines reply;
        // True means the name was found, even when the answer is a refusal. What became of the
        // argument shows only in the reply.
        EXPECT_TRUE(RunOperatorAction(t.st, c.line, reply)) << c.line;
        EXPECT_EQ(reply.said, c.said) << c.line;
    }
}

TEST(OperatorActions, APaneActionShowsThatPane) {
    test::TestStation t;
    t.load();
    Lines reply;
    ASSERT_TRUE(RunOperatorAction(t.st, "pane 3", reply));
    EXPECT_TRUE(t.mp.controls.button(ButtonId::ChannelPane3).marked());
    // Selecting a pane must also take the mark off the old one, or two buttons would look chosen.
    EXPECT_FALSE(t.mp.controls.button(ButtonId::ChannelPane1).marked());
    ASSERT_TRUE(RunOperatorAction(t.st, "/PANE 0", reply));
    EXPECT_TRUE(t.mp.controls.button(ButtonId::MonitorPane).marked());
    // The same reply served both calls, so this covers them together: a pane change shows itself
    // and says nothing.
    EXPECT_TRUE(reply.said.empty());
}

}  // namespace
}  // namespace harbor
