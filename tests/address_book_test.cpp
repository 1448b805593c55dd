// The address book file as an operator writes it by hand: entries, their
// paths, channels and steps; a bad line named with its number, the rest used.
#include <gtest/gtest.h>

#include "station/tools/address_book.h"

namespace harbor {
namespace {

// One book that must parse without a problem into exactly one entry, with the steps expected in
// file order.
struct GoodCase {
    const char* file;
    const char* listed;   // BookEntryText of the one entry
    std::vector<std::pair<BookStep::Kind, std::string>> steps;
    // Expected limit of the last step, compared only when that step is a wait. The default stands
    // for a wait written without a number.
    int lastSeconds = kBookWaitDefaultSeconds;
};

using K = BookStep::Kind;

TEST(AddressBookFile, EntriesAsWritten) {
    // Some rows sit on a boundary of the syntax. "send = GB7BBS" is an entry named send, because
    // the "=" decides before the step word does. "GB7BBS-0" is listed without its -0. The row
    // starting with \xEF\xBB\xBF has a UTF-8 byte order mark ahead of its comment, and CRLF line
    // ends.
    const GoodCase cases[] = {
        {"BBS = gb7bbs", "BBS = GB7BBS, next free channel", {}},
        {"BBS=GB7BBS-0", "BBS = GB7BBS, next free channel", {}},
        {"  My Node  =  mb7nod-7  via relay,wide2-1 channel 3", "My Node = MB7NOD-7 via RELAY,WIDE2-1, channel 3", {}},
        {"BBS = GB7BBS VIA D1, D2 CH 5", "BBS = GB7BBS via D1,D2, channel 5", {}},
        {"send = GB7BBS", "send = GB7BBS, next free channel", {}},
        {"BBS = GB7BBS\tchannel\tfree", "BBS = GB7BBS, next free channel", {}},
        {"\xEF\xBB\xBF# made on another machine\r\nBBS = GB7BBS\r\n\tSEND C GB7BBS\r\n", "BBS = GB7BBS, next free channel, 1 step",
         {{K::Send, "C GB7BBS"}}},
        {"NODE = MB7NOD\n  send C GB7BBS\n  wait Connected to\n  send LM\n", "NODE = MB7NOD, next free channel, 3 steps",
         {{K::Send, "C GB7BBS"}, {K::Wait, "Connected to"}, {K::Send, "LM"}}},
        {"NODE = MB7NOD\n  wait Connected to 90\n", "NODE = MB7NOD, next free channel, 1 step", {{K::Wait, "Connected to"}}, 90},
        // Quoted, so the number belongs to the text.
        {"NODE = MB7NOD\n  wait \"Node 2\"\n", "NODE = MB7NOD, next free channel, 1 step", {{K::Wait, "Node 2"}}},
        {"NODE = MB7NOD\n  wait \"Node 2\" 15\n", "NODE = MB7NOD, next free channel, 1 step", {{K::Wait, "Node 2"}}, 15},
        // A wait for a number alone is the number.
        {"NODE = MB7NOD\n  wait 73\n", "NODE = MB7NOD, next free channel, 1 step", {{K::Wait, "73"}}},
        // Steps not indented, and an empty send (a bare RETURN).
        {"NODE = MB7NOD\nsend\nwait >\n", "NODE = MB7NOD, next free channel, 2 steps", {{K::Send, ""}, {K::Wait, ">"}}},
        {"; comment\n\n   \nNODE = MB7NOD\n  # a comment among the steps\n  send Grüße\n", "NODE = MB7NOD, next free channel, 1 step",
         {{K::Send, "Grüße"}}},
    };
    for (const auto& c : cases) {
        const AddressBook book = ParseAddressBook(c.file);
        // The text after << is built only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(book.problems.empty()) << c.file << ": " << BookProblemText(book.problems.front());
        // An ASSERT, because entries[0] is read next; a failure here ends the test and leaves the
        // later rows unchecked.
        ASSERT_EQ(book.entries.size(), 1u) << c.file;
        const BookEntry& e = book.entries[0];
        EXPECT_EQ(BookEntryText(e), c.listed) << c.file;
        // The loop below indexes both lists by one counter, so their lengths must agree first.
        ASSERT_EQ(e.steps.size(), c.steps.size()) << c.file;
        for (std::size_t i = 0; i < e.steps.size(); ++i) {
            EXPECT_EQ(e.steps[i].kind, c.steps[i].first) << c.file;
            EXPECT_EQ(e.steps[i].text, c.steps[i].second) << c.file;
        }
        // Only a closing wait has its seconds compared: "wait Connected to 90" must give the text
        // "Connected to" and 90, while "wait 73" keeps 73 as its text and the default time.
        if (!e.steps.empty() && e.steps.back().kind == K::Wait) {
            EXPECT_EQ(e.steps.back().seconds, c.lastSeconds) << c.file;
        }
    }
}

// One book with a single fault, the message it must give, and the entries that survive it in file
// order; an empty list means nothing is left to use.
struct BadCase {
    const char* file;
    const char* problem;               // the one problem, as shown
    std::vector<std::string> entries;  // the names still used
};

TEST(AddressBookFile, ABadLineIsNamedOnceAndTheRestUsed) {
    // Each row must give one problem even where several lines are lost. In the row with A and a,
    // the names clash because case is ignored; the second entry goes, and its "send x" goes with
    // it, neither reported nor added to A. In "wait Connected to 0" the 0 is taken as seconds and
    // refused, not kept as part of the text.
    const BadCase cases[] = {
        {"GOOD = G1AAA\nBAD = G2B?B\nLAST = G3CCC\n", "line 2: Invalid callsign: G2B?B: BAD is left out", {"GOOD", "LAST"}},
        {"GOOD = G1AAA\njust words\n", "line 2: an entry reads NAME = CALL [VIA D1,D2] [CHANNEL 1..5|FREE]", {"GOOD"}},
        {"= G1AAA\nGOOD = G2BBB\n", "line 1: a name of 1 to 40 characters comes before the \"=\"", {"GOOD"}},
        {"X = G1AAA CHANNEL 6\n", "line 1: the channel is 1 to 5 or FREE: X is left out", {}},
        {"X = G1AAA CHANNEL\n", "line 1: an entry reads NAME = CALL [VIA D1,D2] [CHANNEL 1..5|FREE]: X is left out", {}},
        {"X = CHANNEL 2\n", "line 1: no call after the name: an entry reads NAME = CALL [VIA D1,D2] [CHANNEL 1..5|FREE]: X is left out", {}},
        {"X = G1AAA VIA A,B,C,D,E,F,G,H,I\n", "line 1: At most 8 digipeaters: X is left out", {}},
        {"X = G1AAA VIA\n", "line 1: an entry reads NAME = CALL [VIA D1,D2] [CHANNEL 1..5|FREE]: X is left out", {}},
        // The bad entry's steps go with it, not named again.
        {"BAD = G1AAA-16\n  send one\n  wait two\nGOOD = G1AAA\n  send three\n", "line 1: Invalid callsign: G1AAA-16: BAD is left out", {"GOOD"}},
        // A bad step: half a script could send at the wrong moment.
        {"NODE = MB7NOD\n  send C GB7BBS\n  wait Connected to 0\n  send LM\nGOOD = G1AAA\n",
         "line 3: a wait lasts 1 to 3600 seconds: NODE is left out", {"GOOD"}},
        {"NODE = MB7NOD\n  wait\n", "line 2: wait needs the text to wait for: wait TEXT [SECONDS]: NODE is left out", {}},
        {"NODE = MB7NOD\n  wait \"x\" soon\n", "line 2: after a quoted wait text only the seconds may follow: NODE is left out", {}},
        {"NODE = MB7NOD\n  connect G1AAA\n", "line 2: a step reads send TEXT or wait TEXT [SECONDS]: NODE is left out", {}},
        {"  send hello\nGOOD = G1AAA\n", "line 1: a step before any entry: an entry reads NAME = CALL [VIA D1,D2] [CHANNEL 1..5|FREE], steps below it", {"GOOD"}},
        {"A = G1AAA\na = G2BBB\n  send x\n", "line 2: a second entry named a: the first one is used", {"A"}},
        {"NODE = MB7NOD\n  send \x01\x02\n", "line 2: not plain UTF-8 text: NODE is left out", {}},
        {"NODE = MB7NOD\n  send \xFF\xFE\n", "line 2: not plain UTF-8 text: NODE is left out", {}},
        // An unreadable entry line takes its steps with it.
        {"GOOD = G1AAA\nB\xFF = G2BBB\n  send x\n", "line 2: not plain UTF-8 text", {"GOOD"}},
    };
    for (const auto& c : cases) {
        const AddressBook book = ParseAddressBook(c.file);
        // Exactly one: a second problem would mean that the steps below a rejected entry were
        // reported as well. It also guards problems[0] below.
        ASSERT_EQ(book.problems.size(), 1u) << c.file;
        EXPECT_EQ(BookProblemText(book.problems[0]), c.problem) << c.file;
        std::vector<std::string> names;
        for (const auto& e : book.entries) names.push_back(e.name);
        EXPECT_EQ(names, c.entries) << c.file;
    }
}

TEST(AddressBookFile, BoundedInLinesAndSize) {
    // The step line is 7 characters plus 600, so 607 against the limit of 512. Its entry X is
    // dropped whole, and GOOD after it shows that reading goes on.
    const std::string longLine = "X = G1AAA\n  send " + std::string(600, 'a') + "\nGOOD = G2BBB\n";
    AddressBook book = ParseAddressBook(longLine);
    ASSERT_EQ(book.problems.size(), 1u);
    EXPECT_EQ(BookProblemText(book.problems[0]), "line 2: longer than 512 characters: X is left out");
    ASSERT_EQ(book.entries.size(), 1u);

    // Past 64 KiB nothing more is read, and a line cut by the limit not at all.
    std::string big = "FIRST = G1AAA\n";
    while (big.size() < kAddressBookMaxBytes - 5) big += "# filler filler filler filler\n";
    big += "CUT = G2BBB\nAFTER = G3CCC\n";
    book = ParseAddressBook(big);
    // One problem only: the cut line must not be reported as a bad entry besides the message about
    // the size.
    ASSERT_EQ(book.problems.size(), 1u);
    EXPECT_TRUE(book.problems[0].text.starts_with("the book is longer than 64 KiB")) << book.problems[0].text;
    ASSERT_EQ(book.entries.size(), 1u);
    EXPECT_EQ(book.entries[0].name, "FIRST");
}

TEST(AddressBookFile, FoundByNameInAnyCase) {
    const AddressBook book = ParseAddressBook("My BBS = GB7BBS\nNODE = MB7NOD\n");
    // The blanks around the name and its case do not matter. Checked for null first because the
    // next line reads through the result.
    ASSERT_NE(FindBookEntry(book, " my bbs "), nullptr);
    EXPECT_EQ(FindBookEntry(book, "my bbs")->call, "GB7BBS");
    EXPECT_EQ(FindBookEntry(book, "node")->call, "MB7NOD");
    // The whole name has to match; the beginning of NODE is not enough, and a miss gives null.
    EXPECT_EQ(FindBookEntry(book, "nod"), nullptr);
}

}  // namespace
}  // namespace harbor
