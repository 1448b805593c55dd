// The converse pane as the operator types in it: a paste becomes the input
// with each line break once, whatever line ends the clipboard's text carried;
// text arriving above a half-typed line keeps the view on the end.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>

#include "app/qt_converse_box.h"

namespace harbor {
namespace {

TEST(ConversePaste, EachLineBreakOnceWhateverTheClipboardCarried) {
    struct Case {
        QString clipboard;
        std::string input;
    };
    const std::vector<Case> cases = {
        {"S1 single\r\n", "S1 single\r\n"},
        {"Q1 alpha\r\nQ2 beta\r\n\r\nQ4 delta\r\n", "Q1 alpha\r\nQ2 beta\r\n\r\nQ4 delta\r\n"},
        {"unix\nlines\n", "unix\r\nlines\r\n"},
        {"old\rmac\r", "old\r\nmac\r\n"},
        {"no break", "no break"},
    };
    for (const auto& c : cases) {
        ConverseEdit edit;
        QtConverseBox box(edit);
        box.setText("cmd:");
        box.moveCaretToEnd();
        box.markInputStart();
        QGuiApplication::clipboard()->setText(c.clipboard);
        edit.paste();
        EXPECT_EQ(box.input(), c.input) << c.clipboard.toStdString();
    }
}

TEST(ConverseView, ArrivingTextAboveAHalfTypedLineKeepsTheEndInView) {
    ConverseEdit edit;
    edit.resize(400, 160);
    edit.show();
    QtConverseBox box(edit);
    std::string old;
    for (int i = 0; i < 60; ++i) old += "old line " + std::to_string(i) + "\r\n";
    box.setText(old);
    box.moveCaretToEnd();
    box.markInputStart();
    box.insertText("half typ");
    QCoreApplication::processEvents();
    QScrollBar* bar = edit.verticalScrollBar();
    ASSERT_TRUE(edit.viewport()->rect().contains(edit.cursorRect()));
    for (int i = 1; i <= 4; ++i) box.insertAboveInput("new line " + std::to_string(i) + "\r\n", {0, 12, true});
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum()) << "the newest lines and the typed line are in view";
    EXPECT_TRUE(edit.viewport()->rect().contains(edit.cursorRect()));
    EXPECT_EQ(box.input(), "half typ");

    // Scrolled back to read: arriving text leaves the view where it is.
    bar->setValue(0);
    box.insertAboveInput("later\r\n", {0, 12, true});
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
}

}  // namespace
}  // namespace harbor
