// The file set-up screen, offscreen: its controls as an operator finds them,
// the folder and file lists over a real folder, and the ways out.
#include <QCheckBox>
#include <QColorDialog>
#include <QPointer>
#include <QComboBox>
#include <QSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QDir>
#include <QFileSystemModel>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <gtest/gtest.h>

#include "app/file_setup_screen.h"
#include "gui_test_support.h"
#include "app/qt_text.h"
#include "setup/settings_files.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::WaitFor;

// Opens the set-up screen over a test station and drives it through its named child controls. A
// test then looks in three places for the result: the controls, the files in the program folder,
// and the store and messages of the station. The screen's callbacks append to one string, so their
// order can be checked as well as their number. Screens are locals of the test bodies, so they are
// destroyed before the station and the string they refer to.
class FileSetupScreenTest : public testing::Test {
protected:
    // Loaded before the test body runs, so whatever a test saves to the store or writes to a file
    // comes after the load.
    FileSetupScreenTest() { t.load(); }
    std::unique_ptr<FileSetupScreen> open(const std::string& start) {
        // The second argument runs the work it is given at once, inside the call, so nothing is
        // queued there.
        auto s = std::make_unique<FileSetupScreen>(
            t.st, [](const std::function<void()>& work) { work(); }, QString::fromStdString(start));
        s->onShowMainWindow = [this] { events += "shown;"; };
        s->onClosed = [this] { events += "closed;"; };
        s->onReload = [this] { events += "reload;"; };
        s->show();
        return s;
    }
    // A missing control is reported by name but still returned as null, because an ASSERT cannot
    // be used in a function that returns a value. A caller that dereferences the result crashes
    // right after that message.
    template <class W> W* find(QWidget& s, const char* name) {
        auto* w = s.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QPushButton* button(QWidget& s, const char* name) { return find<QPushButton>(s, name); }
    // Read in binary so that CR LF is compared as stored. A file that cannot be opened gives "-",
    // while an empty one gives "": copying from the buffer leaves the state of the input stream
    // alone, so no text is not mistaken for no file.
    std::string file(std::string_view name) {
        std::ifstream in(SettingsFilePath(t.st.ProgramFolder, name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return in ? text.str() : "-";
    }
    // Selects a file of a file list by name, once the list has read its folder.
    bool pick(QWidget& s, const char* list, const QString& name) {
        auto* view = find<QListView>(s, list);
        return WaitFor([&] {
            // Fetched again at each try, since an index kept from before the model changed may no
            // longer be valid.
            const auto root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r) {
                const auto index = view->model()->index(r, 0, root);
                if (index.data().toString() == name) {
                    view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
                    return true;
                }
            }
            return false;
        });
    }

    test::TestStation t;
    std::string events;
};

TEST_F(FileSetupScreenTest, ShowsTheSavedChoicesUnderTheirCaptions) {
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the screen opens.
    std::ofstream(SettingsFilePath(t.st.ProgramFolder, "CallSign.txt")) << "W1AW\r\nK1XYZ-7\r\n";
    t.mp.store.save(kStoreApp, "TerminalColors", "FontSize", "13");
    // Red is the low byte of a stored colour, so 255 is pure red, checked below as QColor(255, 0,
    // 0).
    t.mp.store.save(kStoreApp, "TerminalColors", "BackColor", "255");
    t.mp.store.save(kStoreApp, "PersonalMailbox", "Enabled", "yes");
    t.mp.store.save(kStoreApp, "Link", "MaxFrame", "4");
    auto s = open(t.st.ProgramFolder);
    EXPECT_EQ(s->windowTitle(), "Form1");
    EXPECT_EQ(find<QSpinBox>(*s, "spnMaxFrame")->value(), 4);
    // No packet length is saved by this test, so the box shows words in place of a number.
    EXPECT_EQ(find<QSpinBox>(*s, "spnPacLen")->text(), "each channel's own");
    auto* list = find<QListWidget>(*s, "List2");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "K1XYZ-7");
    auto* size = find<QComboBox>(*s, "cboTerminalFontSize");
    EXPECT_EQ(size->count(), 12);
    EXPECT_EQ(size->itemText(0), "7");
    EXPECT_EQ(size->itemText(6), "14");
    EXPECT_EQ(size->currentIndex(), -1);  // 13 is not offered
    EXPECT_TRUE(find<QCheckBox>(*s, "chkPersonalMailbox")->isChecked());
    EXPECT_EQ(find<QFrame>(*s, "Picbackcolor")->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(find<QLabel>(*s, "LabelReceive")->text(), "Set DRIVE and DIRECTORY to Receive ");
    EXPECT_EQ(find<QLabel>(*s, "LabelCallsign")->text(), "  Click on Your Station Call Sign");
    EXPECT_EQ(button(*s, "cmdtransmitcolor")->text(), "Transmit  Text Color");
    EXPECT_EQ(button(*s, "CmdCreatDir")->text(), "Creat Directory");
    for (const char* display : {"Text8", "Text2", "Text5", "Text6"})
        EXPECT_EQ(find<QLineEdit>(*s, display)->text(), "") << display;
    auto* drives = find<QComboBox>(*s, "Drive1");
    EXPECT_EQ(drives->itemText(0), "/");
    EXPECT_EQ(drives->itemText(1), QDir::homePath());
}

TEST_F(FileSetupScreenTest, FolderAndFileListsPickWhatEnterStores) {
    const std::string dir = test::FreshFolder("picks");
    std::filesystem::create_directory(dir + "/inner");
    std::ofstream(dir + "/direwolf") << "x";
    auto s = open(dir);
    EXPECT_EQ(find<QLabel>(*s, "Dir1Path")->text().toStdString(), dir);
    // Dir1 still stands on the start folder here, so that path plus CR LF is what gets stored.
    button(*s, "Command1")->click();  // no file selected: the folder alone
    EXPECT_EQ(file("Terminal"), dir + "\r\n");
    EXPECT_EQ(find<QLineEdit>(*s, "Text8")->text().toStdString(), dir);
    EXPECT_EQ(FromQt(find<QLineEdit>(*s, "Text8")->text()), t.mp.controls.field(FieldId::ReceiveFolder).text());

    // Opening a folder in the folder list moves the file list there.
    auto* dirs = find<QTreeView>(*s, "Dir2");
    // Making the folder current is enough to move the Send group; no double click is needed.
    dirs->setCurrentIndex(static_cast<const QFileSystemModel*>(dirs->model())->index(QString::fromStdString(dir + "/inner")));
    EXPECT_EQ(s->folder(FileSetup::Group::Send).toStdString(), dir + "/inner");
    button(*s, "Command4")->click();
    EXPECT_EQ(file("SENDterminal.DAT"), dir + "/inner\r\n");

    // Nothing is selected in File3 yet, so the click brings the message. The same click after the
    // pick stores the file's path.
    button(*s, "Command8")->click();
    EXPECT_EQ(t.mp.messages.shown.back().text, "Please select the Soundmodem program first.");
    // File3 still lists the start folder: moving Dir2 to "inner" did not take it along, as the
    // stored path shows.
    ASSERT_TRUE(pick(*s, "File3", "direwolf"));
    button(*s, "Command8")->click();
    EXPECT_EQ(file("soundmodempacket.DAT"), dir + "/direwolf\r\n");
    EXPECT_EQ(find<QLineEdit>(*s, "Text5")->text().toStdString(), dir + "/direwolf");
}

TEST_F(FileSetupScreenTest, AFolderThatWentAwayIsSaidAndShowsNoFiles) {
    const std::string dir = test::FreshFolder("gone");
    std::filesystem::create_directory(dir + "/soon");
    auto s = open(dir);
    auto* dirs = find<QTreeView>(*s, "Dir2");
    // Taken while the folder exists. It is removed and then made current with no turn of the event
    // loop between, so the model has had no chance to drop the row.
    const auto index =
        static_cast<const QFileSystemModel*>(dirs->model())->index(QString::fromStdString(dir + "/soon"));
    ASSERT_TRUE(index.isValid());
    std::filesystem::remove(dir + "/soon");
    dirs->setCurrentIndex(index);
    // Stops the test here if no message came, as back() on an empty list is undefined.
    ASSERT_FALSE(t.mp.messages.shown.empty());
    EXPECT_EQ(t.mp.messages.shown.back().text, "Error saving directory path: No such file or directory");
    button(*s, "Command4")->click();  // still stores what the list shows
    EXPECT_EQ(file("SENDterminal.DAT"), dir + "/soon\r\n");
}

TEST_F(FileSetupScreenTest, CallsignsAreAddedPickedAndDeleted) {
    auto s = open(t.st.ProgramFolder);
    auto* box = find<QLineEdit>(*s, "Text4");
    auto* list = find<QListWidget>(*s, "List2");
    QTest::keyClicks(box, "n0abc");
    button(*s, "CmdAdd")->click();
    EXPECT_EQ(box->text(), "");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "N0ABC");
    QTest::keyClicks(box, "not a call");
    button(*s, "CmdAdd")->click();
    EXPECT_EQ(box->text(), "not a call");  // kept to be corrected
    EXPECT_EQ(list->count(), 1);

    // Item views take mouse events on their viewport, and visualItemRect is in the viewport's
    // coordinates. This click alone stores the callsign as the station's.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(file("stationc.txt"), "N0ABC\r\n");
    button(*s, "CommandDelete")->click();
    EXPECT_EQ(list->count(), 0);
    // Empty but present: a deleted file would read as "-".
    EXPECT_EQ(file("CallSign.txt"), "");
    // The deletion left nothing selected, so a second one only brings the message.
    button(*s, "CommandDelete")->click();
    EXPECT_EQ(t.mp.messages.shown.back().text, "Please select an item to delete.");
}

TEST_F(FileSetupScreenTest, ColourButtonsUseTheDialogAndCancelChangesNothing) {
    auto s = open(t.st.ProgramFolder);
    std::vector<FileSetupScreen::ColourChosen> dialogs;
    // A value the screen would not offer, so the check below passes only if the hook was really
    // called.
    OleColor offered = 1;
    // Keeps each answer callback instead of calling it, so the test decides when, and with what,
    // the dialog is answered.
    s->chooseColour = [&](OleColor from, const QString&, FileSetupScreen::ColourChosen chosen) {
        offered = from;
        dialogs.push_back(std::move(chosen));
    };
    button(*s, "cmdbackcolor")->click();
    EXPECT_EQ(offered, 16777215u);  // starts from the current colour
    ASSERT_EQ(dialogs.size(), 1u);
    // No colour stands for Cancel. The store then still gives back the default "-", so nothing was
    // written.
    dialogs[0](std::nullopt);
    EXPECT_EQ(t.mp.store.get(kStoreApp, "TerminalColors", "BackColor", "-"), "-");
    EXPECT_TRUE(t.mp.messages.shown.empty());
    button(*s, "cmdreceivecolor")->click();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(t.mp.store.get(kStoreApp, "TerminalColors", "ReceiveColor", "-"), "-") << "not before the answer";
    dialogs[1](Rgb(0, 0, 128));
    EXPECT_EQ(find<QFrame>(*s, "Picreceivecolor")->palette().color(QPalette::Window), QColor(0, 0, 128));
    // Blue is the third byte: 128 * 65536 = 8388608.
    EXPECT_EQ(t.mp.store.get(kStoreApp, "TerminalColors", "ReceiveColor", "-"), "8388608");
}

// The screen's own colour dialog: the click returns with it open, its OK
// applies the colour, and one still open when the screen goes does nothing.
TEST_F(FileSetupScreenTest, TheColourDialogHoldsNothingUp) {
    auto s = open(t.st.ProgramFolder);
    button(*s, "cmdtextcolor")->click();
    auto* dialog = s->findChild<QColorDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->setCurrentColor(QColor(0, 128, 0));
    dialog->accept();
    EXPECT_EQ(find<QFrame>(*s, "Pictextcolor")->palette().color(QPalette::Window), QColor(0, 128, 0));
    // Green is the second byte: 128 * 256 = 32768.
    EXPECT_EQ(t.mp.store.get(kStoreApp, "TerminalColors", "TextColor", "-"), "32768");

    // Without this turn of the event loop, findChild below could return the first dialog, still
    // waiting to be deleted.
    QTest::qWait(10);  // the closed dialog is deleted
    button(*s, "cmdbackcolor")->click();
    // QPointer becomes null when its object is destroyed; a plain pointer would dangle after the
    // reset and could not be tested.
    QPointer<QColorDialog> left = s->findChild<QColorDialog*>();
    ASSERT_NE(left, nullptr);
    s.reset();
    EXPECT_TRUE(left.isNull());
    EXPECT_EQ(t.mp.store.get(kStoreApp, "TerminalColors", "BackColor", "-"), "-");
}

TEST_F(FileSetupScreenTest, WaysOut) {
    struct Case {
        const char* button;
        const char* events;
    };
    // The strings fix the order too: Command3 shows the main window before it closes, and the
    // three reloading buttons close first.
    for (const auto& c : {Case{"CmdQuit", "closed;"}, Case{"Command3", "shown;closed;"}, Case{"Command2", "closed;reload;"},
                          Case{"Command6", "closed;reload;"}, Case{"Command7", "closed;reload;"}}) {
        events.clear();
        auto s = open(t.st.ProgramFolder);
        button(*s, c.button)->click();
        EXPECT_TRUE(s->isHidden());
        // Polled, so a callback that comes only after click() has returned is still counted.
        EXPECT_TRUE(WaitFor([&] { return events == c.events; })) << c.button << ": " << events;
    }
    // Return saved the size list's choice and the switch.
    EXPECT_EQ(t.mp.store.get(kStoreApp, "TerminalColors", "FontSize", "-"), "12");
    EXPECT_EQ(t.mp.store.get(kStoreApp, "PersonalMailbox", "Enabled", "-"), "No");
}

}  // namespace
}  // namespace harbor
