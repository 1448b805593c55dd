// The TNC settings dialog: opened from the main window without holding the
// station, filled from it; a bad field keeps it open with the reason, a good
// form applies and closes it.
#include <QApplication>
#include <QPushButton>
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

// The store is shared by the tests of this program: each value the test
// changes starts at its default and goes back to it.
struct StoreDefaults {
    StoreDefaults() { reset(); }
    ~StoreDefaults() { reset(); }
    void reset() {
        QtSettingsStore store;
        store.save(kStoreApp, "Tnc", "Protocol", "KISS");
        store.save(kStoreApp, "Link", "MaxFrame", "1");
        store.save(kStoreApp, "Link", "Version", "2.0");
        store.save(kStoreApp, "Link", "PacLen", "");
        store.save(kStoreApp, "Link", "AnswerOnFreeChannels", "No");
        store.save(kStoreApp, "Beacon", "Destination", "CQ");
        store.save(kStoreApp, "Beacon", "Text", "");
        store.save(kStoreApp, "Text", "Send", "Latin-1");
        store.save(kStoreApp, "Text", "Fallback", "Latin-1");
    }
};

// The terminal past its start screen, with the TNC dialog shown; null if it is not.
TncSettingsDialog* OpenTncDialog(GuiTerminal& gui) {
    gui.show();
    gui.startScreen().findChild<QPushButton*>("CmdEnter")->click();
    gui.window().cmdTncSettings->click();
    TncSettingsDialog* d = gui.tncSettings();
    return d && WaitFor([&] { return d->isVisible(); }) ? d : nullptr;
}

TEST(TncSettingsDialog, ABadFieldIsNamedAGoodFormAppliesAndCloses) {
    StoreDefaults defaults;
    Options options;
    options.home = test::FreshFolder("tnc-dialog");
    GuiTerminal gui(options);
    TncSettingsDialog* d = OpenTncDialog(gui);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->isModal());
    EXPECT_EQ(d->protocol->currentText(), "KISS over TCP");
    EXPECT_EQ(d->kissPort->text(), "8100");
    EXPECT_EQ(d->agwPort->text(), "8000");
    EXPECT_EQ(d->maxFrame->value(), 1);
    EXPECT_EQ(d->pacLen->text(), "each channel's own");
    EXPECT_FALSE(d->answerOnFreeChannels->isChecked());

    d->maxFrame->setValue(4);
    d->beaconDestination->setText("BAD-99");
    d->accept();
    ASSERT_TRUE(WaitFor([&] { return d->problems->isVisible(); }));
    EXPECT_TRUE(d->problems->text().contains("BAD-99"));
    EXPECT_TRUE(d->isVisible()) << "kept open to mend it";
    // Cancelled and opened again: nothing was applied.
    d->reject();
    gui.window().cmdTncSettings->click();
    ASSERT_TRUE(WaitFor([&] { return d->isVisible(); }));
    EXPECT_EQ(d->maxFrame->value(), 1);
    EXPECT_TRUE(d->problems->isHidden());

    d->maxFrame->setValue(4);
    d->answerOnFreeChannels->setChecked(true);
    d->beaconDestination->setText("ID");
    d->protocol->setCurrentIndex(1);
    d->accept();
    ASSERT_TRUE(WaitFor([&] { return !d->isVisible(); }));

    // Opened again, it shows what applies now.
    gui.window().cmdTncSettings->click();
    ASSERT_TRUE(WaitFor([&] { return d->isVisible(); }));
    EXPECT_EQ(d->protocol->currentText(), "AGW");
    EXPECT_EQ(d->beaconDestination->text(), "ID");
    EXPECT_EQ(d->maxFrame->value(), 4);
    EXPECT_TRUE(d->answerOnFreeChannels->isChecked());
    EXPECT_TRUE(gui.station().linkSettings.answerOnFreeChannels);
    EXPECT_EQ(QtSettingsStore().get(kStoreApp, "Link", "AnswerOnFreeChannels", ""), "Yes");
    d->reject();
}

