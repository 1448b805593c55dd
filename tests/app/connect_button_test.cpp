// The main window against a local KISS server: the TCP button's captions and
// states, heard frames in the monitor, typed commands on the air.
#include <QApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include "app/gui_terminal.h"
#include "app/latin1.h"
#include "support/frames.h"
#include "support/test_station.h"

namespace harbor {
namespace {

template <class Pred> bool WaitFor(Pred pred, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (pred()) return true;
        QTest::qWait(10);
    }
    return pred();
}

class MainWindowTcp : public testing::Test {
protected:
    void SetUp() override {
        Options options;
        options.home = test::FreshFolder("gui");
        gui = std::make_unique<GuiTerminal>(options);
        gui->show();
        w().TxtCallsign->setText("n0call");
    }
    MainWindow& w() { return gui->window(); }
    std::string converse() { return ToLatin1(w().TxtConverse->toPlainText()); }
    bool listen() { return server.listen(QHostAddress::LocalHost, 8100); }
    QTcpSocket* accept() {
        if (!WaitFor([&] { return server.hasPendingConnections(); })) return nullptr;
        return server.nextPendingConnection();
    }
    // Listens, presses the button and waits for the link: the peer's end, or null.
    QTcpSocket* openLink() {
        if (!listen()) return nullptr;
        QTest::mouseClick(w().CmdConnectTCP, Qt::LeftButton);
        QTcpSocket* peer = accept();
        if (!peer || !WaitFor([&] { return w().TxtStatus->text() == "TCP connected"; })) return nullptr;
        return peer;
    }

    QTcpServer server;
    std::unique_ptr<GuiTerminal> gui;
};

TEST_F(MainWindowTcp, ConnectShowsFramesAndDisconnects) {
    ASSERT_TRUE(listen());
    EXPECT_EQ(w().CmdConnectTCP->text(), "Connect SOUND MODEM TNC");
    QTest::mouseClick(w().CmdConnectTCP, Qt::LeftButton);
    EXPECT_EQ(w().CmdConnectTCP->text(), "TCP ON");
    EXPECT_TRUE(w().cmdConnectSerial->isHidden());
    QTcpSocket* peer = accept();
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(WaitFor([&] { return w().TxtStatus->text() == "TCP connected"; }));
    EXPECT_NE(converse().find("*** TCP connected"), std::string::npos);

    Bytes kiss = test::Kiss(test::UiFrame("CQ", "TEST-1", "hello"));
    peer->write(reinterpret_cast<const char*>(kiss.data()), static_cast<qint64>(kiss.size()));
    ASSERT_TRUE(WaitFor([&] { return w().TxtMonitor->model().rowCount() == 1; }));
    EXPECT_EQ(w().TxtMonitor->model().lines().front(), "TEST-1 > CQ [UI] hello");

    QTest::mouseClick(w().CmdConnectTCP, Qt::LeftButton);
    EXPECT_EQ(w().CmdConnectTCP->text(), "TCP OFF");
    EXPECT_FALSE(w().cmdConnectSerial->isHidden());
    EXPECT_NE(converse().find("*** TCP disconnected"), std::string::npos);
    EXPECT_EQ(w().TxtStatus->text(), "Ready");
    EXPECT_TRUE(WaitFor([&] { return peer->state() != QAbstractSocket::ConnectedState || peer->waitForDisconnected(10); }));
}

TEST_F(MainWindowTcp, TypedConnectCommandSendsASabm) {
    QTcpSocket* peer = openLink();
    ASSERT_NE(peer, nullptr);
    QTest::keyClicks(w().TxtConverse, "c n0call-2");
    QTest::keyClick(w().TxtConverse, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return peer->bytesAvailable() >= 17; }));
    QByteArray got = peer->readAll();
    auto frames = test::Unkiss(Bytes(got.begin(), got.end()));
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].back(), 0x3F);
    EXPECT_NE(converse().find("*** Connecting to N0CALL-2..."), std::string::npos);
}

TEST_F(MainWindowTcp, PeerCloseReturnsTheButtonToOff) {
    QTcpSocket* peer = openLink();
    ASSERT_NE(peer, nullptr);
    peer->close();
    ASSERT_TRUE(WaitFor([&] { return w().CmdConnectTCP->text() == "TCP OFF"; }));
    EXPECT_FALSE(w().cmdConnectSerial->isHidden());
}

TEST_F(MainWindowTcp, RefusedConnectionIsReported) {
    QTest::mouseClick(w().CmdConnectTCP, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return w().CmdConnectTCP->text() == "TCP OFF"; }));
    EXPECT_NE(converse().find("*** TCP connection failed: "), std::string::npos);
    EXPECT_EQ(w().TxtStatus->text(), "Ready");
}

}  // namespace
}  // namespace harbor

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
