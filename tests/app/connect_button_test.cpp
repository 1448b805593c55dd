// The main window against a local KISS server: the TCP button's captions and
// states, heard frames in the monitor, typed commands on the air.
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <map>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include "app/gui_terminal.h"
#include "gui_test_support.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "support/frames.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::WaitFor;

// Gives each test a fresh terminal and a server that is not yet listening. A test picks its
// starting point: openLink() for a working link, listen() alone to watch the connection being
// made, or neither to have it refused.
class MainWindowTcp : public testing::Test {
protected:
    void SetUp() override {
        Options options;
        options.home = test::FreshFolder("gui");
        gui = std::make_unique<GuiTerminal>(options);
        gui->show();
        // The program opens at the start screen; ENTER shows the main window.
        gui->startScreen().findChild<QPushButton*>("CmdEnter")->click();
        // Typed in lower case on purpose: the frames in these tests are addressed to N0CALL, so
        // the station has to treat the two as the same callsign.
        w().TxtCallsign->setText("n0call");
    }
    MainWindow& w() { return gui->window(); }
    std::string converse() { return FromQt(w().TxtConverse->toPlainText()); }
    // The port is fixed because SetUp leaves the KISS address in the options alone, and the server
    // has to be where the terminal dials by default. Two of these tests cannot run at the same
    // time on one machine.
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
        // The server can have the connection before the terminal has noticed it is up. Waiting for
        // the status text as well means a command typed right after openLink() finds a link to go
        // out on.
        if (!peer || !WaitFor([&] { return w().TxtStatus->text() == "TCP connected"; })) return nullptr;
        return peer;
    }

    QTcpServer server;
    // Destroyed before server, the reverse of the order declared, so the terminal closes its end
    // while the server and its sockets still exist.
    std::unique_ptr<GuiTerminal> gui;
};

TEST_F(MainWindowTcp, ConnectShowsFramesAndDisconnects) {
    ASSERT_TRUE(listen());
    EXPECT_EQ(w().CmdConnectTCP->text(), "Connect SOUND MODEM TNC");
    QTest::mouseClick(w().CmdConnectTCP, Qt::LeftButton);
    // Read straight after the click with no wait: the caption tells that the link is wanted, not
    // that it is up. That comes later, with the status text.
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
    // Either the close has already been seen, or the socket is given 10 ms to see it. The state is
    // tested first because waitForDisconnected() fails on a socket that is no longer connected.
    EXPECT_TRUE(WaitFor([&] { return peer->state() != QAbstractSocket::ConnectedState || peer->waitForDisconnected(10); }));
}

// --agw: the same button opens the AGW port, asks for raw frames, and hears
// and sends frames as 'K' messages.
TEST(MainWindowAgw, TheButtonOpensTheAgwPortGivenOnTheCommandLine) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    Options options;
    options.home = test::FreshFolder("gui-agw");
    options.agw = "127.0.0.1:" + std::to_string(server.serverPort());
    GuiTerminal gui(options);
    gui.show();
    gui.startScreen().findChild<QPushButton*>("CmdEnter")->click();
    MainWindow& w = gui.window();
    w.TxtCallsign->setText("n0call");
    EXPECT_NE(FromQt(w.CmdConnectTCP->toolTip()).find("AGW port at " + options.agw), std::string::npos);
    QTest::mouseClick(w.CmdConnectTCP, Qt::LeftButton);
    EXPECT_EQ(w.CmdConnectTCP->text(), "AGW ON");
    ASSERT_TRUE(WaitFor([&] { return server.hasPendingConnections(); }));
    QTcpSocket* peer = server.nextPendingConnection();
    ASSERT_TRUE(WaitFor([&] { return w.TxtStatus->text() == "AGW connected"; }));
    Bytes got;
    // TCP may split or join messages, so the bytes pile up in got and are decoded from the start
    // on each call. Indexes therefore stay put: the request for raw frames is always [0] and the
    // first frame sent is [1].
    auto messages = [&] {
        QByteArray more = peer->readAll();
        got.insert(got.end(), more.begin(), more.end());
        return test::Unagw(got);
    };
    ASSERT_TRUE(WaitFor([&] { return !messages().empty(); }));
    EXPECT_EQ(messages().front().kind, 'k');

    const Bytes ui = test::AgwRaw(test::UiFrame("CQ", "TEST-1", "hello"));
    peer->write(reinterpret_cast<const char*>(ui.data()), static_cast<qint64>(ui.size()));
    ASSERT_TRUE(WaitFor([&] { return w.TxtMonitor->model().rowCount() == 1; }));
    EXPECT_EQ(w.TxtMonitor->model().lines().front(), "TEST-1 > CQ [UI] hello");

    QTest::keyClicks(w.TxtConverse, "c n0call-2");
    QTest::keyClick(w.TxtConverse, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return messages().size() >= 2; }));
    const auto sabm = messages()[1];
    EXPECT_EQ(sabm.kind, 'K');
    EXPECT_EQ(sabm.to, "N0CALL-2");
    ASSERT_FALSE(sabm.data.empty());
    // A SABM has no data after its control byte, so that byte is the last one. 0x3F is the SABM
    // code 0x2F with the poll bit 0x10 set.
    EXPECT_EQ(sabm.data.back(), 0x3F);

    QTest::mouseClick(w.CmdConnectTCP, Qt::LeftButton);
    EXPECT_EQ(w.CmdConnectTCP->text(), "AGW OFF");
    EXPECT_NE(FromQt(w.TxtConverse->toPlainText()).find("*** AGW disconnected"), std::string::npos);
}