// The Text group and a beacon text beyond ASCII: applied to the station, kept
// in the store, and shown as they were by the next start.
TEST(TncSettingsDialog, TheTextChoicesAndABeaconTextRoundTripThroughTheStore) {
    StoreDefaults defaults;
    Options options;
    options.home = test::FreshFolder("tnc-dialog-text");
    {
        GuiTerminal gui(options);
        TncSettingsDialog* d = OpenTncDialog(gui);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->sendCharset->currentText(), "Latin-1");
        EXPECT_EQ(d->fallback->currentText(), "Latin-1");
        QStringList fallbacks;
        for (int k = 0; k < d->fallback->count(); ++k) fallbacks << d->fallback->itemText(k);
        EXPECT_EQ(fallbacks, QStringList({"Latin-1", "CP1252", "CP437"}));
        d->sendCharset->setCurrentText(QStringLiteral("UTF-8"));
        d->fallback->setCurrentText(QStringLiteral("CP437"));
        d->beaconText->setPlainText(QStringLiteral(u"café ☺ de N0CALL"));
        d->accept();
        ASSERT_TRUE(WaitFor([&] { return !d->isVisible(); })) << FromQt(d->problems->text());
        EXPECT_EQ(gui.station().text.send, SendCharset::Utf8);
        EXPECT_EQ(gui.station().text.fallback, CodePage::Cp437);
    }
    QtSettingsStore store;
    EXPECT_EQ(store.get(kStoreApp, "Text", "Send", ""), "UTF-8");
    EXPECT_EQ(store.get(kStoreApp, "Text", "Fallback", ""), "CP437");
    EXPECT_NE(store.get(kStoreApp, "Beacon", "Text", "").find("caf\xC3\xA9 \xE2\x98\xBA"), std::string::npos);

    GuiTerminal again(options);
    again.show();
    again.startScreen().findChild<QPushButton*>("CmdEnter")->click();
    EXPECT_EQ(again.station().text.send, SendCharset::Utf8);
    again.window().cmdTncSettings->click();
    TncSettingsDialog* d = again.tncSettings();
    ASSERT_TRUE(WaitFor([&] { return d->isVisible(); }));
    EXPECT_EQ(d->sendCharset->currentText(), "UTF-8");
    EXPECT_EQ(d->fallback->currentText(), "CP437");
    EXPECT_EQ(d->beaconText->toPlainText(), QStringLiteral(u"café ☺ de N0CALL"));
    d->reject();
}

// The AX.25 version chosen in the dialog reaches the station and the store,
// with a window wider than 2.0's seven.
TEST(TncSettingsDialog, TheVersionChoiceReachesTheStationAndTheStore) {
    StoreDefaults defaults;
    Options options;
    options.home = test::FreshFolder("tnc-dialog-version");
    GuiTerminal gui(options);
    TncSettingsDialog* d = OpenTncDialog(gui);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->linkVersion->currentText(), "2.0");
    EXPECT_FALSE(gui.station().linkSettings.version22);
    d->linkVersion->setCurrentText(QStringLiteral("2.2"));
    d->maxFrame->setValue(20);
    d->accept();
    ASSERT_TRUE(WaitFor([&] { return !d->isVisible(); })) << FromQt(d->problems->text());
    EXPECT_TRUE(gui.station().linkSettings.version22);
    EXPECT_EQ(gui.station().linkSettings.maxFrame, 20);
    QtSettingsStore store;
    EXPECT_EQ(store.get(kStoreApp, "Link", "Version", ""), "2.2");
    EXPECT_EQ(store.get(kStoreApp, "Link", "MaxFrame", ""), "20");
    gui.window().cmdTncSettings->click();
    ASSERT_TRUE(WaitFor([&] { return d->isVisible(); }));
    EXPECT_EQ(d->linkVersion->currentText(), "2.2");
    EXPECT_EQ(d->maxFrame->value(), 20);
    // Back to 2.0: the window the store keeps is said as seven at most.
    d->linkVersion->setCurrentText(QStringLiteral("2.0"));
    d->maxFrame->setValue(7);
    d->accept();
    ASSERT_TRUE(WaitFor([&] { return !d->isVisible(); })) << FromQt(d->problems->text());
    EXPECT_FALSE(gui.station().linkSettings.version22);
    EXPECT_EQ(store.get(kStoreApp, "Link", "Version", ""), "2.0");
}

}  // namespace
}  // namespace harbor
