// The converse pane while a station writes to it: the operator's view,
// caret and selection stay where the operator put them, and the operator's
// own text is in the typing colour however it got into the input.
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "app/gui_terminal.h"
#include "app/qt_text.h"
#include "gui_test_support.h"
#include "station/channel/panes.h"
#include "station/console/console_output.h"
#include "support/test_station.h"

namespace harbor {

void PrintTo(const TextAttributes& a, std::ostream* os) {
    *os << "{colour " << a.colour << ", " << a.size << " pt" << (a.bold ? ", bold}" : "}");
}

namespace {

struct Gui {
    Gui() {
        options.home = test::FreshFolder("converse-view");
        gui = std::make_unique<GuiTerminal>(options);
        gui->show();
        gui->startScreen().findChild<QPushButton*>("CmdEnter")->click();
        pane().setFocus();
        // Far from the receive colour, and from a character with no colour at all.
        station().display.ConverseTextColor = Rgb(0, 0, 160);
    }
    Station& station() { return gui->station(); }
    ConverseEdit& pane() { return *gui->window().TxtConverse; }
    QScrollBar& bar() { return *pane().verticalScrollBar(); }
    std::string shown() { return FromQt(pane().toPlainText()); }
    std::string selected() { return FromQt(pane().textCursor().selectedText()); }
    // A station's frame lands in the shown pane.
    void receive(std::string_view text) {
        AddReceivedTextToChannel(station(), 1, text, "PEER");
        QApplication::processEvents();
    }
    void fill() {
        std::string lines;
        for (int i = 0; i < 200; ++i) lines += "line " + std::to_string(i) + (i == 3 ? " needle\r\n" : "\r\n");
        receive(lines);
    }
    // The operator selects a word as a drag would.
    void select(const QString& word) { pane().setTextCursor(pane().document()->find(word)); }
    // The widget's text with its attributes, as the station's copy holds them.
    std::vector<TextRun> widgetRuns() {
        return QtConverseBox(pane()).runs();
    }