TEST_F(MainWindowTcp, TypedConnectCommandSendsASabm) {
    QTcpSocket* peer = openLink();
    ASSERT_NE(peer, nullptr);
    QTest::keyClicks(w().TxtConverse, "c n0call-2");
    QTest::keyClick(w().TxtConverse, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return peer->bytesAvailable() >= 17; }));
    QByteArray got = peer->readAll();
    // Unkiss strips the framing, so the control byte is again the last of the frame and can be
    // compared as in the AGW test.
    auto frames = test::Unkiss(Bytes(got.begin(), got.end()));
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].back(), 0x3F);
    EXPECT_NE(converse().find("*** Connecting to N0CALL-2..."), std::string::npos);
}

// The monitor's menu turns the detail on through the station's gate: the
// frames we send show from then on.
TEST_F(MainWindowTcp, MonitorDetailFromTheMenuShowsOurOwnFrames) {
    QTcpSocket* peer = openLink();
    ASSERT_NE(peer, nullptr);
    QAction* detail = nullptr;
    // The action is found by its caption, so a changed menu text leaves detail null and stops the
    // test at the check below.
    for (QAction* a : w().TxtMonitor->actions())
        if (a->text() == QStringLiteral("Monitor detail")) detail = a;
    ASSERT_NE(detail, nullptr);
    // Must come before the command is typed, as the detail covers only frames sent after it is
    // turned on.
    detail->trigger();
    QTest::keyClicks(w().TxtConverse, "c n0call-2");
    QTest::keyClick(w().TxtConverse, Qt::Key_Return);
    auto shown = [&] {
        // Looks through every line, since others may stand around the one wanted, and the text
        // stops after SABM so that whatever follows inside the brackets does not matter.
        for (const auto& line : w().TxtMonitor->model().lines())
            if (line.contains(QStringLiteral("sent N0CALL > N0CALL-2 [SABM"))) return true;
        return false;
    };
    EXPECT_TRUE(WaitFor(shown));
}

TEST_F(MainWindowTcp, PeerCloseReconnectsUntilTheButtonStopsIt) {
    QTcpSocket* peer = openLink();
    ASSERT_NE(peer, nullptr);
    peer->close();
    ASSERT_TRUE(WaitFor([&] { return w().TxtStatus->text() == "TNC link lost - reconnecting"; }));
    // The button stays on through a lost link, because the terminal is still trying. That is why
    // one click stops the attempts instead of starting a new connection.
    EXPECT_EQ(w().CmdConnectTCP->text(), "TCP ON");
    QTest::mouseClick(w().CmdConnectTCP, Qt::LeftButton);
    EXPECT_EQ(w().CmdConnectTCP->text(), "TCP OFF");
    EXPECT_FALSE(w().cmdConnectSerial->isHidden());
}

