// The serial set-up screen, offscreen: what it shows from the files, what
// "Start", "Reset" and "Cancel" write.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/serial_config_dialog.h"
#include "platform/memory_platform.h"
#include "platform/native_file_system.h"
#include "setup/serial_settings.h"
#include "support/test_station.h"

namespace harbor {
namespace {

// Drives the serial set-up screen through its own widgets and checks what it leaves behind: the
// settings files, the message boxes it raised and the text it passed on for the port display. A
// test that needs stored settings writes them before `open()`, then reaches the widgets through
// `Controls`. Dialog and test use the same folder, so each sees what the other wrote. The
// fixture's members are built anew for each test, so recorded boxes and port text don't carry
// over.
class SetupScreen : public testing::Test {
protected:
    // The callback writes into this fixture, so the dialog must not outlive it; the tests hold it
    // in a local, which goes first.
    std::unique_ptr<SerialConfigDialog> open() {
        auto d = std::make_unique<SerialConfigDialog>(SettingsFiles(fs, folder), boxes);
        d->onPortShown = [this](const std::string& s) { shown = s; };
        d->show();
        return d;
    }
    // "-" means the file could not be read, which keeps a missing file apart from an emptied one,
    // read as "\r\n".
    std::string file(std::string_view name) { return files.readAll(name).value_or("-"); }
    // The screen's controls, found by their names as an operator's tool would.
    struct Controls {
        // findChild matches both type and name and gives null otherwise, so a control renamed in
        // the dialog must be renamed here too.
        explicit Controls(QWidget& d)
            : CboPort(d.findChild<QComboBox*>("CboPort")), Cbobaud(d.findChild<QComboBox*>("Cbobaud")),
              cboHandshake(d.findChild<QComboBox*>("cboHandshake")),
              cboSerialMode(d.findChild<QComboBox*>("cboSerialMode")), Cmdok(d.findChild<QPushButton*>("Cmdok")),
              CmdCancel(d.findChild<QPushButton*>("CmdCancel")), cmdreset(d.findChild<QPushButton*>("cmdreset")) {}
        // The dialog owns these widgets: declare `Controls` after the dialog, so that the pointers
        // go first.
        QComboBox *CboPort, *Cbobaud, *cboHandshake, *cboSerialMode;
        QPushButton *Cmdok, *CmdCancel, *cmdreset;
    };
    // Looks for this exact spelling, spaces included; the same red written as a name or in hex
    // would not count.
    static bool red(QComboBox* list) { return list->styleSheet().contains("rgb(255, 0, 0)"); }
    NativeFileSystem fs;
    std::string folder = test::FreshFolder("serial-screen");
    // Built from `fs` and `folder`, so it has to stay declared below them.
    SettingsFiles files{fs, folder};
    MemoryMessageBoxes boxes;
    std::string shown = "-";
};

TEST_F(SetupScreen, OpensWithTheSavedChoices) {
    files.writeLine(kPortFile, "com3");
    files.writeLine(kHandshakeFile, "xon/xoff");
    files.writeLine(kSerialModeFile, "normal");
    auto d = open();
    Controls u(*d);
    EXPECT_EQ(u.CboPort->currentText(), "COM3");
    EXPECT_EQ(u.Cbobaud->currentText(), "1200");   // no rate file
    EXPECT_EQ(u.cboHandshake->currentText(), "XON/XOFF");
    EXPECT_EQ(u.cboSerialMode->currentText(), "NORMAL");
    // The ports this machine has come first, then the COM names.
    const int coms = u.CboPort->count() - 16;
    // With two devices the list has 18 entries: coms is 2, COM1 sits at 2 and COM16 at 17. A
    // negative value would spoil the indexes below.
    ASSERT_GE(coms, 0);
    for (int i = 0; i < coms; ++i) EXPECT_TRUE(u.CboPort->itemText(i).startsWith("/dev/")) << i;
    EXPECT_EQ(u.CboPort->itemText(coms), "COM1");
    EXPECT_EQ(u.CboPort->itemText(coms + 15), "COM16");
    EXPECT_EQ(u.Cbobaud->count(), 11);
    EXPECT_FALSE(red(u.CboPort));
    EXPECT_FALSE(red(u.Cbobaud));
    EXPECT_TRUE(u.Cmdok->isEnabled());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(d->windowTitle(), "Form1");
}

TEST_F(SetupScreen, StartWritesTheFourFilesAndThePortDisplay) {
    auto d = open();
    Controls u(*d);
    EXPECT_TRUE(red(u.CboPort));
    EXPECT_FALSE(u.Cmdok->isEnabled());
    u.CboPort->setCurrentIndex(u.CboPort->findText("COM4"));
    // Empties the rate first, so that picking 9600 goes from no rate to a rate, which brings up
    // the hint.
    u.Cbobaud->setCurrentIndex(-1);
    u.Cbobaud->clearEditText();
    EXPECT_TRUE(red(u.Cbobaud));
    u.Cbobaud->setCurrentIndex(u.Cbobaud->findText("9600"));
    // ASSERT, because the next lines index the first box.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Please select the handshake and operating mode before starting.");
    EXPECT_EQ(boxes.shown[0].title, "Serial Configuration");
    u.cboHandshake->setCurrentIndex(u.cboHandshake->findText("HARDWARE"));
    u.cboSerialMode->setCurrentIndex(0);
    ASSERT_TRUE(u.Cmdok->isEnabled());
    QTest::mouseClick(u.Cmdok, Qt::LeftButton);
    EXPECT_EQ(file(kPortFile), "COM4\r\n");
    EXPECT_EQ(file(kBaudFile), "9600\r\n");
    EXPECT_EQ(file(kHandshakeFile), "HARDWARE\r\n");
    EXPECT_EQ(file(kSerialModeFile), "NORMAL\r\n");
    EXPECT_EQ(shown, "COM4 @ 9600");
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(SetupScreen, ADevicePathIsAPortAndStartWithoutAPortIsRefused) {
    auto d = open();
    Controls u(*d);
    // Blanks around the path don't make it invalid.
    u.CboPort->setEditText("  /dev/ttyUSB0 ");
    EXPECT_FALSE(red(u.CboPort));
    EXPECT_TRUE(u.Cmdok->isEnabled());
    u.CboPort->setEditText("ttyUSB0");   // neither an entry nor a path
    EXPECT_TRUE(red(u.CboPort));
    EXPECT_FALSE(u.Cmdok->isEnabled());
    // Leaves only the box raised by `start()` to be counted.
    boxes.shown.clear();
    d->start();   // the console's way in: the button itself is disabled
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Please select a COM port first.");
    // A refused start writes no port file.
    EXPECT_EQ(file(kPortFile), "-");
    EXPECT_TRUE(d->isVisible());
    u.CboPort->setEditText("/dev/ttyUSB0");
    QTest::mouseClick(u.Cmdok, Qt::LeftButton);
    EXPECT_EQ(file(kPortFile), "/dev/ttyUSB0\r\n");
    // Mode and handshake were never touched here, so these are the values the screen starts with.
    EXPECT_EQ(file(kSerialModeFile), "KISS\r\n");
    EXPECT_EQ(file(kHandshakeFile), "NONE\r\n");
}

TEST_F(SetupScreen, ResetThenCancelLeavesPortAndRateEmpty) {
    files.writeLine(kPortFile, "COM3");
    files.writeLine(kBaudFile, "4800");
    files.writeLine(kHandshakeFile, "RTS/CTS");
    files.writeLine(kSerialModeFile, "KISS");
    auto d = open();
    Controls u(*d);
    QTest::mouseClick(u.cmdreset, Qt::LeftButton);
    EXPECT_EQ(shown, "No Port Open");
    EXPECT_EQ(u.Cbobaud->currentText(), "1200");
    EXPECT_TRUE(red(u.CboPort));
    EXPECT_TRUE(d->isVisible());
    QTest::mouseClick(u.CmdCancel, Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Rejected);
    // The file is still there but holds an empty line; a missing one would read "-".
    EXPECT_EQ(file(kPortFile), "\r\n");
    EXPECT_EQ(file(kBaudFile), "\r\n");
    EXPECT_EQ(file(kHandshakeFile), "RTS/CTS\r\n");
    EXPECT_EQ(file(kSerialModeFile), "KISS\r\n");
    EXPECT_TRUE(d->SelectedPort.empty());
}

// One hint per clearing: 19200 brings it, 38400 straight after does not, and 4800 does once the
// field has been emptied again.
TEST_F(SetupScreen, TheRateHintComesAgainAfterTheRateWasCleared) {
    auto d = open();
    Controls u(*d);
    u.Cbobaud->clearEditText();
    u.Cbobaud->setEditText("19200");
    u.Cbobaud->setEditText("38400");
    EXPECT_EQ(boxes.shown.size(), 1u);
    u.Cbobaud->clearEditText();
    u.Cbobaud->setEditText("4800");
    EXPECT_EQ(boxes.shown.size(), 2u);
}

}  // namespace
}  // namespace harbor

int main(int argc, char** argv) {
    // Test discovery runs this too, without the test's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // ctest runs each test in a process of its own, side by side: each gets a
    // store of its own, so that one test's settings never reach another's window.
    if (const QByteArray base = qgetenv("XDG_CONFIG_HOME"); !base.isEmpty())
        qputenv("XDG_CONFIG_HOME", base + "/" + QByteArray::number(QCoreApplication::applicationPid()));
    // Qt picks its platform while this object is built, so the environment has to be set above it.
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
