// A far station's bytes, in every encoding operators meet, as the characters
// a person reads wherever they land: the shown pane, a hidden pane, the
// monitor (plain and detailed), the mailbox viewer and a plain-text TNC.
#include <gtest/gtest.h>

#include "core/utf8.h"
#include "mailbox/message_file.h"
#include "setup/serial_settings.h"
#include "setup/settings_files.h"
#include "station/channel/panes.h"
#include "station/console/entries.h"
#include "station/console/local_viewer.h"
#include "station/transport/link_timer.h"
#include "station/transport/serial_link.h"
#include "support/far_station.h"
#include "support/test_station.h"
#include "support/text_checks.h"

namespace harbor {
namespace {

using test::Has;

struct FarText {
    const char* label;
    std::vector<std::string> frames;  // the far station's I frames, in order
    CodePage fallback;
    std::string seen;
};

void PrintTo(const FarText& c, std::ostream* os) { *os << c.label; }

const FarText kCases[] = {
    {"Utf8", {"Gr\xC3\xBC\xC3\x9F" "e, caf\xC3\xA9, 73 \xE2\x98\xBA"}, CodePage::Latin1, "Grüße, café, 73 ☺"},
    {"Utf8CutInsideACharacter", {"Gr\xC3\xBC\xC3", "\x9F" "e, 73 \xE2\x98", "\xBA end"}, CodePage::Latin1,
     "Grüße, 73 ☺ end"},
    {"Latin1", {"caf\xE9, Gr\xFC\xDF" "e"}, CodePage::Latin1, "café, Grüße"},
    {"Cp1252QuotesAndEuro", {"\x93quoted\x94 \x80" "5 \x85"}, CodePage::Cp1252, "“quoted” €5 …"},
    {"Cp437BoxLine", {"\xC9\xCD\xCD\xBB \xBA" "BBS\xBA \xC8\xCD\xCD\xBC \xB0\xB1\xDB"}, CodePage::Cp437,
     "╔══╗ ║BBS║ ╚══╝ ░▒█"},
    {"InvalidUtf8", {"caf\xC3\x28 \xE9t\xE9"}, CodePage::Latin1, "cafÃ( été"},
    {"Overlong", {"\xC0\xAF \xE0\x80\xAF"}, CodePage::Latin1, "À¯ à\u0080¯"},
    {"C1BytesLatin1", {"a\x85" "b\x9B" "c"}, CodePage::Latin1, "a\u0085b\u009Bc"},
    {"C1BytesCp1252", {"a\x85" "b\x9B" "c"}, CodePage::Cp1252, "a…b›c"},
};

// A terminal that a far station has called: the link is up on channel 1.
struct Called {
    explicit Called(CodePage fallback, bool detail = false) {
        t.load();
        t.openTcp("N0ME");
        t.st.text.fallback = fallback;
        t.st.MonitorDetail = detail;
        t.takeSent();
        far.connect(air.now());
        air.run(1.0f);
    }
    // Each piece in an I frame of its own; the line ends after the last.
    void say(std::vector<std::string> frames) {
        frames.back() += "\r";
        for (const auto& f : frames) far.send(air.now(), f);
        air.run(2.0f);
    }
    std::string monitorText() const {
        std::string all;
        for (const auto& line : t.monitor()) all += line + "\n";
        return all;
    }
    test::TestStation t;
    test::FarStation far{"N0FAR", "N0ME"};
    test::ZooAir air{t, far};
};

class FarStationText : public testing::TestWithParam<FarText> {};

TEST_P(FarStationText, ShownPane) {
    Called c(GetParam().fallback);
    ASSERT_TRUE(c.t.linkUp());
    c.say(GetParam().frames);
    EXPECT_TRUE(Has(c.t.converse(), GetParam().seen + "\r\n")) << c.t.converse();
    EXPECT_TRUE(IsValidUtf8(c.t.converse()));
}

TEST_P(FarStationText, HiddenPane) {
    Called c(GetParam().fallback);
    SelectPane(c.t.st, 2);
    c.say(GetParam().frames);
    const std::string hidden = c.t.st.channels.pane(1).text.text();
    EXPECT_TRUE(Has(hidden, GetParam().seen + "\r\n")) << hidden;
    EXPECT_TRUE(IsValidUtf8(hidden));
    EXPECT_TRUE(Has(test::PaneText(c.t, 1), GetParam().seen + "\r\n")) << "and when shown again";
}

TEST_P(FarStationText, Monitor) {
    for (bool detail : {false, true}) {
        SCOPED_TRACE(detail ? "detail" : "plain");
        Called c(GetParam().fallback, detail);
        c.say(GetParam().frames);
        const std::string shown = c.monitorText();
        EXPECT_TRUE(IsValidUtf8(shown)) << shown;
        // The monitor shows frames, each by itself: a character cut
        // between two is its two halves there.
        if (GetParam().frames.size() == 1) {
            EXPECT_TRUE(Has(shown, (detail ? "C] " : "N0FAR > N0ME [I] ") + GetParam().seen)) << shown;
        }
    }
}

TEST_P(FarStationText, MailboxViewer) {
    test::TestStation t;
    t.load();
    EditCallsignBox(t.st, "N0ME");
    t.st.text.fallback = GetParam().fallback;
    std::string body;
    for (const auto& f : GetParam().frames) body += f;
    ASSERT_TRUE(t.st.mailbox.store->save({"N0FAR", "N0ME", {2026, 12, 16, 10, 0, 0}, "73\r\n" + body}).ok);
    CmdLocalMailboxClick(t.st);
    t.type("R1");
    EXPECT_TRUE(Has(t.converse(), "\r\n73\r\n" + GetParam().seen + "\r\n")) << t.converse();
    EXPECT_TRUE(IsValidUtf8(t.converse()));
}

// A serial TNC in plain-text mode: its output shown as it comes.
struct PlainTnc {
    explicit PlainTnc(CodePage fallback) {
        t.load();
        EditCallsignBox(t.st, "N0ME");
        SettingsFiles files{t.fs, t.st.ProgramFolder};
        files.writeLine(kPortFile, "COM3");
        files.writeLine(kBaudFile, "9600");
        files.writeLine(kHandshakeFile, "NONE");
        files.writeLine(kSerialModeFile, "NORMAL");
        t.st.text.fallback = fallback;
        CmdConnectSerialClick(t.st);
    }
    // One read of the port.
    void fromTnc(std::string_view bytes) {
        const Bytes b = ToBytes(bytes);
        t.mp.serial.input.insert(t.mp.serial.input.end(), b.begin(), b.end());
        SerialReceiveEvent(t.st);
    }
    test::TestStation t;
};

TEST_P(FarStationText, PlainTextTnc) {
    PlainTnc p(GetParam().fallback);
    ASSERT_TRUE(p.t.mp.serial.isOpen());
    for (const auto& f : GetParam().frames) p.fromTnc(f);
    p.fromTnc("\r\n");
    EXPECT_TRUE(Has(p.t.converse(), GetParam().seen + "\r\n")) << p.t.converse();
    EXPECT_TRUE(IsValidUtf8(p.t.converse()));
}

INSTANTIATE_TEST_SUITE_P(Encodings, FarStationText, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FarText>& info) { return info.param.label; });

TEST(CutCharacter, IsHeldUntilTheNextFrameJoinsIt) {
    Called c(CodePage::Latin1);
    c.far.send(c.air.now(), "73 \xE2\x98");
    c.air.run(1.0f);
    EXPECT_TRUE(c.t.converse().ends_with("73 ")) << "no half shown: " << c.t.converse();
    c.far.send(c.air.now(), "\xBA\r");
    c.air.run(1.0f);
    EXPECT_TRUE(Has(c.t.converse(), "73 ☺\r\n")) << c.t.converse();
}

TEST(CutCharacter, IsShownByItselfAfterFiveSecondsOfQuiet) {
    Called c(CodePage::Latin1);
    // A Latin-1 station's line that happens to end in "Ã".
    c.far.send(c.air.now(), "ok \xC3");
    c.air.run(4.5f);
    EXPECT_FALSE(Has(c.t.converse(), "ok Ã"));
    c.air.run(1.0f);
    EXPECT_TRUE(c.t.converse().ends_with("ok Ã")) << c.t.converse();
}

TEST(CutCharacter, IsShownWhenTheLinkEndsBeforeTheNotice) {
    Called c(CodePage::Latin1);
    c.far.send(c.air.now(), "bye \xC3");
    c.air.run(0.5f);
    c.t.receive(test::UFrame("N0ME", "N0FAR", 0x53, true));  // DISC
    const std::string pane = c.t.converse();
    const auto text = pane.find("bye Ã");
    const auto notice = pane.find("*** Disconnected");
    ASSERT_NE(text, std::string::npos) << pane;
    ASSERT_NE(notice, std::string::npos) << pane;
    EXPECT_LT(text, notice);
}

// A long UTF-8 line that the station's PacLen cut inside a character: the
// monitor reads each frame by itself, so the halves are broken there, but
// the frame's other characters still read as the UTF-8 they are; a Latin-1
// frame that merely starts or ends with such a byte reads as before.
TEST(CutCharacter, TheMonitorShowsTheRestOfTheFrameAsItsCharacters) {
    struct Case {
        const char* frame;
        const char* seen;
    };
    const Case cases[] = {
        {"\x98\xBA and more caf\xC3\xA9", "\uFFFD and more café"},
        {"\xBA end \xC3\xA9\r", "\uFFFD end é"},
        {"Gr\xC3\xBC\xC3", "Grü\uFFFD"},
        {"\x9F" "e Gr\xC3\xBC\xC3", "\uFFFDe Grü\uFFFD"},
        {"\xBFQu\xE9?", "¿Qué?"},
        {"\xB0" "C warm", "°C warm"},
        {"warm caf\xE9", "warm café"},
        {"only ASCII \xE2\x98", "only ASCII â\u0098"},
    };
    for (bool detail : {false, true}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(detail ? "detail " : "plain ") + k.frame);
            Called c(CodePage::Latin1, detail);
            c.far.send(c.air.now(), k.frame);
            c.air.run(1.0f);
            const std::string shown = c.monitorText();
            EXPECT_TRUE(Has(shown, std::string(detail ? "C] " : "N0FAR > N0ME [I] ") + k.seen)) << shown;
            EXPECT_TRUE(IsValidUtf8(shown)) << shown;
        }
    }
}