// Frames the peer end has received so far, in this test: each test's peer
// socket has its own stream (a new socket may reuse a freed one's address).
std::vector<Bytes> Heard(QTcpSocket* peer, std::size_t atLeast) {
    // Kept between calls, so atLeast counts from the start of the test and not from the last call:
    // after Heard(peer, 2), Heard(peer, 3) waits for one more frame and returns all three.
    static std::map<QTcpSocket*, Bytes> streams;
    static const testing::TestInfo* owner = nullptr;
    const testing::TestInfo* current = testing::UnitTest::GetInstance()->current_test_info();
    // The first call in a new test drops what earlier tests received. Each test has its own
    // TestInfo, so comparing the pointers is enough to notice the change.
    if (owner != current) {
        streams.clear();
        owner = current;
    }
    auto& stream = streams[peer];
    // The result is not used: when time runs out, the caller gets the frames that did arrive,
    // which may be fewer than atLeast or none.
    WaitFor([&] {
        QByteArray got = peer->readAll();
        stream.insert(stream.end(), got.begin(), got.end());
        return test::Unkiss(stream).size() >= atLeast;
    });
    return test::Unkiss(stream);
}

void Send(QTcpSocket* peer, const Bytes& ax25) {
    Bytes kiss = test::Kiss(ax25);
    peer->write(reinterpret_cast<const char*>(kiss.data()), static_cast<qint64>(kiss.size()));
}

TEST_F(MainWindowTcp, TextArrivingMidLineLeavesTheTypedLineWhole) {
    QTcpSocket* peer = openLink();
    ASSERT_NE(peer, nullptr);
    Send(peer, test::UFrame("N0CALL", "PEER", 0x3F, true));
    ASSERT_TRUE(WaitFor([&] { return w().TxtStatus->text() == "Connected to PEER"; }));
    QTest::keyClicks(w().TxtConverse, "I am typing a long sent");
    Send(peer, test::IFrame("N0CALL", "PEER", 0, 0, "news from afar\r"));
    ASSERT_TRUE(WaitFor([&] { return converse().find("news from afar") != std::string::npos; }));
    QTest::keyClicks(w().TxtConverse, "ence here");
    QTest::keyClick(w().TxtConverse, Qt::Key_Return);
    // UA, then the I frame: it carries the acknowledgement, unless T2 ran
    // out while typing and an RR went first.
    auto frames = Heard(peer, 2);
    if (frames.back()[14] & 1) frames = Heard(peer, 3);
    ASSERT_EQ(frames.back()[14] & 1, 0);
    // The text starts at 16: 14 bytes of addresses, one control byte and one protocol byte.
    EXPECT_EQ(std::string(frames.back().begin() + 16, frames.back().end()), "I am typing a long sentence here\r");
    EXPECT_LT(converse().find("news from afar"), converse().find("I am typing")) << "received text above the line";
}

TEST_F(MainWindowTcp, ExitShowsTheStartScreenAndEnterReturnsWithTheLinkUp) {
    QTcpSocket* peer = openLink();
    ASSERT_NE(peer, nullptr);
    Send(peer, test::UFrame("N0CALL", "PEER", 0x3F, true));
    ASSERT_TRUE(WaitFor([&] { return w().TxtStatus->text() == "Connected to PEER"; }));
    w().Command1->click();
    EXPECT_FALSE(w().isVisible());
    EXPECT_TRUE(gui->startScreen().isVisible());
    // The link keeps working behind the start screen.
    Send(peer, test::IFrame("N0CALL", "PEER", 0, 0, "while away\r"));
    // The converse text can be read while the window is hidden, so this shows that the frame was
    // handled then and not on return.
    ASSERT_TRUE(WaitFor([&] { return converse().find("while away") != std::string::npos; }));
    gui->startScreen().findChild<QPushButton*>("CmdEnter")->click();
    EXPECT_TRUE(w().isVisible());
    EXPECT_EQ(w().TxtStatus->text().toStdString(), "Connected to PEER");
    EXPECT_EQ(w().Text2->text().toStdString(), "No Port Open");
}

