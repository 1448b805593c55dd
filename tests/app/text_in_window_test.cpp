// Text beyond ASCII in the window: what the operator types goes on the air
// in the Send charset, or is refused and kept; what a far station sends shows
// as its characters in the pane and the monitor; find and Save As see those
// characters too.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "app/gui_terminal.h"
#include "app/qt_converse_box.h"
#include "app/qt_text.h"
#include "gui_test_support.h"
#include "station/channel/panes.h"
#include "support/frames.h"
#include "support/test_station.h"
#include "support/text_checks.h"

namespace harbor {
namespace {

using test::Has;
using test::WaitFor;

// As a keyboard or an input method delivers it: one event a character, a
// character outside the BMP whole (QTest::keyClicks would send Latin-1).
void Type(QWidget* widget, const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(widget, &release);
    }
}

// The window on a KISS TNC of the test's own, channel 1 connected by PEER.
struct OnAir {
    OnAir() {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        options.home = test::FreshFolder("text-on-air");
        options.kiss = "127.0.0.1:" + std::to_string(server.serverPort());
        gui = std::make_unique<GuiTerminal>(options);
        gui->show();
        gui->startScreen().findChild<QPushButton*>("CmdEnter")->click();
        w().TxtCallsign->setText("n0call");
        QTest::mouseClick(w().CmdConnectTCP, Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return server.hasPendingConnections(); }));
        peer = server.nextPendingConnection();
        EXPECT_TRUE(WaitFor([&] { return w().TxtStatus->text() == "TCP connected"; }));
        write(test::UFrame("N0CALL", "PEER", 0x3F, true));
        connected = WaitFor([&] { return shown().find("*** Connected to PEER") != std::string::npos; });
        EXPECT_TRUE(connected);
        w().TxtConverse->setFocus();
    }
    MainWindow& w() { return gui->window(); }
    Station& station() { return gui->station(); }
    std::string shown() { return FromQt(w().TxtConverse->toPlainText()); }
    std::string monitor() {
        QApplication::processEvents();
        std::string out;
        for (const QString& line : w().TxtMonitor->model().lines()) out += FromQt(line) + "\n";
        return out;
    }
    void write(const Bytes& ax25) {
        const Bytes kiss = test::Kiss(ax25);
        peer->write(reinterpret_cast<const char*>(kiss.data()), static_cast<qint64>(kiss.size()));
    }
    // PEER's next I frame to us.
    void receive(const std::string& info) { write(test::IFrame("N0CALL", "PEER", ns++ % 8, 0, info)); }
    // The information fields of the I frames the window has sent since last asked.
    std::vector<std::string> sentText() {
        const QByteArray more = peer->readAll();
        written.insert(written.end(), more.begin(), more.end());
        std::vector<std::string> out;
        for (const Bytes& f : test::Unkiss(written))
            if (f.size() > 16 && (f[14] & 1) == 0) out.emplace_back(f.begin() + 16, f.end());
        written.clear();
        return out;
    }

    QTcpServer server;
    Options options;
    std::unique_ptr<GuiTerminal> gui;
    QTcpSocket* peer = nullptr;
    Bytes written;
    int ns = 0;
    bool connected = false;
};

std::string Hex(const std::string& s) { return test::Hex(ToBytes(s)); }

TEST(TypedText, GoesOnTheAirInTheSendCharsetOrStaysWithANotice) {
    struct Case {
        SendCharset send;
        QString typed;
        std::string onAir;  // empty: refused
        std::string notice;
    };
    const std::vector<Case> cases = {
        {SendCharset::Latin1, QStringLiteral(u"é"), "\xE9", ""},
        {SendCharset::Latin1, QStringLiteral(u"€"), "", "\"€\" (U+20AC) cannot be sent in Latin-1"},
        {SendCharset::Latin1, QStringLiteral(u"☺"), "", "\"☺\" (U+263A) cannot be sent in Latin-1"},
        {SendCharset::Utf8, QStringLiteral(u"é"), "\xC3\xA9", ""},
        {SendCharset::Utf8, QStringLiteral(u"€"), "\xE2\x82\xAC", ""},
        {SendCharset::Utf8, QStringLiteral(u"☺"), "\xE2\x98\xBA", ""},
        {SendCharset::Utf8, QStringLiteral(u"73 😀"), "73 \xF0\x9F\x98\x80", ""},
    };
    for (const auto& c : cases) {
        const std::string what = FromQt(c.typed) + " in " + std::string(SendCharsetName(c.send));
        OnAir air;
        ASSERT_TRUE(air.connected) << what;
        air.station().text.send = c.send;
        air.sentText();
        Type(air.w().TxtConverse, c.typed);
        QTest::keyClick(air.w().TxtConverse, Qt::Key_Return);
        if (!c.onAir.empty()) {
            std::vector<std::string> sent;
            EXPECT_TRUE(WaitFor([&] { return !(sent = air.sentText()).empty(); })) << what;
            EXPECT_EQ(sent.size(), 1u) << what;
            EXPECT_EQ(Hex(sent.empty() ? "" : sent[0]), Hex(c.onAir + "\r")) << what;
            EXPECT_TRUE(air.station().io.converse.input().empty()) << what;
            continue;
        }
        QTest::qWait(300);
        EXPECT_TRUE(air.sentText().empty()) << what << ": nothing on the air";
        EXPECT_NE(air.shown().find(c.notice), std::string::npos) << what << "\n" << air.shown();
        EXPECT_EQ(air.station().io.converse.input(), FromQt(c.typed)) << what << ": the line stays to be mended";
        EXPECT_TRUE(air.shown().ends_with(FromQt(c.typed))) << what;
        // Not lost: with UTF-8 chosen, the same ENTER sends it.
        air.station().text.send = SendCharset::Utf8;
        QTest::keyClick(air.w().TxtConverse, Qt::Key_Return);
        std::vector<std::string> sent;
        EXPECT_TRUE(WaitFor([&] { return !(sent = air.sentText()).empty(); })) << what;
        EXPECT_EQ(Hex(sent.empty() ? "" : sent[0]), Hex(FromQt(c.typed) + "\r")) << what;
    }
}

