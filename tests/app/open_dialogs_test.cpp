// Boxes and dialogs held open on the window while a far station polls over
// a local KISS server: the link answers as if none were open, and an answer
// given late meets the terminal as it is then.
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "app/gui_terminal.h"
#include "app/qt_text.h"
#include "gui_test_support.h"
#include "support/frames.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::WaitFor;

// The dialog of this kind that is open, or null.
template <class D> D* OpenDialog() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<D*>(top); d && d->isVisible()) return d;
    return nullptr;
}

class OpenDialogs : public testing::Test {
protected:
    void SetUp() override {
        Options options;
        options.home = test::FreshFolder("dialogs");
        gui = std::make_unique<GuiTerminal>(options);
        gui->show();
        gui->startScreen().findChild<QPushButton*>("CmdEnter")->click();
        w().TxtCallsign->setText("n0call");
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 8100));
        QTest::mouseClick(w().CmdConnectTCP, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return server.hasPendingConnections(); }));
        peer = server.nextPendingConnection();
        ASSERT_TRUE(WaitFor([&] { return w().TxtStatus->text() == "TCP connected"; }));
        send(test::UFrame("N0CALL", "PEER", 0x3F, true));  // SABM
        ASSERT_TRUE(WaitFor([&] { return w().TxtStatus->text() == "Connected to PEER"; }));
    }
    MainWindow& w() { return gui->window(); }
    std::string converse() { return FromQt(w().TxtConverse->toPlainText()); }
    void send(const Bytes& ax25) {
        Bytes kiss = test::Kiss(ax25);
        peer->write(reinterpret_cast<const char*>(kiss.data()), static_cast<qint64>(kiss.size()));
    }
    // Frames the terminal has sent so far.
    std::vector<Bytes> heard() {
        QByteArray got = peer->readAll();
        stream.insert(stream.end(), got.begin(), got.end());
        return test::Unkiss(stream);
    }
    // The far station sends I frame `ns` with P=1; true when the terminal's
    // RR response with F=1 acknowledging it comes within a second.
    bool pollAnswered(int ns) {
        const std::size_t before = heard().size();
        send(test::IFrame("N0CALL", "PEER", ns, 0, "poll " + std::to_string(ns) + "\r", true));
        const auto rrFinal = static_cast<std::uint8_t>(0x01 | 0x10 | (((ns + 1) & 7) << 5));
        return WaitFor(
            [&] {
                const auto frames = heard();
                for (std::size_t i = before; i < frames.size(); ++i) {
                    const Bytes& f = frames[i];
                    // A response: C bit clear in the destination, set in the source.
                    if (f.size() == 15 && f[14] == rrFinal && !(f[6] & 0x80) && (f[13] & 0x80)) return true;
                }
                return false;
            },
            1000);
    }

    QTcpServer server;
    QTcpSocket* peer = nullptr;
    Bytes stream;
    std::unique_ptr<GuiTerminal> gui;
};

TEST_F(OpenDialogs, TheLinkAnswersAPollWhileEachIsOpen) {
    struct Case {
        const char* name;
        std::function<void()> openIt;
        std::function<QDialog*()> find;
    };
    const std::vector<Case> cases = {
        {"message box", [&] { w().Command2->click(); }, [] { return OpenDialog<QMessageBox>(); }},
        {"question", [&] { w().Command8->click(); }, [] { return OpenDialog<QMessageBox>(); }},
        {"file chooser", [&] { w().CmdSendYapp->click(); }, [] { return OpenDialog<QFileDialog>(); }},
        {"colour chooser",
         [&] {
             w().CmdReturntoDirectory->click();
             gui->fileSetup()->findChild<QPushButton*>("cmdbackcolor")->click();
         },
         [] { return OpenDialog<QColorDialog>(); }},
    };
    int ns = 0;
    for (const auto& c : cases) {
        c.openIt();
        QDialog* dialog = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (dialog = c.find()) != nullptr; })) << c.name;
        EXPECT_TRUE(pollAnswered(ns)) << c.name;
        EXPECT_TRUE(WaitFor([&] { return converse().find("poll " + std::to_string(ns)) != std::string::npos; }))
            << c.name;
        EXPECT_EQ(c.find(), dialog) << c.name << ": still open";
        dialog->reject();
        ns = (ns + 1) % 8;
    }
    EXPECT_EQ(w().TxtStatus->text().toStdString(), "Connected to PEER");
}

// "Disconnect and exit?" answered Yes after the far station has ended the
// link: there is nothing left to release, and the window closes all the same.
TEST_F(OpenDialogs, YesToExitAfterTheLinksWentStillExits) {
    w().close();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = OpenDialog<QMessageBox>()) != nullptr; }));
    EXPECT_EQ(FromQt(box->text()), "1 connections are up. Disconnect and exit?");
    send(test::UFrame("N0CALL", "PEER", 0x53, true));  // DISC
    ASSERT_TRUE(WaitFor([&] { return w().TxtStatus->text() != "Connected to PEER"; }));
    const std::size_t before = heard().size();
    box->button(QMessageBox::Yes)->click();
    EXPECT_TRUE(WaitFor([&] { return !w().isVisible(); }, 3500));
    for (std::size_t i = before; i < heard().size(); ++i)
        EXPECT_NE(heard()[i][14] & 0xEF, 0x43) << "no DISC for a link already gone";
}

// A question's answer goes to the terminal, never to one that is gone.
TEST_F(OpenDialogs, ABoxOutlivesNothing) {
    w().Command8->click();
    QPointer<QMessageBox> box;
    ASSERT_TRUE(WaitFor([&] { return (box = OpenDialog<QMessageBox>()) != nullptr; }));
    gui.reset();
    EXPECT_TRUE(box.isNull());
    QTest::qWait(50);
}

}  // namespace
}  // namespace harbor