TEST_F(MainWindowTcp, StartScreenExitWithALinkUpAsksReleasesAndSavesTheCallsign) {
    // Clears what an earlier run may have saved; otherwise the wait at the end could succeed
    // without this exit having saved anything.
    QtSettingsStore().save("HARBOR Terminal", "Settings", "MyCallsign", "");
    QTcpSocket* peer = openLink();
    ASSERT_NE(peer, nullptr);
    Send(peer, test::UFrame("N0CALL", "PEER", 0x3F, true));
    ASSERT_TRUE(WaitFor([&] { return w().TxtStatus->text() == "Connected to PEER"; }));
    w().Command1->click();
    // Has to exist before the click, because a message box may run its own event loop and hold the
    // click until it is answered.
    test::BoxAnswerer answer(QMessageBox::Yes);
    gui->startScreen().findChild<QPushButton*>("CmdExit")->click();
    ASSERT_TRUE(WaitFor([&] { return !answer.said.empty(); }));
    EXPECT_EQ(answer.said, std::vector<std::string>{"1 connections are up. Disconnect and exit?"});
    auto frames = Heard(peer, 2);   // UA, DISC
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[1][14], 0x53);
    // The far station's UA to the DISC (0x63 with the final bit 0x10 gives 0x73). It is only
    // queued here, and no event loop runs before the next check, so the terminal cannot have seen
    // it by then.
    Send(peer, test::UFrame("N0CALL", "PEER", 0x73, false));
    // Unloading saves the callsign.
    QtSettingsStore store;
    EXPECT_EQ(store.get("HARBOR Terminal", "Settings", "MyCallsign", ""), "") << "not before the links are released";
    // Upper makes the check independent of the case the callsign is saved in.
    EXPECT_TRUE(WaitFor([&] { return Upper(store.get("HARBOR Terminal", "Settings", "MyCallsign", "")) == "N0CALL"; },
                        3500));
}

TEST_F(MainWindowTcp, SetUpFilesHidesTheWindowWhileTheLinkGoesOnAndReturnsToIt) {
    QTcpSocket* peer = openLink();
    ASSERT_NE(peer, nullptr);
    Send(peer, test::UFrame("N0CALL", "PEER", 0x3F, true));
    ASSERT_TRUE(WaitFor([&] { return w().TxtStatus->text() == "Connected to PEER"; }));
    w().CmdReturntoDirectory->click();
    ASSERT_NE(gui->fileSetup(), nullptr);
    EXPECT_TRUE(w().isHidden());
    EXPECT_TRUE(gui->fileSetup()->isVisible());
    Send(peer, test::IFrame("N0CALL", "PEER", 0, 0, "during setup\r"));
    ASSERT_TRUE(WaitFor([&] { return converse().find("during setup") != std::string::npos; }));

    // "Exit Program" leaves the start screen; only its ENTER brings the window back.
    gui->fileSetup()->findChild<QPushButton*>("CmdQuit")->click();
    // fileSetup() turns null once the screen is gone, which may be a little after the click, so it
    // is polled.
    ASSERT_TRUE(WaitFor([&] { return gui->fileSetup() == nullptr; }));
    EXPECT_TRUE(w().isHidden());
    EXPECT_TRUE(gui->startScreen().isVisible());
    gui->startScreen().findChild<QPushButton*>("CmdEnter")->click();
    EXPECT_TRUE(w().isVisible());

    // "Return to Terminal" brings the window back with the chosen text size.
    w().CmdReturntoDirectory->click();
    ASSERT_NE(gui->fileSetup(), nullptr);
    gui->fileSetup()->findChild<QComboBox*>("cboTerminalFontSize")->setCurrentText("20");
    // One answerer serves both boxes and keeps their texts in order: first the missing file, then
    // the saved settings.
    test::BoxAnswerer answer(QMessageBox::Ok);
    const auto& boxes = answer.said;
    gui->fileSetup()->findChild<QPushButton*>("Command3")->click();
    ASSERT_TRUE(WaitFor([&] { return gui->fileSetup() == nullptr; }));
    EXPECT_TRUE(w().isVisible());
    ASSERT_TRUE(WaitFor([&] { return boxes.size() >= 2; }));
    // An ASSERT on the exact number, so an extra box fails the test and the two reads below stay
    // within the list.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].starts_with("stationc.txt not found at: "));
    EXPECT_TRUE(boxes[1].starts_with("Your settings have been saved."));
    EXPECT_EQ(w().TxtConverse->currentCharFormat().fontPointSize(), 20.0);
    EXPECT_EQ(w().TxtStatus->text().toStdString(), "Connected to PEER");
}

