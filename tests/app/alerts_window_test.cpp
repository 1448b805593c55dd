// The window's alerts: a caller seen as a desktop notification on a private
// session bus (a stand-in for the notification daemon), and the switches set
// in the dialog.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include "app/gui_terminal.h"
#include "app/qt_text.h"
#include "gui_test_support.h"
#include "support/frames.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::WaitFor;

// org.freedesktop.Notifications as a daemon answers it: every Notify kept.
class FakeNotifications : public QDBusVirtualObject {
public:
    // One entry per Notify call, in order of arrival. The size also supplies the reply ids, so
    // entries must stay in the list once added.
    std::vector<QList<QVariant>> calls;
    QString introspect(const QString&) const override { return {}; }
    // Returning true tells Qt the message has been dealt with here, reply included. False leaves
    // Qt to answer the caller with an error, and nothing is added to calls.
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        if (m.interface() != "org.freedesktop.Notifications" || m.member() != "Notify") return false;
        calls.push_back(m.arguments());
        // The size is taken after the push, so the first id is 1 and none is 0, which the
        // notification interface does not allow as an id. The cast to uint gives the reply the
        // D-Bus type a Notify caller expects.
        bus.send(m.createReply(QVariant::fromValue(static_cast<uint>(calls.size()))));
        return true;
    }
};

void Write(QTcpSocket* peer, const Bytes& ax25) {
    const Bytes kiss = test::Kiss(ax25);
    // The length goes along because a KISS frame can hold zero bytes. The socket only queues the
    // data here; it leaves when the event loop next runs, as it does inside WaitFor.
    peer->write(reinterpret_cast<const char*>(kiss.data()), static_cast<qint64>(kiss.size()));
}

// A terminal taken as far as a working TNC link, with the test holding the other end as peer. The
// checks in the constructor are EXPECT because ASSERT returns from the function, which a
// constructor cannot do.
struct Window {
    explicit Window(const char* name) {
        // A store of its own: the switches start at their defaults.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(test::FreshFolder(std::string(name) + "-config")));
        // Port 0 lets the system pick a free port. The server must listen before options.kiss is
        // built, as serverPort() has no number to give until then.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        options.home = test::FreshFolder(name);
        options.kiss = "127.0.0.1:" + std::to_string(server.serverPort());
        gui = std::make_unique<GuiTerminal>(options);
        gui->show();
        gui->startScreen().findChild<QPushButton*>("CmdEnter")->click();
        MainWindow& w = gui->window();
        w.TxtCallsign->setText("n0call");
        QTest::mouseClick(w.CmdConnectTCP, Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return server.hasPendingConnections(); }));
        // The server owns this socket, so nobody deletes it and the pointer is good for as long as
        // the server lives.
        peer = server.nextPendingConnection();
        EXPECT_TRUE(WaitFor([&] { return w.TxtStatus->text() == "TCP connected"; }));
    }
    QTcpServer server;
    Options options;
    // Declared after server, so destroyed before it: the terminal goes down while the far end of
    // its link still exists.
    std::unique_ptr<GuiTerminal> gui;
    QTcpSocket* peer = nullptr;
};

TEST(WindowAlerts, ACallerIsADesktopNotificationAndTheDialogSwitchesItOff) {
    if (qEnvironmentVariableIsEmpty("HARBOR_TEST_BUS")) GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection daemon = QDBusConnection::connectToBus(qEnvironmentVariable("HARBOR_TEST_BUS"), "fake-daemon");
    ASSERT_TRUE(daemon.isConnected());
    // Declared before the window so that it outlives it; Qt keeps only a pointer to the registered
    // object.
    FakeNotifications fake;
    ASSERT_TRUE(daemon.registerVirtualObject("/org/freedesktop/Notifications", &fake));
    // The name is claimed last, since from this moment callers can find the service and the object
    // has to be in place to answer them.
    ASSERT_TRUE(daemon.registerService("org.freedesktop.Notifications"));

    Window win("alerts-notify");
    Write(win.peer, test::UFrame("N0CALL", "PEER", 0x3F, true));
    ASSERT_TRUE(WaitFor([&] { return fake.calls.size() == 1; }));
    const auto& args = fake.calls[0];
    // An ASSERT, because the reads below index into the list. Notify carries the program's name at
    // 0, the summary at 3 and the body at 4.
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[0].toString(), "HARBOR Terminal");
    EXPECT_EQ(args[3].toString(), "Incoming connect");
    EXPECT_EQ(args[4].toString(), "PEER connected on channel 1");

    // Notifications off in the dialog: the next alert sends none, and the store keeps it.
    win.gui->alerts().showDialog();
    AlertsDialog* dialog = win.gui->alerts().dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->kinds[static_cast<std::size_t>(AlertKind::Notify)]->isChecked());
    dialog->kinds[static_cast<std::size_t>(AlertKind::Notify)]->setChecked(false);
    dialog->accept();
    // The next caller must not arrive before the station has the new setting, or it would be
    // judged by the old one.
    ASSERT_TRUE(WaitFor([&] { return !win.gui->station().alerts.settings.on(AlertKind::Notify); }));
    Write(win.peer, test::UFrame("N0CALL", "W2FAR", 0x3F, true));
    ASSERT_TRUE(WaitFor([&] { return win.peer->bytesAvailable() > 0; }));  // its DM
    // A notification that should not come cannot be waited for, so a fixed time is given in which
    // a stray one would show up.
    QTest::qWait(300);
    EXPECT_EQ(fake.calls.size(), 1u);
    // Read back through the store, not from the settings in memory, so this fails if accepting the
    // dialog changes only the running station.
    EXPECT_FALSE(LoadAlertSettings(win.gui->station().io.store).on(AlertKind::Notify));
}

