// A paste into the converse pane becomes the operator's input with each line
// break once, whatever line ends the clipboard's text carried.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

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

}  // namespace
}  // namespace harbor
