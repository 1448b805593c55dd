// The stations-heard window: opened from the monitor's menu, newest first,
// and a double-click calls the station on a free channel.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include "app/gui_terminal.h"
#include "app/qt_text.h"
#include "gui_test_support.h"
#include "ax25/ax25_codec.h"
#include "station/channel/frame_dispatch.h"
#include "station/channel/panes.h"
#include "support/frames.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::WaitFor;

// Plays a far station and a KISS modem over a loopback socket, then checks what the window shows
// and which frames come back. The first test has PEER take channel 1, lets two more stations be
// heard, and double-clicks one in the list opened from the monitor's menu. The other two tests
// need no link: they change a menu tick or a field and wait for the station's own settings to
// follow.
QAction* MenuAction(QWidget* widget, const QString& text) {
    for (QAction* a : widget->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// Only queues the bytes: they travel once the event loop runs, so callers follow this with a
// WaitFor on the effect they expect.
void Write(QTcpSocket* peer, const Bytes& ax25) {
    const Bytes kiss = test::Kiss(ax25);
    peer->write(reinterpret_cast<const char*>(kiss.data()), static_cast<qint64>(kiss.size()));
}

// Channel 1 talks to PEER: a double-click on a station heard calls it on
// channel 2 and shows that pane; nothing is typed or sent to PEER.
TEST(HeardWindow, DoubleClickConnectsOnAFreeChannel) {
    QTcpServer server;
    // Port 0 lets the system pick a free port, so the server must listen before its number goes
    // into options.kiss.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    Options options;
    options.home = test::FreshFolder("heard-window");
    options.kiss = "127.0.0.1:" + std::to_string(server.serverPort());
    GuiTerminal gui(options);
    gui.show();
    gui.startScreen().findChild<QPushButton*>("CmdEnter")->click();
    MainWindow& w = gui.window();
    w.TxtCallsign->setText("n0call");
    QTest::mouseClick(w.CmdConnectTCP, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return server.hasPendingConnections(); }));
    QTcpSocket* peer = server.nextPendingConnection();
    ASSERT_TRUE(WaitFor([&] { return w.TxtStatus->text() == "TCP connected"; }));
    Bytes written;
    // Bytes pile up in written and the whole of it is decoded on each call, because one read may
    // end in the middle of a frame.
    auto sent = [&] {
        const QByteArray more = peer->readAll();
        written.insert(written.end(), more.begin(), more.end());
        return test::Unkiss(written);
    };

    // PEER calls first and so takes channel 1, which makes the later double-click look for another
    // one.
    Write(peer, test::UFrame("N0CALL", "PEER", 0x3F, true));
    ASSERT_TRUE(WaitFor([&] { return FromQt(w.TxtConverse->toPlainText()).find("*** Connected to PEER") != std::string::npos; }));
    Write(peer, test::UiFrame("CQ", "W1AW", "first"));
    Write(peer, test::UiFrame("ID", "K1ABC-5", "second"));
    // PEER counts as heard through its own call, so W1AW and K1ABC-5 bring the list to 3.
    ASSERT_TRUE(WaitFor([&] { return gui.station().heard.stations().size() == 3; }));

    QAction* open = MenuAction(w.TxtMonitor, QStringLiteral("Stations heard..."));
    ASSERT_NE(open, nullptr);
    open->trigger();
    HeardWindow* heard = gui.heardWindow();
    ASSERT_NE(heard, nullptr);
    ASSERT_TRUE(WaitFor([&] { return heard->isVisible(); }));
    QTableWidget* table = heard->table();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 0)->text(), "K1ABC-5") << "newest first";
    EXPECT_EQ(table->item(1, 0)->text(), "W1AW");
    EXPECT_EQ(table->item(1, 2)->text(), "1");

    w.TxtConverse->setFocus();
    QTest::keyClicks(w.TxtConverse, "half");
    QApplication::processEvents();
    // This call only drains the socket. With written emptied after it, the answer to PEER's call
    // is not counted among the frames the double-click causes.
    sent();
    written.clear();
    // The rectangle is in viewport coordinates, so the clicks go to the viewport and not to the
    // table itself.
    const QRect cell = table->visualItemRect(table->item(1, 0));
    ASSERT_TRUE(table->viewport()->rect().contains(cell.center())) << cell.x() << "," << cell.y();
    // As a mouse does it: the first click's press, then the double-click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    std::vector<Bytes> frames;
    ASSERT_TRUE(WaitFor([&] {
        frames = sent();
        return !frames.empty();
    }));
    // Exactly one frame also shows that nothing went to PEER.
    ASSERT_EQ(frames.size(), 1u);
    // Two 7-byte addresses put the control byte at index 14. The mask drops the poll bit 0x10, so
    // 0x3F and 0x2F both pass as 0x2F.
    EXPECT_EQ(frames[0][14] & 0xEF, 0x2F) << "a SABM";
    // The destination address starts at byte 0 and the source at byte 7.
    EXPECT_EQ(Ax25DecodeCall(frames[0], 0), "W1AW");
    EXPECT_EQ(Ax25DecodeCall(frames[0], 7), "N0CALL");
    EXPECT_EQ(gui.station().panes.ActiveChannel, 2);
    EXPECT_TRUE(gui.station().io.converse.input().empty());
    const std::string shown = FromQt(w.TxtConverse->toPlainText());
    EXPECT_NE(shown.find("*** Channel 1 is in use: connecting to W1AW on channel 2..."), std::string::npos) << shown;
    // The call must not appear as a connect command typed into the pane.
    EXPECT_EQ(shown.find("C W1AW"), std::string::npos) << shown;
    // Pane 1 keeps its half-typed line, unsent.
    SelectPane(gui.station(), 1);
    EXPECT_TRUE(FromQt(w.TxtConverse->toPlainText()).ends_with("half"));
    EXPECT_EQ(gui.station().io.converse.input(), "half");

    // More frames heard show up while the window is open.
    Write(peer, test::UiFrame("CQ", "N0NEW", "third"));
    // The fourth row has to come by itself, with no reopening of the window.
    ASSERT_TRUE(WaitFor([&] { return table->rowCount() == 4; }, 3000));
    EXPECT_EQ(table->item(0, 0)->text(), "N0NEW");
}

TEST(ConverseMenu, TimestampsAreTickedFromTheStoreAndKept) {
    Options options;
    options.home = test::FreshFolder("converse-menu");
    GuiTerminal gui(options);
    QAction* stamps = MenuAction(gui.window().TxtConverse, QStringLiteral("Timestamps on received lines"));
    ASSERT_NE(stamps, nullptr);
    ASSERT_TRUE(stamps->isCheckable());
    // The starting state is read, not assumed; the checks below compare against it or its
    // opposite.
    const bool was = stamps->isChecked();
    EXPECT_EQ(was, gui.station().display.Timestamps);
    stamps->toggle();
    ASSERT_TRUE(WaitFor([&] { return gui.station().display.Timestamps != was; }));
    // The next start reads it back.
    GuiTerminal again(options);
    // The second terminal uses the same home folder while the first is still alive, so the tick
    // must already be in the store by now.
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
    // WaitFor tests the condition before it sleeps, so a change that is passed on at once costs no
    // time.
    ASSERT_TRUE(WaitFor([&] { return gui.station().unproto.FromMonitor; }));
    ASSERT_TRUE(WaitFor([&] { return gui.station().unproto.destination == "ID via RELAY"; }));
}

}  // namespace
}  // namespace harbor