// The urgency hint: asked for while the operator is in another window, not
// while this one is active, and not once switched off.
TEST(WindowAlerts, ACallerAsksForAttentionOnlyWhileTheWindowIsNotActiveAndSwitchedOn) {
    Window win("alerts-attention");
    int asked = 0;
    // A counter takes the place of the real request, which gives the test nothing to read back.
    win.gui->alerts().desktop().askAttention = [&](QWidget&) { ++asked; };
    QWidget elsewhere;
    elsewhere.show();
    auto activate = [](QWidget& w) {
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w);
    };
    // Callers are expected on channel 1 each time, so the one before must have left first.
    // Otherwise Connected() would still be true for the old link and this would return at once.
    auto connects = [&](const char* call) {
        Write(win.peer, test::UFrame("N0CALL", call, 0x3F, true));
        return WaitFor([&] { return win.gui->station().channels[1].link.Connected(); });
    };
    auto leaves = [&](const char* call) {
        Write(win.peer, test::UFrame("N0CALL", call, 0x53, true));
        return WaitFor([&] { return !win.gui->station().channels[1].link.InUse(); });
    };

    ASSERT_TRUE(activate(elsewhere));
    ASSERT_TRUE(connects("PEER"));
    EXPECT_TRUE(WaitFor([&] { return asked == 1; }));
    ASSERT_TRUE(leaves("PEER"));

    ASSERT_TRUE(activate(win.gui->window()));
    ASSERT_TRUE(connects("W2FAR"));
    QTest::qWait(100);
    EXPECT_EQ(asked, 1) << "the operator is looking";
    ASSERT_TRUE(leaves("W2FAR"));

    win.gui->alerts().showDialog();
    AlertsDialog* dialog = win.gui->alerts().dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->kinds[static_cast<std::size_t>(AlertKind::Attention)]->setChecked(false);
    dialog->accept();
    ASSERT_TRUE(WaitFor([&] { return !win.gui->station().alerts.settings.on(AlertKind::Attention); }));
    // With the other window active again, the switch is the one thing left that can hold the
    // request back.
    ASSERT_TRUE(activate(elsewhere));
    ASSERT_TRUE(connects("W3XYZ"));
    QTest::qWait(100);
    EXPECT_EQ(asked, 1) << "switched off";
}

TEST(WindowAlerts, NoNotificationDaemonIsNoProblem) {
    Window win("alerts-no-daemon");
    Write(win.peer, test::UFrame("N0CALL", "PEER", 0x3F, true));
    ASSERT_TRUE(WaitFor([&] { return win.gui->window().TxtStatus->text().contains("PEER"); }));
    // Keeps the event loop turning so that a failed Notify comes back while the window is still up
    // to handle it.
    QTest::qWait(200);
}

}  // namespace
}  // namespace harbor

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A session bus of the test's own, before anything in the program asks for one.
    QProcess daemon;
    // Listing the tests runs none of them, so no bus is started for it.
    const bool listing = argc > 1 && std::string(argv[1]).starts_with("--gtest_list");
    if (!listing) {
        // With --nofork the daemon stays this process's own child, so terminate() below reaches
        // it. The printed address doubles as the sign that it is ready.
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        if (daemon.waitForStarted(3000) && daemon.waitForReadyRead(5000)) {
            const QByteArray address = daemon.readLine().trimmed();
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
            qputenv("HARBOR_TEST_BUS", address);
        } else {
            // A dead address keeps the program off the desktop's real session bus. HARBOR_TEST_BUS
            // is not set on this path, so the test that needs the fake daemon skips itself.
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/harbor-test-bus");
        }
    }
    int rc = 0;
    {
        // The inner scope destroys the application before the daemon is stopped, so Qt never loses
        // its bus while still running.
        QApplication app(argc, argv);
        testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    if (daemon.state() != QProcess::NotRunning) {
        daemon.terminate();
        daemon.waitForFinished(3000);
    }
    return rc;
}
