// The shown pane: Ctrl+F finds text in it, forwards, back and round the end;
// "Save As…" writes it to a file while the links keep running.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "app/gui_terminal.h"
#include "app/qt_text.h"
#include "gui_test_support.h"
#include "station/channel/panes.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::WaitFor;

// Drives the whole window as an operator would: a fresh home folder, the start screen's button,
// then keys sent to the shown pane. Each test builds its own Gui. The find tests feed received
// text to channel 1, open the bar with Ctrl+F and read the result from the pane's cursor, marks
// and scroll bar. The save tests look at what reaches the disk and at the notice left in the pane.
struct Gui {
    Gui() {
        options.home = test::FreshFolder("find-save");
        gui = std::make_unique<GuiTerminal>(options);
        gui->show();
        gui->startScreen().findChild<QPushButton*>("CmdEnter")->click();
    }
    Options options;
    std::unique_ptr<GuiTerminal> gui;
};

// Qt marks a line break inside a selection with U+2029, not a newline, so this suits matches
// within one line.
std::string Selected(QTextEdit* pane) { return FromQt(pane->textCursor().selectedText()); }

TEST(FindInPane, CtrlFFindsForwardBackAndRoundTheEnd) {
    Gui g;
    MainWindow& w = g.gui->window();
    AddReceivedTextToChannel(g.gui->station(), 1, "first Alpha line\r\nbeta\r\nsecond alpha here\r\n");
    QApplication::processEvents();
    w.TxtConverse->setFocus();
    QTest::keyClick(w.TxtConverse, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return w.findBar->isVisible(); }));
    QTest::keyClicks(w.findBar->field(), "alpha");
    // Read straight after the letters, before any Return: the search has to run while the field is
    // being typed in.
    const int first = w.TxtConverse->textCursor().selectionStart();
    EXPECT_EQ(Selected(w.TxtConverse), "Alpha") << "any case";
    EXPECT_EQ(w.TxtConverse->extraSelections().size(), 2) << "every match marked";
    QTest::keyClick(w.findBar->field(), Qt::Key_Return);
    const int second = w.TxtConverse->textCursor().selectionStart();
    EXPECT_GT(second, first);
    QTest::keyClick(w.findBar->field(), Qt::Key_Return);
    EXPECT_EQ(w.TxtConverse->textCursor().selectionStart(), first) << "round the end";
    // The first match is selected here, so one step back has to wrap to the last, which with two
    // matches is the second.
    QTest::keyClick(w.findBar->field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(w.TxtConverse->textCursor().selectionStart(), second) << "back round the start";

    // keyClicks adds to what the field holds; without the clear the search would be for
    // "alphagamma".
    w.findBar->field()->clear();
    QTest::keyClicks(w.findBar->field(), "gamma");
    EXPECT_EQ(w.findBar->note(), "Not found");
    EXPECT_TRUE(w.TxtConverse->extraSelections().isEmpty());

    QTest::keyClick(w.findBar->field(), Qt::Key_Escape);
    EXPECT_FALSE(w.findBar->isVisible());
    // Typing after a search goes to the typed line, not over the match.
    QTest::keyClicks(w.TxtConverse, "typed");
    EXPECT_TRUE(FromQt(w.TxtConverse->toPlainText()).ends_with("typed"));
}