// A character held when its pane is left: the rest arrives on the hidden
// pane and joins it there, under the line's timestamp.
TEST(CutCharacter, JoinsAcrossAPaneSwitchWithTimestamps) {
    Called c(CodePage::Latin1);
    c.t.st.display.Timestamps = true;
    c.far.send(c.air.now(), "Gr\xC3\xBC\xC3");
    c.air.run(0.5f);
    SelectPane(c.t.st, 2);
    c.far.send(c.air.now(), "\x9F" "e \xE2\x98");
    c.far.send(c.air.now(), "\xBA\r");
    c.air.run(1.0f);
    const std::string hidden = c.t.st.channels.pane(1).text.text();
    EXPECT_TRUE(Has(hidden, "\r\n10:00 Gr\xC3\xBC\xC3\x9F" "e \xE2\x98\xBA\r\n")) << hidden;
    EXPECT_TRUE(IsValidUtf8(hidden)) << hidden;
}

// The operator's line half typed in characters of several bytes: a
// station's text for the pane, shown or hidden, goes above it, and the line
// stays whole to be sent.
TEST(HalfTypedLine, OfCharactersOfSeveralBytesStaysWholeUnderAStationsText) {
    const std::string typed = "\xC3\xBC" "ber \xF0\x9F\x98\x80";
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        Called c(CodePage::Cp437);
        c.t.st.text.send = SendCharset::Utf8;
        c.t.typeOnly(typed);
        if (hidden) SelectPane(c.t.st, 2);
        c.say({"\xC9\xCD\xBB 73"});
        if (hidden) SelectPane(c.t.st, 1);
        EXPECT_TRUE(c.t.converse().ends_with("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 73\r\n" + typed))
            << c.t.converse();
        EXPECT_EQ(c.t.mp.converse.input(), typed);
        c.far.text.clear();
        c.t.type("");
        c.air.run(1.0f);
        EXPECT_EQ(c.far.text, typed + "\r");
    }
}