// Every other button of the main window answers a click in a way the
// operator sees, with nothing set up yet (no link, no settings files).
TEST_F(MainWindowTcp, EveryButtonAnswersAClick) {
    auto text = [](QLineEdit* f) { return FromQt(f->text()); };
    // One click and what must follow it. Where the box is the only sign to look for, seen just
    // returns true; where box is "", seen carries the check and a box that does appear is a
    // failure.
    struct Case {
        QPushButton* button;
        const char* box;  // the start of the message shown; "" for none
        std::function<bool()> seen;
    };
    // Makes sure there is text to clear, so that the first case cannot pass on an empty screen.
    w().TxtConverse->insertPlainText("old text");
    // The cases run in this order on one window, so each starts from what the one before left. The
    // beacon button is listed twice for that reason: the first click turns it on, the second off.
    const std::vector<Case> cases = {
        {w().CmdClearConverse, "", [&] { return converse().empty(); }},
        {w().cmdBeaconToggle, "", [&] { return FromQt(w().cmdBeaconToggle->text()) == "Beacon ON"; }},
        {w().cmdBeaconToggle, "", [&] { return FromQt(w().cmdBeaconToggle->text()) == "Beacon OFF"; }},
        {w().CmdSendYapp, "Channel 1 is not connected.", [] { return true; }},
        {w().cmdDisconnect, "", [&] { return text(w().TxtStatus) == "Ready"; }},
        {w().Command4, "Sound modem has not been selected.", [&] { return text(w().txtshowmodem) == "NOT SELECTED"; }},
        {w().Command8, "Do you want to reset Soundmodem?", [] { return true; }},
        {w().Cmdrestart, "This will close and restart the Terminal.", [&] { return w().isVisible(); }},
        {w().cmdConnectSerial, "PortNumber.txt not found at:", [] { return true; }},
        {w().Cmdsetkiss, "Open the serial port first.", [] { return true; }},
        {w().Command2, "HARBOR Packet Mail window not found.", [] { return true; }},
        {w().cmdLocalMailbox, "", [&] { return converse().find("*** LOCAL PERSONAL MAILBOX ***") != std::string::npos; }},
    };
    for (const auto& c : cases) {
        // A new answerer for each case, so its list holds only that click's boxes. The answer No
        // declines the reset and the restart, which leaves the window open for the cases that
        // follow.
        test::BoxAnswerer answer(QMessageBox::No);
        const auto& boxes = answer.said;
        c.button->click();
        const std::string name = FromQt(c.button->text());
        EXPECT_TRUE(WaitFor([&] { return c.seen(); }, 1000)) << name;
        if (*c.box) {
            EXPECT_TRUE(WaitFor([&] { return !boxes.empty(); }, 1000)) << name;
            EXPECT_TRUE(!boxes.empty() && boxes[0].starts_with(c.box)) << name << ": " << (boxes.empty() ? "" : boxes[0]);
        } else {
            // Gives an unexpected box time to appear. The boxes[0] in the message below is
            // evaluated only when the check fails, that is, when there is one.
            QTest::qWait(50);
            EXPECT_TRUE(boxes.empty()) << name << ": " << boxes[0];
        }
    }

    // The serial set-up screen takes the window's place until it is left.
    w().Cmdserialport->click();
    EXPECT_TRUE(w().isHidden());
    QPushButton* cancel = nullptr;
    // The set-up screen is reached through the application's top-level widgets, as the visible one
    // that holds a CmdCancel button.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->findChild<QPushButton*>("CmdCancel")) cancel = top->findChild<QPushButton*>("CmdCancel");
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_TRUE(WaitFor([&] { return w().isVisible(); }));
}