struct Received {
    const char* what;
    CodePage fallback;
    std::vector<std::string> frames;  // PEER's information fields, in order
    std::string shown;                // as the window shows it, UTF-8
};

const std::vector<Received>& ReceivedCases() {
    static const std::vector<Received> cases = {
        {"UTF-8", CodePage::Latin1, {"Gr\xC3\xBC\xC3\x9F" "e, caf\xC3\xA9, 73 \xE2\x98\xBA\r"}, "Grüße, café, 73 ☺"},
        {"Latin-1", CodePage::Latin1, {"caf\xE9, Gr\xFC\xDF" "e\r"}, "café, Grüße"},
        {"CP1252 quotes and euro", CodePage::Cp1252, {"\x93" "cheap\x94 at \x80" "5\r"}, "“cheap” at €5"},
        {"CP437 box", CodePage::Cp437, {"\xC9\xCD\xCD\xBB\r\xBA" "BB\xBA\r\xC8\xCD\xCD\xBC\r"}, "╔══╗\n║BB║\n╚══╝"},
        {"invalid UTF-8", CodePage::Latin1, {"caf\xC3( 73\r"}, "cafÃ( 73"},
        {"UTF-8 cut across frames", CodePage::Latin1, {"caf\xC3", "\xA9 73 \xE2\x98", "\xBA ok\r"}, "café 73 ☺ ok"},
    };
    return cases;
}

TEST(ReceivedText, ThePaneShowsTheStationsCharacters) {
    for (const auto& c : ReceivedCases()) {
        OnAir air;
        ASSERT_TRUE(air.connected) << c.what;
        air.station().text.fallback = c.fallback;
        for (const auto& info : c.frames) air.receive(info);
        EXPECT_TRUE(WaitFor([&] { return air.shown().find(c.shown) != std::string::npos; }, 3000))
            << c.what << "\n" << air.shown();
    }
}

// The monitor's lines are decoded by the station, as the pane's are (this
// needs the station's monitor decoding: without it only the UTF-8 row
// passes). A frame is a monitor line of its own, so the row cut across
// frames is left out.
TEST(ReceivedText, TheMonitorShowsTheStationsCharacters) {
    for (const auto& c : ReceivedCases()) {
        if (c.frames.size() > 1) continue;
        OnAir air;
        ASSERT_TRUE(air.connected) << c.what;
        air.station().text.fallback = c.fallback;
        air.receive(c.frames[0]);
        // Each of the station's lines is on the monitor.
        std::istringstream lines(c.shown);
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(WaitFor([&] { return air.monitor().find(line) != std::string::npos; }, 2000))
                << c.what << ": " << line << "\n" << air.monitor();
    }
}

TEST(ReceivedText, FindMatchesCafeWhicheverWayItCame) {
    OnAir air;
    ASSERT_TRUE(air.connected);
    air.receive("utf-8 caf\xC3\xA9\r");
    air.receive("latin-1 caf\xE9\r");
    ASSERT_TRUE(WaitFor([&] { return air.shown().find("latin-1 café") != std::string::npos; })) << air.shown();
    MainWindow& w = air.w();
    QTest::keyClick(w.TxtConverse, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return w.findBar->isVisible(); }));
    Type(w.findBar->field(), QStringLiteral(u"CAFÉ"));
    EXPECT_EQ(FromQt(w.TxtConverse->textCursor().selectedText()), "café") << "any case";
    EXPECT_EQ(w.TxtConverse->extraSelections().size(), 2) << "both ways it came";
}

