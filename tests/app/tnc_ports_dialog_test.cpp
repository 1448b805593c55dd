// The TNC dialog's list of ports in the window: a port added, applied with
// the dialog still open, opened and closed from its row while the station
// runs on, a bad row named, a port removed; the list kept in the store.
#include <QComboBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include "app/gui_terminal.h"
#include "app/qt_text.h"
#include "gui_test_support.h"
#include "setup/settings_files.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::WaitFor;

// A cell without an item reads as "(none)", so a failed check prints that instead of following a
// null pointer.
std::string Text(TncSettingsDialog* d, int row, int column) {
    const QTableWidgetItem* item = d->ports->item(row, column);
    return item ? FromQt(item->text()) : std::string("(none)");
}

// Sets the item's text directly, with no editor opened. The cell must already hold an item, as
// there is no null check here as there is in Text().
void Type(TncSettingsDialog* d, int row, int column, const QString& text) { d->ports->item(row, column)->setText(text); }

// Port 2 is followed through three places that change at different times: the dialog's row, the
// station's ports and the store. A row alone changes nothing in the station; Apply or accept()
// carries it over.
TEST(TncPortsDialog, APortIsAddedOpenedClosedAndRemovedFromTheList) {
    {
        QtSettingsStore store;
        for (const char* key : {"Kind", "Host", "Port", "Device", "Rate", "RadioPort", "Name"}) {
            store.save(kStoreApp, "Port1", key, "");
            store.save(kStoreApp, "Port2", key, "");
        }
    }
    QTcpServer modem;
    // Port 0 lets the system pick a free port; the number it picked is typed into row 2 further
    // down.
    ASSERT_TRUE(modem.listen(QHostAddress::LocalHost, 0));
    Options options;
    options.home = test::FreshFolder("tnc-ports-dialog");
    GuiTerminal gui(options);
    gui.show();
    gui.startScreen().findChild<QPushButton*>("CmdEnter")->click();
    gui.window().TxtCallsign->setText("n0call");
    gui.window().cmdTncSettings->click();
    TncSettingsDialog* d = gui.tncSettings();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(WaitFor([&] { return d->isVisible(); }));
    ASSERT_EQ(d->ports->rowCount(), 1);
    EXPECT_EQ(Text(d, 0, TncSettingsDialog::NumberColumn), "1");
    EXPECT_EQ(Text(d, 0, TncSettingsDialog::AddressColumn), "127.0.0.1");
    EXPECT_EQ(Text(d, 0, TncSettingsDialog::PortOrRateColumn), "8100");
    EXPECT_TRUE(WaitFor([&] { return Text(d, 0, TncSettingsDialog::StateColumn) == "closed"; }));
    EXPECT_FALSE(d->removePort->isEnabled()) << "port 1 stays";
    // Port 1's row follows the sound-modem fields as they are typed.
    d->kissPort->setText("8102");
    EXPECT_EQ(Text(d, 0, TncSettingsDialog::PortOrRateColumn), "8102");
    // Put back, so that the applies below keep port 1 at its default.
    d->kissPort->setText("8100");

    d->addPort->click();
    ASSERT_EQ(d->ports->rowCount(), 2);
    EXPECT_EQ(Text(d, 1, TncSettingsDialog::NumberColumn), "2");
    EXPECT_FALSE(d->openClosePort->isEnabled()) << "not the station's port until applied";
    Type(d, 1, TncSettingsDialog::NameColumn, QStringLiteral("HF"));
    // A TCP port of 0 is refused, which gives Apply a bad row to name. The station must then have
    // no port 2 at all, not a half-made one.
    Type(d, 1, TncSettingsDialog::PortOrRateColumn, QStringLiteral("0"));
    d->apply->click();
    ASSERT_TRUE(WaitFor([&] { return d->problems->isVisible(); }));
    EXPECT_TRUE(d->problems->text().startsWith("The address of port 2")) << FromQt(d->problems->text());
    EXPECT_FALSE(gui.station().ports.find(2));

    // A serial kind shows the device and rate, and back again the address.
    auto* kind = qobject_cast<QComboBox*>(d->ports->cellWidget(1, TncSettingsDialog::KindColumn));
    ASSERT_NE(kind, nullptr);
    // Index 2 is a serial kind and index 0 the TCP one. The 0 typed earlier has to come back after
    // the 9600, so changing the kind must not lose what was typed for the other.
    kind->setCurrentIndex(2);
    EXPECT_EQ(Text(d, 1, TncSettingsDialog::PortOrRateColumn), "9600");
    kind->setCurrentIndex(0);
    EXPECT_EQ(Text(d, 1, TncSettingsDialog::PortOrRateColumn), "0");
    Type(d, 1, TncSettingsDialog::PortOrRateColumn, QString::number(modem.serverPort()));
    d->apply->click();
    ASSERT_TRUE(WaitFor([&] { return gui.station().ports.find(2) != nullptr; }));
    EXPECT_TRUE(d->isVisible()) << "Apply keeps the dialog";
    EXPECT_TRUE(d->problems->isHidden());
    EXPECT_EQ(QtSettingsStore().get(kStoreApp, "Port2", "Name", ""), "HF");

    d->ports->selectRow(1);
    ASSERT_TRUE(WaitFor([&] { return d->openClosePort->isEnabled(); }));
    EXPECT_EQ(d->openClosePort->text(), "Open");
    d->openClosePort->click();
    // The test accepts on this same thread, so the listener is given 10 ms a try to notice the
    // connection. It is never taken off the queue, so the condition stays true once met.
    ASSERT_TRUE(WaitFor([&] { return modem.hasPendingConnections() || modem.waitForNewConnection(10); }));
    ASSERT_TRUE(WaitFor([&] { return Text(d, 1, TncSettingsDialog::StateColumn) == "open"; }))
        << Text(d, 1, TncSettingsDialog::StateColumn);
    EXPECT_EQ(d->openClosePort->text(), "Close");
    EXPECT_EQ(Text(d, 0, TncSettingsDialog::StateColumn), "closed");
    d->openClosePort->click();
    ASSERT_TRUE(WaitFor([&] { return Text(d, 1, TncSettingsDialog::StateColumn) == "closed"; }));
    EXPECT_EQ(d->openClosePort->text(), "Open");

    d->ports->selectRow(1);
    // The row goes at once, but the station and the store give up port 2 only with accept().
    d->removePort->click();
    EXPECT_EQ(d->ports->rowCount(), 1);
    d->accept();
    ASSERT_TRUE(WaitFor([&] { return !d->isVisible(); }));
    EXPECT_FALSE(gui.station().ports.find(2));
    EXPECT_EQ(QtSettingsStore().get(kStoreApp, "Port2", "Kind", ""), "");
    // Blanked at the start, so this value was written by the dialog.
    EXPECT_EQ(QtSettingsStore().get(kStoreApp, "Port1", "Kind", ""), "KissTcp");
}

}  // namespace
}  // namespace harbor