TEST_F(MainWindowTcp, ClosingWithALinkUpAsksThenReleasesIt) {
    QTcpSocket* peer = openLink();
    ASSERT_NE(peer, nullptr);
    Send(peer, test::UFrame("N0CALL", "PEER", 0x3F, true));
    ASSERT_TRUE(WaitFor([&] { return w().TxtStatus->text() == "Connected to PEER"; }));
    test::BoxAnswerer answer(QMessageBox::Yes);
    w().close();
    ASSERT_TRUE(WaitFor([&] { return !answer.said.empty(); }));
    EXPECT_EQ(answer.said, std::vector<std::string>{"1 connections are up. Disconnect and exit?"});
    // Yes does not close the window at once: the DISC has gone out, but its answer is sent only
    // further down.
    EXPECT_TRUE(w().isVisible()) << "waits for the far station";
    auto frames = Heard(peer, 2);   // UA, DISC
    ASSERT_GE(frames.size(), 2u);
    // Frame 0 is the UA that accepted PEER, so the DISC is frame 1. 0x53 is the DISC code 0x43
    // with the poll bit 0x10.
    EXPECT_EQ(frames[1][14], 0x53);
    Send(peer, test::UFrame("N0CALL", "PEER", 0x73, false));
    EXPECT_TRUE(WaitFor([&] { return !w().isVisible(); }, 3500));
}

TEST_F(MainWindowTcp, RefusedConnectionIsReported) {
    // Nothing listens in this test, so the connection is refused. The refusal arrives through the
    // event loop, hence the wait for the caption to fall back to off.
    QTest::mouseClick(w().CmdConnectTCP, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return w().CmdConnectTCP->text() == "TCP OFF"; }));
    EXPECT_NE(converse().find("*** TCP connection failed: "), std::string::npos);
    EXPECT_EQ(w().TxtStatus->text(), "Ready");
}

TEST_F(MainWindowTcp, ChannelButtonsFollowTheirLinks) {
    QTcpSocket* peer = openLink();
    ASSERT_NE(peer, nullptr);
    auto button = [&](int k) { return w().cmdChannel[static_cast<std::size_t>(k - 1)]; };
    // Channels count from 1 and their button ids follow one another, so channel 3 is ChannelPane1
    // + 2. The button array above starts at 0, which makes channel 3 its entry 2.
    auto colour = [&](int k) { return gui->controls().button(static_cast<ButtonId>(static_cast<int>(ButtonId::ChannelPane1) + k - 1)).backColor(); };
    // Green marks a channel with a link, even while it is the one shown. Yellow is the shown
    // channel without a link, and red, as on channel 3 below, is neither shown nor linked.
    const OleColor green = Rgb(0, 255, 0), yellow = Rgb(255, 255, 0), red = Rgb(255, 0, 0);
    EXPECT_EQ(colour(1), yellow) << "channel 1 is shown at start";
    Send(peer, test::UFrame("N0CALL", "PEER", 0x3F, true));
    ASSERT_TRUE(WaitFor([&] { return button(1)->text() == "PEER"; }));
    EXPECT_EQ(colour(1), green);

    // A typed command acts on the channel shown, so channel 2 has to be brought up first for the
    // call to FAR to go out there.
    QTest::mouseClick(button(2), Qt::LeftButton);
    EXPECT_EQ(colour(2), yellow);
    QTest::keyClicks(w().TxtConverse, "C FAR");
    QTest::keyClick(w().TxtConverse, Qt::Key_Return);
    auto frames = Heard(peer, 2);   // UA to PEER, SABM to FAR
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[1][14], 0x3F);
    Send(peer, test::UFrame("N0CALL", "FAR", 0x73, false));
    ASSERT_TRUE(WaitFor([&] { return button(2)->text() == "FAR"; }));
    EXPECT_EQ(colour(2), green);
    EXPECT_EQ(colour(3), red);

    QTest::mouseClick(w().cmdDisconnect, Qt::LeftButton);
    frames = Heard(peer, 3);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[2][14], 0x53) << "Manual Disconnect ends the shown channel's link";
    Send(peer, test::UFrame("N0CALL", "FAR", 0x73, false));
    ASSERT_TRUE(WaitFor([&] { return button(2)->text() == "Channel 2"; }));
    // Back to yellow and not red, because channel 2 is still the one shown after its link has
    // ended.
    EXPECT_EQ(colour(2), yellow);
    EXPECT_EQ(button(1)->text(), "PEER") << "channel 1 is still up";
}