TEST(SavePane, TheFileHoldsThePanesCharactersInUtf8) {
    OnAir air;
    ASSERT_TRUE(air.connected);
    // A Latin-1 line and a UTF-8 line.
    air.receive("caf\xE9\r\xE2\x98\xBA 73\r");
    ASSERT_TRUE(WaitFor([&] { return air.shown().find("café\n☺ 73") != std::string::npos; })) << air.shown();
    Type(air.w().TxtConverse, QStringLiteral(u"half 😀"));
    const std::string path = test::FreshFolder("save-pane-utf8") + "/pane.txt";
    ASSERT_TRUE(SaveShownPane(air.station(), path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_NE(saved.str().find("caf\xC3\xA9\n\xE2\x98\xBA 73\n"), std::string::npos) << Hex(saved.str());
    EXPECT_EQ(saved.str().find("half"), std::string::npos) << "the typed line is not the pane's";
    EXPECT_EQ(air.station().io.converse.input(), "half \xF0\x9F\x98\x80");
}

// A CP437 station's box lines on a pane that was hidden while they came:
// shown later with their characters, the operator's half-typed line of
// multi-byte characters kept below them, and Save As writing them as UTF-8.
TEST(HiddenPane, ShownLaterWithItsCharactersAndSavedAsUtf8) {
    OnAir air;
    ASSERT_TRUE(air.connected);
    air.station().text.fallback = CodePage::Cp437;
    air.station().text.send = SendCharset::Utf8;
    Type(air.w().TxtConverse, QStringLiteral(u"über 😀"));
    QTest::mouseClick(air.w().cmdChannel[1], Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return air.station().panes.ActiveChannel == 2; }));
    air.receive("\xC9\xCD\xCD\xBB\r\xC8\xCD\xCD\xBC\r");
    ASSERT_TRUE(WaitFor([&] { return Has(air.station().channels.pane(1).text.text(), "\xE2\x95\x9D\r\n"); }));
    QTest::mouseClick(air.w().cmdChannel[0], Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return air.station().panes.ActiveChannel == 1; }));
    EXPECT_TRUE(Has(air.shown(), "╔══╗\n╚══╝\nüber 😀")) << air.shown();
    EXPECT_EQ(air.station().io.converse.input(), "über 😀");

    const std::string path = test::FreshFolder("save-pane-cp437") + "/pane.txt";
    ASSERT_TRUE(SaveShownPane(air.station(), path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_TRUE(Has(saved.str(), "╔══╗\n╚══╝\n")) << Hex(saved.str());

    air.sentText();
    QTest::keyClick(air.w().TxtConverse, Qt::Key_Return);
    std::vector<std::string> sent;
    EXPECT_TRUE(WaitFor([&] { return !(sent = air.sentText()).empty(); }));
    EXPECT_EQ(Hex(sent.empty() ? "" : sent[0]), Hex("über 😀\r"));
}

// The pane read back and written by the station: its characters as UTF-8,
// every count in bytes of it.
TEST(ConverseBoxText, CharactersBeyondLatin1RoundTripAndCountInBytes) {
    ConverseEdit edit;
    QtConverseBox box(edit);
    box.setText("Grüße ☺\r\nzwei €");
    EXPECT_EQ(edit.toPlainText(), QStringLiteral(u"Grüße ☺\nzwei €"));
    box.moveCaretToEnd();
    box.markInputStart();
    // As the operator types it, a character outside the BMP among them.
    QTextCursor end(edit.document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral(u"ça 😀\nnoch €"));
    const std::string typed = "ça 😀\r\nnoch €";
    EXPECT_EQ(box.input(), typed);
    EXPECT_EQ(box.text(), "Grüße ☺\r\nzwei €" + typed);
    EXPECT_EQ(box.lastLine(), "noch €");
    std::string joined;
    for (const auto& run : box.runs()) joined += run.text;
    EXPECT_EQ(joined, box.text());

    // The last bytes stay input: whole characters, a break counted as CR LF.
    for (const std::string tail : {"€", "noch €", "\r\nnoch €", "😀\r\nnoch €", " 😀\r\nnoch €"}) {
        box.markInputStart(tail.size());
        EXPECT_EQ(box.input(), tail);
    }
    box.replaceInput("über 😀");
    EXPECT_TRUE(edit.toPlainText().endsWith(QStringLiteral(u"çaüber 😀")));
    EXPECT_EQ(box.input(), "über 😀");
    box.insertAboveInput("☺\r\n", {0, 12, true});
    EXPECT_EQ(box.input(), "über 😀");
    EXPECT_TRUE(box.text().ends_with("☺\r\nüber 😀"));
    box.markInputStart();
    box.moveCaretToEnd();
    box.insertText("€");
    EXPECT_TRUE(edit.toPlainText().endsWith(QStringLiteral(u"€")));
}

}  // namespace
}  // namespace harbor