TEST(SessionLog, KeepsTheStationsBytes) {
    Called c(CodePage::Cp1252);
    c.t.st.SessionLogFolder = test::FreshFolder("sessions");
    c.say({"caf\xE9 \x80"});
    c.say({"caf\xC3\xA9 \xE2\x82\xAC"});
    EXPECT_TRUE(Has(c.t.converse(), "café €\r\ncafé €\r\n")) << "both read the same";
    const auto log = c.t.fs.read(c.t.st.SessionLogFolder + "/N0FAR-2026-12-16.log");
    ASSERT_TRUE(log.has_value());
    EXPECT_EQ(*log, "caf\xE9 \x80\r\ncaf\xC3\xA9 \xE2\x82\xAC\r\n");
}

TEST(MonitorDetail, OurFramesReadAsTheSendCharsetWroteThem) {
    Called c(CodePage::Cp1252, true);
    c.t.st.text.send = SendCharset::Utf8;
    c.t.type("caf\xC3\xA9 \xE2\x98\xBA");
    c.air.run(1.0f);
    EXPECT_TRUE(Has(c.far.text, "caf\xC3\xA9 \xE2\x98\xBA\r"));
    EXPECT_TRUE(Has(c.monitorText(), " sent N0ME > N0FAR [I N(S)=0 N(R)=0 C] café ☺\n")) << c.monitorText();
    c.t.st.text.send = SendCharset::Latin1;
    c.t.type("caf\xC3\xA9 \xC2\xB0");
    c.air.run(1.0f);
    EXPECT_TRUE(Has(c.far.text, "caf\xE9 \xB0\r"));
    EXPECT_TRUE(Has(c.monitorText(), "] café °\n")) << "E9 B0 sent as Latin-1, not read as CP1252: " << c.monitorText();
}

