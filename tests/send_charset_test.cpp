// Typed text on the air in the [Text] Send charset, from every road a typed
// line takes there: a character the charset cannot hold is refused with a
// notice naming it, and what was typed stays in the input.
#include <functional>

#include <gtest/gtest.h>

#include "core/utf8.h"
#include "setup/serial_settings.h"
#include "setup/settings_files.h"
#include "station/channel/file_transfer.h"
#include "station/channel/panes.h"
#include "station/console/console_output.h"
#include "station/console/entries.h"
#include "station/console/keyboard.h"
#include "station/transport/serial_link.h"
#include "station/tools/unproto.h"
#include "support/test_files.h"
#include "support/test_station.h"
#include "support/text_checks.h"

namespace harbor {
namespace {

using test::Has;
using test::SFrame;
using test::UFrame;

// The information fields of the I frames sent, each acknowledged so the next may go.
std::string IFramesTo(test::TestStation& t, const std::string& far) {
    std::string out;
    for (int guard = 0; guard < 50; ++guard) {
        bool any = false;
        for (const auto& f : t.takeSent()) {
            if ((f[14] & 1) != 0) continue;
            any = true;
            out.append(f.begin() + 16, f.end());
            // N(R) is the frame's N(S) plus one, modulo 8: after frame 7 it is 0.
            t.receive(SFrame("N0CALL", far, 0x01, ((f[14] >> 1) + 1) & 7, false, false));
        }
        if (!any) break;
    }
    return out;
}

// The information fields of the UI frames sent.
std::string UiFrames(test::TestStation& t) {
    // UI frames have no numbers and wait for no acknowledgement, so one pass finds them all,
    // unlike in IFramesTo.
    std::string out;
    for (const auto& f : t.takeSent()) {
        auto d = DecodeFrame(f);
        if (d && ClassifyControl(d->control) == FrameKind::UI) out.append(f.begin() + static_cast<long>(d->k) + 2, f.end());
    }
    return out;
}

// Where a typed line goes on the air: made ready, then what reached the air.
struct Road {
    const char* name;
    // Has to leave the shown pane ready for the line and the output empty, or frames from the
    // setup would count as the line's.
    std::function<void(test::TestStation&)> ready;
    // Takes away what it returns, so a second call tells only what was sent since the first. The
    // refused cases depend on this.
    std::function<std::string(test::TestStation&)> onAir;
    // What the pane says once the line went, if anything.
    const char* said = "";
};

void Ready(test::TestStation& t) {
    t.load();
    t.openTcp("N0CALL");
}

// The peer opens the link, which lands on channel 1; the station's answer is dropped from the
// output.
void ConnectedOnOne(test::TestStation& t) {
    Ready(t);
    t.receive(UFrame("N0CALL", "PEER", 0x3F, true));
    t.takeSent();
}

const std::vector<Road>& Roads() {
    // Built on first use, so the table exists whenever the test names or the fixture ask for it. A
    // road added here also needs the upper bound 5 raised where the tests are instantiated.
    static const std::vector<Road> roads{
        {"ConverseOnChannelOne", ConnectedOnOne, [](auto& t) { return IFramesTo(t, "PEER"); }},
        {"ConverseOnChannelThree",
         [](auto& t) {
             Ready(t);
             // The pane is chosen before the connect is typed, because the command acts on the
             // shown channel. The peer's UA, 0x73, then completes the link.
             SelectPane(t.st, 3);
             t.type("C PEER-3");
             t.receive(UFrame("N0CALL", "PEER-3", 0x73, false));
             t.takeSent();
         },
         [](auto& t) { return IFramesTo(t, "PEER-3"); }},
        {"CommandModeLineOnALink",
         [](auto& t) {
             // The link stays up but the pane is back in command mode. A line that is no command
             // is then sent to the partner, and the pane says so.
             ConnectedOnOne(t);
             t.ctrlC();
         },
         [](auto& t) { return IFramesTo(t, "PEER"); }, "*** Not a local command: sent to PEER as text"},
        {"UnprotoOnTheMonitorPane",
         [](auto& t) {
             Ready(t);
             t.takeSent();
             SelectPane(t.st, 0);
             // Lines typed on pane 0 go out as UI frames once unproto is switched on for it.
             SetMonitorUnproto(t.st, true);
         },
         UiFrames},
        {"PlainTextSerialTnc",
         [](auto& t) {
             t.load();
             EditCallsignBox(t.st, "N0CALL");
             // The serial port's settings have to be on disk before the connect click that opens
             // it.
             SettingsFiles files{t.fs, t.st.ProgramFolder};
             files.writeLine(kPortFile, "COM3");
             files.writeLine(kBaudFile, "9600");
             files.writeLine(kHandshakeFile, "NONE");
             files.writeLine(kSerialModeFile, "NORMAL");
             CmdConnectSerialClick(t.st);
             // ASSERT_TRUE leaves the enclosing function with a plain return, so it works here
             // only because this lambda returns nothing.
             ASSERT_TRUE(t.mp.serial.isOpen());
             // Drops what opening the port wrote, so that onAir returns the typed line alone.
             t.mp.serial.written.clear();
         },
         [](auto& t) { return ToText(std::exchange(t.mp.serial.written, {})); }},
    };
    return roads;
}

struct Typed {
    const char* text;
    SendCharset send;
    const char* onAir;   // empty: refused
    const char* name;    // of the refused character, as the notice says it
};

// Three rows for Latin-1, then the same three characters for UTF-8; the test names rely on this
// order. Latin-1 ends at U+00FF, so it holds é (U+00E9) as one byte but neither € (U+20AC) nor ☺
// (U+263A).
const Typed kTyped[] = {
    {"é", SendCharset::Latin1, "\xE9", ""},
    {"€", SendCharset::Latin1, "", "\"€\" (U+20AC)"},
    {"☺", SendCharset::Latin1, "", "\"☺\" (U+263A)"},
    {"é", SendCharset::Utf8, "\xC3\xA9", ""},
    {"€", SendCharset::Utf8, "\xE2\x82\xAC", ""},
    {"☺", SendCharset::Utf8, "\xE2\x98\xBA", ""},
};

// The parameters are indexes into Roads and kTyped, in that order.
class TypedOnEveryRoad : public testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {
protected:
    const Road& road() const { return Roads()[std::get<0>(GetParam())]; }
    const Typed& typed() const { return kTyped[std::get<1>(GetParam())]; }
};

TEST_P(TypedOnEveryRoad, GoesInTheSendCharsetOrStaysInTheInput) {
    test::TestStation t;
    road().ready(t);
    // Set once the road is ready, so the charset also has to apply to a link or port that is
    // already open.
    SetTextSettings(t.st, CodePage::Latin1, typed().send);
    // The character stands in the middle of the line, so a line sent in part, or with a substitute
    // for it, would show up on the air.
    const std::string line = std::string("caf") + typed().text + " 73";
    t.type(line);
    if (*typed().onAir) {
        // For é in Latin-1 this is "caf", the byte E9, " 73" and the \r: the line end is added on
        // sending.
        EXPECT_EQ(road().onAir(t), std::string("caf") + typed().onAir + " 73\r");
        EXPECT_EQ(t.mp.converse.input(), "");
        if (*road().said) {
            EXPECT_TRUE(Has(t.converse(), road().said)) << t.converse();
        }
        EXPECT_FALSE(Has(t.converse(), "cannot be sent")) << t.converse();
        return;
    }
    EXPECT_EQ(road().onAir(t), "") << "nothing of the line, and never a \"?\"";
    EXPECT_EQ(t.mp.converse.input(), line) << "the line stays to be mended";
    EXPECT_TRUE(Has(t.converse(), std::string("*** ") + typed().name +
                                      " cannot be sent in Latin-1: the line stays unsent (UTF-8 can:"))
        << t.converse();
    // Matters on the command-mode road: the line must be refused before the pane claims to have
    // sent it as text.
    EXPECT_FALSE(Has(t.converse(), "Not a local command")) << t.converse();
    // Mended, it goes.
    t.mp.converse.replaceInput("cafe 73");
    // replaceInput changes only the box, so the station is told of the edit before Enter is
    // pressed.
    ConverseInputEdited(t.st, t.mp.converse.input());
    int key = kKeyEnter;
    ConverseKeyPress(t.st, key);
    EXPECT_EQ(road().onAir(t), "cafe 73\r");
}

// Five roads times six rows give 30 tests; the end of each range is not included.
INSTANTIATE_TEST_SUITE_P(RoadsAndCharsets, TypedOnEveryRoad,
                         testing::Combine(testing::Range<std::size_t>(0, 5),
                                          testing::Range<std::size_t>(0, std::size(kTyped))),
                         [](const auto& info) {
                             // Test names take only ASCII letters, digits and underscores, so the
                             // row's number stands in for the character. Modulo 3 it counts within
                             // a charset: row 4 is € in UTF-8 and ends in _Utf8_1.
                             const Typed& c = kTyped[std::get<1>(info.param)];
                             return std::string(Roads()[std::get<0>(info.param)].name) +
                                    (c.send == SendCharset::Utf8 ? "_Utf8_" : "_Latin1_") +
                                    std::to_string(std::get<1>(info.param) % 3);
                         });

class SendCharsetOnALink : public testing::Test {
protected:
    void SetUp() override { ConnectedOnOne(t); }
    test::TestStation t;
};

TEST_F(SendCharsetOnALink, APasteSendsAllItsLinesOrNone) {
    // Two finished lines and a tail without a line end. The first line could be sent, but the
    // second cannot, so all of the text stays in the input. No charset is set here: the station
    // starts with Latin-1.
    t.typeOnly("one é\r\ntwo ☺\r\nthr");
    ConverseInputChanged(t.st);
    EXPECT_EQ(IFramesTo(t, "PEER"), "") << "not the first line either";
    EXPECT_EQ(t.mp.converse.input(), "one é\r\ntwo ☺\r\nthr");
    EXPECT_TRUE(Has(t.converse(), "*** \"☺\" (U+263A) cannot be sent in Latin-1")) << t.converse();
    int key = kKeyEnter;
    // Enter tries the whole input again, and it is refused as a whole again.
    ConverseKeyPress(t.st, key);
    EXPECT_EQ(IFramesTo(t, "PEER"), "");
    EXPECT_EQ(t.mp.converse.input(), "one é\r\ntwo ☺\r\nthr");

    SetTextSettings(t.st, CodePage::Latin1, SendCharset::Utf8);
    // The same input now goes without being typed anew. Enter finishes the tail too, so "thr"
    // leaves with a line end of its own.
    ConverseKeyPress(t.st, key = kKeyEnter);
    EXPECT_EQ(IFramesTo(t, "PEER"), "one \xC3\xA9\rtwo \xE2\x98\xBA\rthr\r");
    EXPECT_EQ(t.mp.converse.input(), "");
}

TEST_F(SendCharsetOnALink, APasteOfLinesItCanHoldGoesAndItsTailWaits) {
    // Only finished lines are checked and sent. The ☺ is in the tail, so it does not hold back the
    // two lines before it.
    t.typeOnly("one é\r\ntwo\r\nthr☺");
    ConverseInputChanged(t.st);
    EXPECT_EQ(IFramesTo(t, "PEER"), "one \xE9\rtwo\r") << "the tail is not sent yet";
    EXPECT_EQ(t.mp.converse.input(), "thr☺");
}

TEST_F(SendCharsetOnALink, ALongUtf8LineIsNeverCutInsideACharacter) {
    SetTextSettings(t.st, CodePage::Latin1, SendCharset::Utf8);
    std::string line = "a";
    // é takes two bytes and ☺ three. After the "a" and 39 pairs, 196 bytes are used; an é makes
    // 198 and a ☺ would make 201. A cut at exactly 200 would fall inside that ☺, so the frame has
    // to end earlier.
    for (int i = 0; i < 150; ++i) line += "é☺";
    t.type(line);
    std::string carried;
    // The same loop as in IFramesTo, but with each frame checked on its own: joined text would
    // hide a character split between two frames.
    for (int guard = 0; guard < 20; ++guard) {
        bool any = false;
        for (const auto& f : t.takeSent()) {
            if ((f[14] & 1) != 0) continue;
            any = true;
            const std::string info(f.begin() + 16, f.end());
            EXPECT_LE(info.size(), 200u);
            EXPECT_TRUE(IsValidUtf8(info)) << test::Hex(ToBytes(info));
            carried += info;
            t.receive(SFrame("N0CALL", "PEER", 0x01, ((f[14] >> 1) + 1) & 7, false, false));
        }
        if (!any) break;
    }
    EXPECT_EQ(carried, line + "\r");
}

TEST_F(SendCharsetOnALink, ALongLatin1LineFillsItsFramesAsBefore) {
    std::string line = "a";
    // In Latin-1 each é is one byte, so the line is 301 bytes and its \r. Counted as the UTF-8 it
    // was typed in, it would be 601.
    for (int i = 0; i < 300; ++i) line += "é";
    t.type(line);
    const std::string first = IFramesTo(t, "PEER");
    EXPECT_EQ(first, "a" + std::string(300, '\xE9') + "\r");
}

// Local commands are not text for the air: they answer as they always have.
TEST(SendCharsetCommands, ACommandIsNotRefusedForItsCharacters) {
    test::TestStation t;
    Ready(t);
    t.type("C ☺");
    EXPECT_TRUE(Has(t.converse(), "*** Invalid callsign: ☺")) << t.converse();
    EXPECT_FALSE(Has(t.converse(), "cannot be sent")) << t.converse();
    // A command is used up even when its answer is an error, whereas refused text stays in the
    // input.
    EXPECT_EQ(t.mp.converse.input(), "");

    // Command mode on a channel whose link is up: a connect stays a command.
    t.receive(UFrame("N0CALL", "PEER", 0x3F, true));
    t.takeSent();
    SelectPane(t.st, 1);
    // In command mode a line may be a command or text for the partner. It must be recognised as a
    // command before the charset is checked, or this connect would be refused as text.
    t.ctrlC();
    t.type("C ☺");
    EXPECT_FALSE(Has(t.converse(), "cannot be sent")) << t.converse();
    EXPECT_EQ(IFramesTo(t, "PEER"), "");
}

TEST(SendCharsetUnproto, TheCommandSendsInTheCharsetOrRefuses) {
    test::TestStation t;
    Ready(t);
    t.takeSent();
    // The first word is the destination and only the rest is sent. The result tells whether it
    // went: true here, false for the refused text below.
    EXPECT_TRUE(UnprotoCommand(t.st, "CQ café"));
    EXPECT_EQ(UiFrames(t), "caf\xE9\r");
    EXPECT_FALSE(UnprotoCommand(t.st, "CQ 73 ☺"));
    EXPECT_EQ(UiFrames(t), "");
    EXPECT_TRUE(Has(t.converse(), "*** \"☺\" (U+263A) cannot be sent in Latin-1: unproto not sent")) << t.converse();
    SetTextSettings(t.st, CodePage::Latin1, SendCharset::Utf8);
    EXPECT_TRUE(UnprotoCommand(t.st, "CQ 73 ☺ €"));
    EXPECT_EQ(UiFrames(t), "73 \xE2\x98\xBA \xE2\x82\xAC\r");
}

TEST(SendCharsetUnproto, ALongUtf8TextIsCutBetweenCharacters) {
    test::TestStation t;
    Ready(t);
    t.takeSent();
    SetTextSettings(t.st, CodePage::Latin1, SendCharset::Utf8);
    std::string text = "x";
    // "x" and 200 characters of three bytes make 601 bytes, 602 with the \r.
    for (int i = 0; i < 200; ++i) text += "☺";
    EXPECT_TRUE(UnprotoCommand(t.st, "CQ " + text));
    std::string carried;
    const auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 3u);
    for (const auto& f : sent) {
        const std::string info(f.begin() + 16, f.end());
        EXPECT_LE(info.size(), kMaxUiInfo);
        // A frame may fall at most two bytes short of the limit, since a three-byte character that
        // does not fit leaves one or two bytes free. For the last frame the bound is what remains:
        // the text and its \r, less what the earlier frames carried.
        EXPECT_GE(info.size() + 2, std::min<std::size_t>(kMaxUiInfo, text.size() + 1 - carried.size()));
        EXPECT_TRUE(IsValidUtf8(info)) << test::Hex(ToBytes(info));
        carried += info;
    }
    EXPECT_EQ(carried, text + "\r");
}

// Text typed during a transfer is held, in the send charset, and follows it.
TEST(SendCharsetTransfer, TextHeldDuringATransferIsEncodedWhenTyped) {
    test::StationPair p("N0CALL", "PEER", 0.0, 1, 0.1f);
    p.b.st.SessionLogFolder = test::FreshFolder("held-log");
    p.a.type("C PEER");
    p.run(3.0f);
    ASSERT_TRUE(p.a.linkUp(1));
    SetTextSettings(p.a.st, CodePage::Latin1, SendCharset::Latin1);
    SendFileOnShownChannel(p.a.st, test::SendFolderFile("held.bin", test::Content(3000, 3)));
    // Long enough for the transfer to start but not to finish; the next check makes sure it is
    // still running.
    p.run(0.2f);
    ASSERT_TRUE(TransferActive(p.a.st, 1));
    // The refusal comes when the line is typed, not when the held text is sent after the transfer.
    p.a.type("held ☺");
    EXPECT_EQ(p.a.mp.converse.input(), "held ☺");
    EXPECT_TRUE(Has(p.a.converse(), "*** \"☺\" (U+263A) cannot be sent in Latin-1")) << p.a.converse();
    // The refused line is still in the input and is cleared by hand, so the next one starts from
    // an empty box.
    p.a.mp.converse.replaceInput("");
    ConverseInputEdited(p.a.st, "");
    p.a.type("typed é");
    EXPECT_TRUE(Has(p.a.converse(), "text is sent after it"));
    // The held text arrives only after the file, so time runs in steps of a second until it shows,
    // for 120 s at most.
    for (int i = 0; i < 120 && !Has(test::PaneText(p.b, 1), "typed"); ++i) p.run(1.0f);
    const auto logs = test::Names(p.b.st.SessionLogFolder);
    ASSERT_EQ(logs.size(), 1u);
    // The receiver's log has é as the single byte E9, which shows that the held text went out in
    // Latin-1 and not as the two bytes of UTF-8.
    EXPECT_TRUE(Has(test::Read(p.b.st.SessionLogFolder + "/" + logs[0]).value_or(""), "typed \xE9\r"));
}

}  // namespace
}  // namespace harbor
