// The macros in the window: written in the Macros dialog from the converse
// pane's menu, kept in the store, and F1 types them to the connected station.
#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include "app/gui_terminal.h"
#include "app/macro_dialog.h"
#include "app/qt_text.h"
#include "gui_test_support.h"
#include "setup/settings_files.h"
#include "support/frames.h"
#include "support/test_station.h"
#include "support/text_checks.h"

namespace harbor {
namespace {

using test::Has;
using test::WaitFor;

TEST(MacroWindow, TheDialogKeepsF1AndF1TypesItToTheStation) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    Options options;
    options.home = test::FreshFolder("macro-window");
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
    const Bytes sabm = test::Kiss(test::UFrame("N0CALL", "PEER", 0x3F, true));
    peer->write(reinterpret_cast<const char*>(sabm.data()), static_cast<qint64>(sabm.size()));
    auto shown = [&] { return FromQt(w.TxtConverse->toPlainText()); };
    ASSERT_TRUE(WaitFor([&] { return Has(shown(), "*** Connected to PEER"); }));

    QAction* edit = nullptr;
    for (QAction* a : w.TxtConverse->actions())
        if (a->text() == QStringLiteral("Macros…")) edit = a;
    ASSERT_NE(edit, nullptr) << "the converse pane's menu offers the macros";
    edit->trigger();
    // Looked up by object name and then cast; a missing dialog or one of another type gives null,
    // which the assert catches.
    auto* dialog = dynamic_cast<MacroDialog*>(w.findChild<QDialog*>(QStringLiteral("MacroDialog")));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
    dialog->keys()->setCurrentRow(0);
    dialog->text()->setPlainText(QStringLiteral("Hello {CALL}\nde {MYCALL}"));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
    ASSERT_TRUE(WaitFor([&] {
        // The newline is stored as a backslash and an n, and the names in braces stay unexpanded
        // until the key is pressed.
        return gui.station().io.store.get(kStoreApp, "Macros", "F1", "") == "Hello {CALL}\\nde {MYCALL}";
    })) << "kept in the store as one line";

    w.activateWindow();
    w.TxtConverse->setFocus();
    w.TxtConverse->insertPlainText(QStringLiteral("half"));
    // Throws away what the terminal sent while connecting, so that only frames from F1 onwards are
    // collected.
    peer->readAll();
    QTest::keyClick(w.TxtConverse, Qt::Key_F1);
    Bytes written;
    auto sent = [&] {
        const QByteArray more = peer->readAll();
        written.insert(written.end(), more.begin(), more.end());
        std::string text;
        for (const Bytes& f : test::Unkiss(written))
            if (f.size() > 16 && (f[14] & 1) == 0) text.append(f.begin() + 16, f.end());
        return text;
    };
    // {CALL} has become PEER, and the macro's line break goes out as a carriage return.
    EXPECT_TRUE(WaitFor([&] { return Has(sent(), "Hello PEER\r"); })) << sent();
    EXPECT_TRUE(Has(shown(), "Hello PEER\n")) << shown();
    EXPECT_TRUE(shown().ends_with("half")) << "what was half typed stays: " << shown();

    // Nothing was saved for Shift+F2, so the key must say so in the pane.
    QTest::keyClick(w.TxtConverse, Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_TRUE(WaitFor([&] { return Has(shown(), "*** Macro Shift+F2 is empty"); })) << shown();
}

}  // namespace
}  // namespace harbor
