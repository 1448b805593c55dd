// The address book window: opened from the converse pane's menu, one line per
// entry, and a double-click connects by the entry's path and channel.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include "app/address_book_window.h"
#include "app/gui_terminal.h"
#include "app/qt_text.h"
#include "ax25/ax25_codec.h"
#include "gui_test_support.h"
#include "support/frames.h"
#include "support/test_files.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::WaitFor;

TEST(AddressBookWindow, ListsTheEntriesAndADoubleClickConnects) {
    QTcpServer server;
    // Port 0 lets the system pick a free one, which goes into the options below. The server plays
    // the TNC.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    Options options;
    options.home = test::FreshFolder("book-window");
    // Written before the terminal is built on this folder. The indented line belongs to NODE and
    // is the "1 step" in its list entry.
    test::Write(options.home + "/AddressBook.txt", "BBS = GB7BBS VIA MB7NOD CHANNEL 3\nNODE = MB7NOD\n  send BYE\n");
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

    QAction* open = nullptr;
    for (QAction* a : w.TxtConverse->actions())
        if (a->text() == QStringLiteral("Address book...")) open = a;
    ASSERT_NE(open, nullptr);
    open->trigger();
    // Found by object name and cast without a check of its type, so the name has to stay with this
    // class.
    auto* book = static_cast<AddressBookWindow*>(w.findChild<QWidget*>(QStringLiteral("AddressBookWindow")));
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(WaitFor([&] { return book->isVisible(); }));
    QListWidget* list = book->list();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "BBS = GB7BBS via MB7NOD, channel 3");
    EXPECT_EQ(list->item(1)->text(), "NODE = MB7NOD, next free channel, 1 step");

    // Throws away what was written up to now, so that the frames read below come from the
    // double-click.
    peer->readAll();
    // The rectangle is in viewport coordinates, and the list takes its mouse events there, so the
    // clicks go to the viewport and not to the list itself.
    const QRect cell = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    Bytes written;
    std::vector<Bytes> frames;
    ASSERT_TRUE(WaitFor([&] {
        const QByteArray more = peer->readAll();
        // A read may end inside a frame, so the bytes are collected and the whole buffer is
        // unpacked again each time.
        written.insert(written.end(), more.begin(), more.end());
        frames = test::Unkiss(written);
        return !frames.empty();
    }));
    // Destination, source and one digipeater take 7 bytes each, so the control byte is at 21. The
    // mask drops the poll bit: 0x3F & 0xEF = 0x2F.
    EXPECT_EQ(frames[0][21] & 0xEF, 0x2F) << "a SABM";
    EXPECT_EQ(Ax25DecodeCall(frames[0], 0), "GB7BBS");
    // Offset 14 is the third address, the digipeater of the entry's VIA.
    EXPECT_EQ(Ax25DecodeCall(frames[0], 14), "MB7NOD");
    // The entry's channel has become the shown one, without a pane being selected by hand.
    EXPECT_EQ(gui.station().panes.ActiveChannel, 3);
    EXPECT_NE(FromQt(w.TxtConverse->toPlainText()).find("*** Connecting to GB7BBS via MB7NOD (BBS)..."), std::string::npos);
}

}  // namespace
}  // namespace harbor
