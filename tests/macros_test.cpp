// The operator's macros: fields filled in, lines typed on the shown pane as
// the keyboard takes them, "/" lines given to the operator actions, and the
// texts kept in the per-user store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_platform.h"
#include "setup/settings_files.h"
#include "setup/text_settings.h"
#include "station/channel/panes.h"
#include "station/console/console_output.h"
#include "station/tools/macros.h"
#include "support/test_station.h"
#include "support/text_checks.h"

namespace harbor {
namespace {

using test::Has;

// A key is a number from 1 to 12 with an optional F, S or Shift in front, in either case and with
// blanks around it; the rows test both ends of that range and a prefix with no number.
TEST(MacroKeys, AsTheConsoleAndTheStoreNameThem) {
    struct Case {
        const char* typed;
        // nullopt when the typed text names no key.
        std::optional<MacroKey> key;
    };
    const Case cases[] = {
        {"1", MacroKey{1, false}},    {"12", MacroKey{12, false}}, {"s1", MacroKey{1, true}},
        {"S12", MacroKey{12, true}},  {"F3", MacroKey{3, false}},  {"ShiftF4", MacroKey{4, true}},
        {"shift+f5", MacroKey{5, true}}, {" 7 ", MacroKey{7, false}},
        {"0", std::nullopt},          {"13", std::nullopt},        {"S13", std::nullopt},
        {"", std::nullopt},           {"S", std::nullopt},         {"1x", std::nullopt},
        {"-1", std::nullopt},         {"F", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseMacroKey(c.typed), c.key) << c.typed;
    // The store's name leaves out the plus sign that the operator sees.
    EXPECT_EQ(MacroStoreKey({11, true}), "ShiftF11");
    EXPECT_EQ(MacroKeyName({11, true}), "Shift+F11");
    EXPECT_EQ(MacroStoreKey({2, false}), "F2");
}

// In memory a line ends in CR; in the store that becomes a backslash and an n, and a backslash is
// doubled, so a path holding "\n" typed as two characters comes back as it was.
TEST(MacroStore, SeveralLinesBackslashesAndEmptyKeysRoundTrip) {
    MemorySettingsStore store;
    const std::string texts[] = {"Name: Tom\rQTH: Leeds", "C:\\bbs\\n is no break", "one line", "", "last\r"};
    // Odd indexes use Shift, so the keys are F1, Shift+F2, F3, Shift+F4 and F5.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(SaveMacro(store, {i + 1, i % 2 == 1}, texts[i]));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(LoadMacro(store, {i + 1, i % 2 == 1}), texts[i]) << i;
    EXPECT_EQ(store.get(kStoreApp, "Macros", "F1", ""), "Name: Tom\\nQTH: Leeds") << "one stored line";
    EXPECT_EQ(store.get(kStoreApp, "Macros", "ShiftF2", ""), "C:\\\\bbs\\\\n is no break");
    EXPECT_EQ(LoadMacro(store, {1, true}), "") << "Shift+F1 is not F1";
    // An operator's hand-edited store: real line breaks count too.
    store.save(kStoreApp, "Macros", "F9", "a\r\nb\\nc");
    // CR LF counts as one break, not two, and the escaped one beside it is still read.
    EXPECT_EQ(LoadMacro(store, {9, false}), "a\rb\rc");
    store.refuseWrites = true;
    EXPECT_FALSE(SaveMacro(store, {1, false}, "x"));
}

class Macros : public testing::Test {
protected:
    // Links channel 1 to PEER first, then sets the clock and date, so that the DATE and TIME
    // fields have known values.
    void SetUp() override {
        p.a.type("C PEER");
        p.run(3.0f);
        ASSERT_TRUE(p.a.linkUp(1));
        p.a.mp.clock.advance(5 * 60);
        p.a.mp.clock.date = "2027-01-02";
    }
    // Saves the text, runs it with a runner that only records the "/" lines, then lets the pair
    // run so that what was typed reaches the far station.
    void macro(const std::string& text, MacroKey key = {1, false}) {
        ASSERT_TRUE(SaveMacro(p.a.mp.store, key, text));
        RunMacro(p.a.st, key, [this](std::string_view line) {
            actions.emplace_back(line);
            // A false result stops the macro, which is how "/fail" keeps the line after it from
            // being sent.
            return line != "/fail";
        });
        p.run(5.0f);
    }
    test::StationPair p{"N0CALL", "PEER", 0.0, 1, 0.1f};
    std::vector<std::string> actions;
};

TEST_F(Macros, FieldsFilledIn) {
    struct Case {
        const char* line;
        const char* shown;
    };
    // Names match in any case. An unknown name, an unclosed brace or an empty pair stays as
    // written, and in "{{CALL}}" only the inner pair is a field.
    const Case cases[] = {
        {"{MYCALL}", "N0CALL"},
        {"Hi {CALL} de {mycall} on {Channel}", "Hi PEER de N0CALL on 1"},
        {"{DATE} {TIME}", "2027-01-02 10:05"},
        {"{NAME} stays", "{NAME} stays"},
        {"{{CALL}}", "{PEER}"},
        {"{CALL", "{CALL"},
        {"}{CALL}{", "}PEER{"},
        {"{}", "{}"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandMacroLine(p.a.st, c.line), c.shown) << c.line;
    // The fields follow the shown pane: with no link there CALL becomes empty, while CHANNEL still
    // gives the pane's number.
    SelectPane(p.a.st, 2);
    EXPECT_EQ(ExpandMacroLine(p.a.st, "[{CALL}] {CHANNEL}"), "[] 2") << "no link on the shown channel";
    SelectPane(p.a.st, 0);
    EXPECT_EQ(ExpandMacroLine(p.a.st, "[{CALL}] {CHANNEL}"), "[] 0") << "the monitor";
}

// Each case: the macro, the "/" lines given to the actions, what the far
// station reads, and a notice on the operator's pane ("" for none).
TEST_F(Macros, LinesTypedAndActionsRun) {
    struct Case {
        const char* text;
        std::vector<std::string> actions;
        const char* far;
        const char* notice;
    };
    // "/pane 2" is only recorded, so CHANNEL is still 1 on the next line. A CR at the end adds no
    // empty line, but an empty line in the middle is sent. "//" sends one slash as text.
    const Case cases[] = {
        {"Name: Tom\r/pane 2\rQTH {CHANNEL}\r", {"/pane 2"}, "Name: Tom\rQTH 1\r", ""},
        {"//EX\r/send {CALL}.txt", {"/send PEER.txt"}, "/EX\r", ""},
        {"/fail\rnever", {"/fail"}, "", "*** Macro F1 stopped at line 1 of 2"},
        {"first\r\rthird", {}, "first\r\rthird\r", ""},
        {"ok\rGr\xC3\xBC\xC3\x9F" "e \xE2\x98\xBA\r/never", {}, "ok\r",
         "*** Macro F1 stopped at line 2 of 3"},
    };
    // Latin-1 has no code for the last case's U+263A, so its second line is refused and "/never"
    // is not reached.
    SetTextSettings(p.a.st, CodePage::Latin1, SendCharset::Latin1);
    for (const auto& c : cases) {
        actions.clear();
        // Both panes keep the text of earlier cases, so their old lengths mark where this case's
        // text begins.
        const std::string before = PaneText(p.b, 1);
        const std::string pane = p.a.converse();
        macro(c.text);
        EXPECT_EQ(actions, c.actions) << c.text;
        EXPECT_EQ(ReplaceAll(PaneText(p.b, 1).substr(before.size()), "\r\n", "\r"), c.far) << c.text;
        const std::string said = p.a.converse().substr(pane.size());
        if (*c.notice) EXPECT_TRUE(Has(said, c.notice)) << c.text << "\n" << said;
        else EXPECT_FALSE(Has(said, "*** Macro")) << c.text << "\n" << said;
        EXPECT_EQ(p.a.mp.converse.input(), "") << c.text;
    }
}

TEST_F(Macros, WhatWasHalfTypedStaysAndIsNotSent) {
    // Left in the input line without being sent; the macro's own line must neither join it nor
    // clear it.
    p.a.typeOnly("half a li");
    macro("73 {CALL}");
    EXPECT_TRUE(PaneText(p.b, 1).ends_with("\n73 PEER\r\n")) << PaneText(p.b, 1);
    EXPECT_FALSE(Has(PaneText(p.b, 1), "half"));
    EXPECT_EQ(p.a.mp.converse.input(), "half a li");
    // Finishing the line now sends the two halves as one.
    p.a.type("ne");
    p.run(3.0f);
    EXPECT_TRUE(Has(PaneText(p.b, 1), "\nhalf a line\r\n"));
}

TEST_F(Macros, ARefusedLineLeavesTheHalfTypedLineNotTheMacros) {
    SetTextSettings(p.a.st, CodePage::Latin1, SendCharset::Latin1);
    p.a.typeOnly("mine");
    macro("\xE2\x98\xBA");
    EXPECT_TRUE(Has(p.a.converse(), "cannot be sent in Latin-1")) << p.a.converse();
    EXPECT_EQ(p.a.mp.converse.input(), "mine");
}

TEST_F(Macros, EmptyAndSelfCallingMacrosSaySo) {
    RunMacro(p.a.st, {4, true}, nullptr);
    EXPECT_TRUE(Has(p.a.converse(), "*** Macro Shift+F4 is empty")) << p.a.converse();
    // An action runner that runs macros, as the action table's "macro" does.
    int runs = 0;
    // A named std::function, since the lambda has to pass itself on to the nested run.
    std::function<bool(std::string_view)> runner = [&](std::string_view line) {
        ++runs;
        // The key is the text after the blank, "2" for "/macro 2"; the result is dereferenced
        // unchecked, so this runner takes only lines with a valid key.
        RunMacro(p.a.st, *ParseMacroKey(line.substr(line.find(' ') + 1)), runner);
        return true;
    };
    SaveMacro(p.a.mp.store, {1, false}, "one\r/macro 2");
    SaveMacro(p.a.mp.store, {2, false}, "two\r/macro 1\rafter");
    RunMacro(p.a.st, {1, false}, runner);
    p.run(5.0f);
    // F1 calls F2 (one), F2 calls F1 (two), and that second F1 is refused before it runs a line.
    // The runner still returns true, so F2 goes on to "after".
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(Has(p.a.converse(), "*** Macro F1 is running already")) << p.a.converse();
    EXPECT_TRUE(Has(PaneText(p.b, 1), "\none\r\ntwo\r\nafter\r\n")) << PaneText(p.b, 1);
    // Without a runner an action line is named, not typed.
    SaveMacro(p.a.mp.store, {3, false}, "/pane 2\rnot sent");
    RunMacro(p.a.st, {3, false}, nullptr);
    p.run(3.0f);
    EXPECT_TRUE(Has(p.a.converse(), "*** No operator actions here: /pane 2 not run")) << p.a.converse();
    EXPECT_FALSE(Has(PaneText(p.b, 1), "not sent"));
}

}  // namespace
}  // namespace harbor