// After a search the pane follows what arrives again, as it did before it.
TEST(FindInPane, EscAfterAFindFollowsTheEndAgain) {
    Gui g;
    MainWindow& w = g.gui->window();
    // A set size keeps the 200 lines taller than the pane; without a scroll range the bar checks
    // would prove nothing.
    w.resize(1000, 740);
    QScrollBar* bar = w.TxtConverse->verticalScrollBar();
    std::string text = "the needle is near the top\r\n";
    for (int k = 0; k < 200; ++k) text += "line " + std::to_string(k) + " of what came before\r\n";
    AddReceivedTextToChannel(g.gui->station(), 1, text);
    QApplication::processEvents();
    ASSERT_GT(bar->maximum(), 0) << "the pane must scroll";
    w.TxtConverse->setFocus();
    QTest::keyClick(w.TxtConverse, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return w.findBar->isVisible(); }));
    QTest::keyClicks(w.findBar->field(), "needle");
    QApplication::processEvents();
    // The needle is in the very first line, so showing it has to pull the view off the end.
    ASSERT_LT(bar->value(), bar->maximum()) << "the match is shown";
    QTest::keyClick(w.findBar->field(), Qt::Key_Escape);
    EXPECT_FALSE(w.findBar->isVisible());
    // A station's text, as it arrives: the view is at the end, and stays there.
    for (int k = 0; k < 3; ++k) {
        AddReceivedTextToChannel(g.gui->station(), 1, "new line " + std::to_string(k) + "\r\n");
        QApplication::processEvents();
        EXPECT_EQ(bar->value(), bar->maximum()) << "after new line " << k;
    }
    // Typing still goes to the typed line, and the match is not typed over.
    QTest::keyClicks(w.TxtConverse, "typed");
    EXPECT_TRUE(FromQt(w.TxtConverse->toPlainText()).ends_with("typed"));
    // The search left "needle" selected; keys typed over a live selection would have replaced it.
    EXPECT_NE(FromQt(w.TxtConverse->toPlainText()).find("the needle is near the top"), std::string::npos);
}

TEST(SavePane, SaveAsWritesThePaneWithoutTheTypedLine) {
    Gui g;
    MainWindow& w = g.gui->window();
    // Two-byte and three-byte UTF-8 characters: a save in Latin-1 could not give back the same
    // bytes.
    AddReceivedTextToChannel(g.gui->station(), 1, "line one\r\nline two \xC3\xA9t\xC3\xA9 \xE2\x98\xBA\r\n");
    QApplication::processEvents();
    w.TxtConverse->setFocus();
    QTest::keyClicks(w.TxtConverse, "half typed");

    QAction* save = nullptr;
    for (QAction* a : w.TxtConverse->actions())
        if (a->text() == QStringLiteral("Save As…")) save = a;
    ASSERT_NE(save, nullptr);
    // trigger() has to return with the dialog still open; a dialog run with exec() would hold the
    // test here.
    save->trigger();
    QFileDialog* dialog = g.gui->saveDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
    // isModal() is also true for a window-modal dialog, which is allowed; only blocking the whole
    // application fails.
    EXPECT_FALSE(dialog->isModal() && dialog->windowModality() == Qt::ApplicationModal)
        << "the station keeps running while it is open";
    // The wait for the file below means something only if pane.txt is not there beforehand, hence
    // a folder of its own.
    const std::string path = test::FreshFolder("save-pane") + "/pane.txt";
    dialog->selectFile(QString::fromStdString(path));
    // QFileDialog::accept() is protected, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(QString::fromStdString(path)); }));
    std::ifstream in(path, std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_NE(saved.str().find("line one\nline two \xC3\xA9t\xC3\xA9 \xE2\x98\xBA\n"), std::string::npos) << saved.str();
    EXPECT_EQ(saved.str().find("half typed"), std::string::npos);
    EXPECT_EQ(saved.str().find('\r'), std::string::npos);
    EXPECT_TRUE(FromQt(w.TxtConverse->toPlainText()).ends_with("half typed")) << "the typed line stays";
    // The notice goes in above the half-typed line, which the check before this one finds still at
    // the end.
    EXPECT_NE(FromQt(w.TxtConverse->toPlainText()).find("*** Pane saved to: '" + path + "'"), std::string::npos);
}

TEST(SavePane, AFolderThatCannotBeWrittenSaysWhy) {
    Gui g;
    MainWindow& w = g.gui->window();
    const std::string folder = test::FreshFolder("save-pane-folder");
    // Skips the dialog and passes a folder as the file name, which cannot be opened for writing.
    SaveShownPane(g.gui->station(), folder);
    QApplication::processEvents();
    const std::string shown = FromQt(w.TxtConverse->toPlainText());
    EXPECT_NE(shown.find("*** The pane could not be saved to '" + folder + "': "), std::string::npos) << shown;
    // With an empty reason the colon and space would be followed directly by the line end.
    EXPECT_EQ(shown.find("': \n"), std::string::npos) << "the reason is given";
}

}  // namespace
}  // namespace harbor