TEST_F(MainWindowTcp, SwitchingPanesKeepsTextColoursAndTheTypedLine) {
    QTcpSocket* peer = openLink();
    ASSERT_NE(peer, nullptr);
    Send(peer, test::UFrame("N0CALL", "PEER", 0x3F, true));
    Send(peer, test::IFrame("N0CALL", "PEER", 0, 0, "hello there\r"));
    ASSERT_TRUE(WaitFor([&] { return converse().find("hello there") != std::string::npos; }));
    QTest::keyClicks(w().TxtConverse, "half a li");
    auto formatAt = [&](const std::string& text) {
        QTextCursor c(w().TxtConverse->document());
        // A cursor's charFormat() is that of the character before it, hence the + 1: for text
        // found at 10, position 11 gives the format of character 10, the first of the match.
        c.setPosition(static_cast<int>(FromQt(w().TxtConverse->toPlainText()).find(text)) + 1);
        return std::pair(c.charFormat().foreground().color().rgb(), c.charFormat().fontWeight());
    };
    const auto received = formatAt("hello there"), typed = formatAt("half a li");
    QTest::mouseClick(w().cmdChannel[1], Qt::LeftButton);
    // Channel 2 has nothing but its prompt, so none of channel 1's text or the half-typed line has
    // come across with the switch.
    EXPECT_EQ(converse(), "cmd:");
    QTest::mouseClick(w().cmdMonitor, Qt::LeftButton);
    QTest::mouseClick(w().cmdChannel[0], Qt::LeftButton);
    EXPECT_EQ(formatAt("hello there"), received);
    EXPECT_EQ(formatAt("half a li"), typed);
    // Finishes the line begun before the switches. The peer must get it in one piece, which shows
    // that the typed part came back as input and not just as text on the screen.
    QTest::keyClicks(w().TxtConverse, "ne");
    QTest::keyClick(w().TxtConverse, Qt::Key_Return);
    auto frames = Heard(peer, 2);   // UA, maybe an RR (T2), then the I frame
    if (frames.back()[14] & 1) frames = Heard(peer, 3);
    ASSERT_EQ(frames.back()[14] & 1, 0);
    EXPECT_EQ(std::string(frames.back().begin() + 16, frames.back().end()), "half a line\r");
}

TEST(MainWindowSize, FitsA1024By768ScreenWithDateAndStatusWhole) {
    MainWindow w;
    w.txtDate->setText(QStringLiteral("Wednesday, September 30, 2026"));
    w.TxtStatus->setText(QStringLiteral("TNC link lost - reconnecting"));
    // The layout will not shrink the window below this size, so a larger hint could not fit the
    // screen whatever resize() asks for.
    const QSize min = w.minimumSizeHint();
    EXPECT_LE(min.width(), 1024);
    EXPECT_LE(min.height(), 768);
    w.resize(1024, 768);
    w.show();
    // Lets the layout settle after show(), as the widths measured below are those of the laid-out
    // fields.
    QTest::qWait(50);
    for (QLineEdit* field : {w.txtDate, w.TxtStatus}) {
        // The width of the text as drawn in the field's own font, plus 8 pixels to spare, so a
        // longer date or status text raises the demand by itself.
        const int needed = field->fontMetrics().horizontalAdvance(field->text()) + 8;
        EXPECT_GE(field->contentsRect().width(), needed) << FromQt(field->text());
    }
    // The right edge of each widget is mapped into the window's coordinates, since its own x
    // counts from its parent and not from the window.
    for (QWidget* edge : {static_cast<QWidget*>(w.txtshowmodem), static_cast<QWidget*>(w.Cmdsetkiss)})
        EXPECT_LE(edge->mapTo(&w, QPoint(edge->width(), 0)).x(), 1024) << "the right column is on the screen";
}

}  // namespace
}  // namespace harbor

int main(int argc, char** argv) {
    // Must be set before the QApplication is made, which picks its platform then. It replaces any
    // value from outside, so these tests never need a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