    Options options;
    std::unique_ptr<GuiTerminal> gui;
};

// One attribute per character, so texts that grew can be compared on what they share.
std::vector<TextAttributes> PerCharacter(const std::vector<TextRun>& runs) {
    std::vector<TextAttributes> out;
    for (const auto& run : runs) out.insert(out.end(), run.text.size(), run.attributes);
    return out;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(ConverseView, ReadingBackKeepsTheViewAndTheSelectionWhileTextArrives) {
    struct Case {
        const char* how;
        std::function<void(Gui&)> select;
    };
    const std::vector<Case> cases = {
        {"selected by hand", [](Gui& g) { g.select("needle"); }},
        {"found with the find bar",
         [](Gui& g) {
             g.gui->window().findBar->open();
             QTest::keyClicks(g.gui->window().findBar->field(), "needle");
         }},
    };
    for (const auto& c : cases) {
        Gui g;
        g.fill();
        c.select(g);
        g.bar().setValue(0);
        QApplication::processEvents();
        ASSERT_EQ(g.selected(), "needle") << c.how;
        g.receive("news from afar\r\n");
        g.receive("and more\r\n");
        EXPECT_EQ(g.bar().value(), 0) << c.how << ": the view stays where the operator reads";
        EXPECT_EQ(g.selected(), "needle") << c.how;

        const std::string before = g.shown();
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&g.pane(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(FromQt(QGuiApplication::clipboard()->text()), "needle") << c.how;
        EXPECT_EQ(Count(g.shown(), "cmd:"), Count(before, "cmd:")) << c.how << ": Ctrl+C copied, no prompt";
    }
}

TEST(ConverseView, AtTheEndArrivingTextKeepsTheEndInView) {
    struct Case {
        const char* how;
        bool selectNearTheEnd;
    };
    for (const auto& c : {Case{"nothing selected", false}, Case{"a word selected", true}}) {
        Gui g;
        g.fill();
        g.receive("last needle\r\n");
        if (c.selectNearTheEnd) g.select("last needle");
        QApplication::processEvents();
        ASSERT_EQ(g.bar().value(), g.bar().maximum()) << c.how;
        const int maximum = g.bar().maximum();
        for (int i = 0; i < 5; ++i) g.receive("arriving " + std::to_string(i) + "\r\n");
        EXPECT_GT(g.bar().maximum(), maximum) << c.how;
        EXPECT_EQ(g.bar().value(), g.bar().maximum()) << c.how;
        if (c.selectNearTheEnd) {
            EXPECT_EQ(g.selected(), "last needle") << c.how;
        }
    }
}

// Keys pressed while received text is selected: the selection keeps its colours.
TEST(ConverseView, KeysWithReceivedTextSelectedNeverRecolourIt) {
    struct Case {
        const char* key;
        std::function<void(QWidget*)> press;
    };
    const std::vector<Case> cases = {
        {"Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }},
        {"Enter after a typed line", [](QWidget* w) {
             QTest::keyClicks(w, "typed");
             QTest::keyClick(w, Qt::Key_Return);
         }},
        {"Up", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Up); }},
        {"a letter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_X); }},
    };
    for (const auto& c : cases) {
        Gui g;
        QTest::keyClicks(&g.pane(), "earlier line");
        QTest::keyClick(&g.pane(), Qt::Key_Return);
        g.receive("alpha needle omega\r\n");
        const auto before = PerCharacter(g.widgetRuns());
        ASSERT_EQ(before, PerCharacter(g.station().converse.runs())) << c.key;
        g.select("needle");
        c.press(&g.pane());
        QApplication::processEvents();
        auto after = PerCharacter(g.widgetRuns());
        ASSERT_GE(after.size(), before.size()) << c.key;
        after.resize(before.size());
        EXPECT_EQ(after, before) << c.key;
        EXPECT_EQ(PerCharacter(g.widgetRuns()), PerCharacter(g.station().converse.runs()))
            << c.key << ": the station's copy agrees";
    }
}

// However the operator's line gets into the input, with the caret last left
// on received text, it is in the typing colour, in the pane and in the
// station's copy.
TEST(ConverseView, RecalledAndPastedInputIsInTheTypingColour) {
    struct Case {
        const char* how;
        std::function<void(Gui&)> act;
        std::string input;
    };
    const std::vector<Case> cases = {
        {"recalled with Up", [](Gui& g) { QTest::keyClick(&g.pane(), Qt::Key_Up); }, "hello"},
        {"pasted from the menu",
         [](Gui& g) {
             QGuiApplication::clipboard()->setText("pasted");
             g.pane().paste();
         },
         "pasted"},
        {"pasted with Ctrl+V",
         [](Gui& g) {
             QGuiApplication::clipboard()->setText("pasted");
             QTest::keyClick(&g.pane(), Qt::Key_V, Qt::ControlModifier);
         },
         "pasted"},
        {"typed", [](Gui& g) { QTest::keyClicks(&g.pane(), "typed"); }, "typed"},
    };
    for (const auto& c : cases) {
        Gui g;
        QTest::keyClicks(&g.pane(), "hello");
        QTest::keyClick(&g.pane(), Qt::Key_Return);
        g.receive("news\r\n");
        // The caret left on received text, as a click leaves it.
        QTextCursor click(g.pane().document());
        click.setPosition(static_cast<int>(g.shown().find("news")) + 2);
        g.pane().setTextCursor(click);
        c.act(g);
        QApplication::processEvents();
        ASSERT_EQ(g.station().converse.input(), c.input) << c.how;
        const auto widget = g.widgetRuns();
        const auto station = g.station().converse.runs();
        ASSERT_FALSE(widget.empty());
        ASSERT_FALSE(station.empty());
        EXPECT_EQ(widget.back().text, c.input) << c.how;
        EXPECT_EQ(widget.back().attributes.colour, g.station().display.ConverseTextColor) << c.how;
        EXPECT_TRUE(widget.back().attributes.bold) << c.how;
        EXPECT_EQ(station.back().text, c.input) << c.how;
        EXPECT_EQ(station.back().attributes, widget.back().attributes) << c.how;
    }
}

// A station's line cut into frames, with the terminal's own notices between
// them, a half-typed line, timestamps, a hidden pane shown later: every
// character the station sent is in the receive colour and bold, never in the
// colour of the terminal's notices, and every notice is in its own colour.
TEST(ConverseView, AStationsTextCutIntoFramesNeverTakesTheNoticesColour) {
    for (const bool stamps : {false, true}) {
        Gui g;
        Station& st = g.station();
        st.display.Timestamps = stamps;
        const std::vector<std::string> station = {"STATUS", ": Ready", "cm", "d: go", "12:3", "4 *** Disconnected from X",
                                                  "BOX", ": password?"};
        const std::vector<std::string> notices = {"*** Between the frames", "*** Under a typed line",
                                                  "*** On the hidden pane"};
        // Each call is one frame's text as the link hands it over (a CR as CR LF).
        auto from = [&](int ch, const std::string& text) {
            AddReceivedTextToChannel(st, ch, text, ch == 1 ? "PEER" : "PEER2");
            QApplication::processEvents();
        };
        from(1, station[0]);
        from(1, station[1] + "\r\n");
        from(1, station[2]);
        PrintToChannel(st, 1, notices[0] + "\r\n");
        from(1, station[3] + "\r\n");
        QTest::keyClicks(&g.pane(), "half");
        from(1, station[4]);
        PrintToChannel(st, 1, notices[1] + "\r\n");
        from(1, station[5] + "\r\n");
        from(2, station[6]);
        PrintToChannel(st, 2, "\r\n" + notices[2] + "\r\n");
        from(2, station[7] + "\r\n");
        for (const int pane : {1, 2}) {
            if (pane == 2) SelectPane(st, 2);
            QApplication::processEvents();
            const auto runs = g.widgetRuns();
            ASSERT_EQ(PerCharacter(runs), PerCharacter(st.converse.runs())) << "the station's copy agrees";
            std::string text;
            for (const auto& run : runs) text += run.text;
            const auto attributes = PerCharacter(runs);
            auto check = [&](const std::string& piece, OleColor colour, bool received) {
                const auto at = text.find(piece);
                ASSERT_NE(at, std::string::npos) << piece << " in pane " << pane << ":\n" << text;
                for (std::size_t i = at; i < at + piece.size(); ++i) {
                    EXPECT_EQ(attributes[i].colour, colour) << piece << " at " << i - at << (stamps ? ", stamped" : "");
                    if (received) {
                        EXPECT_TRUE(attributes[i].bold) << piece;
                    }
                }
            };
            for (std::size_t k = pane == 1 ? 0 : 6; k < (pane == 1 ? 6u : station.size()); ++k)
                check(station[k], st.display.ConverseReceiveColor, true);
            for (std::size_t k = pane == 1 ? 0 : 2; k < (pane == 1 ? 2u : 3u); ++k)
                check(notices[k], st.display.ConverseTextColor, false);
        }
    }
}

}  // namespace
}  // namespace harbor