TEST(MailboxReadLimit, AMessageCutAtTheReadLimitInsideACharacterKeepsItsLineUtf8) {
    test::TestStation t;
    t.load();
    EditCallsignBox(t.st, "N0ME");
    const mailbox::NewMessage probe{"N0FAR", "N0ME", {2026, 12, 16, 10, 0, 0}, "@"};
    const std::size_t textAt = mailbox::FormatMessageFile(1, probe).find('@');
    // "café " then a's, the limit falling between the two bytes of an "é".
    const std::string head = "caf\xC3\xA9 ";
    const std::string text = head + std::string(mailbox::kReadLimit - 1 - textAt - head.size(), 'a') + "\xC3\xA9 more";
    mailbox::NewMessage m = probe;
    m.text = text;
    ASSERT_TRUE(t.st.mailbox.store->save(m).ok);
    CmdLocalMailboxClick(t.st);
    t.type("R1");
    const std::string shown = t.converse();
    EXPECT_TRUE(Has(shown, "café aaaa")) << shown.substr(0, 400);
    EXPECT_TRUE(Has(shown, "aaaa\r\n[Only the first")) << "the half character left out";
    EXPECT_TRUE(IsValidUtf8(shown));
}

TEST(PlainTnc, ACutCharacterIsJoinedAndAHeldOneShownByTheDeadline) {
    PlainTnc p(CodePage::Latin1);
    p.fromTnc("73 \xE2\x98");
    EXPECT_TRUE(p.t.converse().ends_with("73 "));
    p.fromTnc("\xBA");
    EXPECT_TRUE(p.t.converse().ends_with("73 ☺"));
    // Woken only when the timer asks to be, as the program runs it.
    p.fromTnc("cmd: \xC3");
    int wakeups = 0;
    float waited = 0.0f;
    while (!p.t.converse().ends_with("cmd: Ã") && waited < 10.0f) {
        const float step = std::max(LinkTimerDeadline(p.t.st).value_or(10.0f), 0.001f);
        p.t.mp.clock.advance(step);
        waited += step;
        LinkTimerTick(p.t.st);
        ++wakeups;
    }
    EXPECT_TRUE(p.t.converse().ends_with("cmd: Ã")) << p.t.converse();
    EXPECT_NEAR(waited, 5.0f, 0.05f);
    EXPECT_LE(wakeups, 7);
}

TEST(PlainTnc, AHeldCharacterIsShownBeforeTheLostPortIsSaid) {
    PlainTnc p(CodePage::Latin1);
    p.fromTnc("last \xC3");
    SerialPortLost(p.t.st, "unplugged");
    const std::string pane = p.t.converse();
    const auto text = pane.find("last Ã");
    ASSERT_NE(text, std::string::npos) << pane;
    EXPECT_LT(text, pane.find("*** Serial port lost"));
}

}  // namespace
}  // namespace harbor
