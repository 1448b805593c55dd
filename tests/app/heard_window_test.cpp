// The stations-heard window: opened from the monitor's menu, newest first,
// and a double-click puts "C CALL" on the shown pane's typed line, unsent.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/gui_terminal.h"
#include "app/latin1.h"
#include "gui_test_support.h"
#include "station/channel/frame_dispatch.h"
#include "support/frames.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::WaitFor;

// Works the terminal through its own widgets and checks the far end: frames pushed into the
// station must turn up as table rows, while ticks, typed text and double-clicks must reach the
// station's state. Each test starts its own GuiTerminal on a home folder named for that test, so
// kept settings do not cross over. Pane menus are searched by exact action text, and a missing
// entry gives null, which has to be asserted before use. Effects that pass between window and
// station are mostly awaited with WaitFor, since they need not be there when the call returns.
QAction* MenuAction(QWidget* widget, const QString& text) {
    for (QAction* a : widget->actions())
        if (a->text() == text) return a;
    return nullptr;
}

TEST(HeardWindow, DoubleClickFillsTheConnectCommandWithoutSendingIt) {
    Options options;
    options.home = test::FreshFolder("heard-window");
    GuiTerminal gui(options);
    gui.show();
    gui.startScreen().findChild<QPushButton*>("CmdEnter")->click();
    MainWindow& w = gui.window();

    // Both frames arrive before the window is opened, so its rows must come from what the station
    // has kept, not from frames seen while open.
    Ax25ProcessFrame(gui.station(), test::UiFrame("CQ", "W1AW", "first"));
    Ax25ProcessFrame(gui.station(), test::UiFrame("ID", "K1ABC-5", "second"));

    QAction* open = MenuAction(w.TxtMonitor, QStringLiteral("Stations heard..."));
    ASSERT_NE(open, nullptr);
    open->trigger();
    HeardWindow* heard = gui.heardWindow();
    ASSERT_NE(heard, nullptr);
    ASSERT_TRUE(WaitFor([&] { return heard->isVisible(); }));
    QTableWidget* table = heard->table();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), "K1ABC-5") << "newest first";
    EXPECT_EQ(table->item(1, 0)->text(), "W1AW");
    EXPECT_EQ(table->item(1, 2)->text(), "1");

    // Something half typed is replaced, not sent.
    w.TxtConverse->setFocus();
    QTest::keyClicks(w.TxtConverse, "half");
    QApplication::processEvents();
    const QRect cell = table->visualItemRect(table->item(1, 0));
    // A click outside the viewport would miss the row and show up only as a timeout further down,
    // so the position is checked first.
    ASSERT_TRUE(table->viewport()->rect().contains(cell.center())) << cell.x() << "," << cell.y();
    // As a mouse does it: the first click's press, then the double-click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(WaitFor([&] { return ToLatin1(w.TxtConverse->toPlainText()).ends_with("C W1AW"); }))
        << ToLatin1(w.TxtConverse->toPlainText());
    // The station's own input line has to agree with the pane; the screen text alone would not
    // show that "half" was dropped there too.
    EXPECT_EQ(gui.station().io.converse.input(), "C W1AW");
    EXPECT_EQ(ToLatin1(w.TxtConverse->toPlainText()).find("half"), std::string::npos);
    EXPECT_EQ(ToLatin1(w.TxtConverse->toPlainText()).find("Connecting"), std::string::npos);

    // More frames heard show up while the window is open.
    Ax25ProcessFrame(gui.station(), test::UiFrame("CQ", "N0NEW", "third"));
    // The table pointer is the one taken before, so the open window has to refresh that same table
    // in place.
    ASSERT_TRUE(WaitFor([&] { return table->rowCount() == 3; }, 3000));
    EXPECT_EQ(table->item(0, 0)->text(), "N0NEW");
}

TEST(ConverseMenu, TimestampsAreTickedFromTheStoreAndKept) {
    Options options;
    options.home = test::FreshFolder("converse-menu");
    GuiTerminal gui(options);
    QAction* stamps = MenuAction(gui.window().TxtConverse, QStringLiteral("Timestamps on received lines"));
    ASSERT_NE(stamps, nullptr);
    ASSERT_TRUE(stamps->isCheckable());
    const bool was = stamps->isChecked();
    // The test works relative to the value found, so it holds whichever way the setting starts.
    EXPECT_EQ(was, gui.station().display.Timestamps);
    stamps->toggle();
    ASSERT_TRUE(WaitFor([&] { return gui.station().display.Timestamps != was; }));
    // The next start reads it back.
    GuiTerminal again(options);
    // A second terminal on the same folder, started while the first still runs, can know the new
    // value only if the toggle was already stored.
    EXPECT_EQ(again.station().display.Timestamps, !was);
    stamps->toggle();
    ASSERT_TRUE(WaitFor([&] { return gui.station().display.Timestamps == was; }));
}

TEST(UnprotoRow, TheTickAndTheDestinationReachTheStation) {
    Options options;
    options.home = test::FreshFolder("unproto-row");
    GuiTerminal gui(options);
    MainWindow& w = gui.window();
    EXPECT_FALSE(w.chkUnproto->isChecked());
    EXPECT_EQ(w.TxtUnprotoTo->text(), "CQ");
    EXPECT_FALSE(gui.station().unproto.FromMonitor) << "lines on the monitor pane stay commands by default";
    w.chkUnproto->setChecked(true);
    w.TxtUnprotoTo->setText("ID via RELAY");
    // Tick and text are awaited apart, as neither arriving proves the other has.
    ASSERT_TRUE(WaitFor([&] { return gui.station().unproto.FromMonitor; }));
    ASSERT_TRUE(WaitFor([&] { return gui.station().unproto.destination == "ID via RELAY"; }));
}

}  // namespace
}  // namespace harbor
