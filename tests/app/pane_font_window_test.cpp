// The panes' font family in the window: the file set-up screen offers a
// fixed-width one, and "Return to Terminal" gives it to the converse pane and
// the monitor; the next start shows it at once. Unset, the panes keep the
// window's bold 12-point font.
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

#include <string>

#include "station/screens/file_setup.h"

#include "app/file_setup_screen.h"
#include "app/gui_terminal.h"
#include "app/qt_text.h"
#include "gui_test_support.h"
#include "setup/settings_files.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::WaitFor;

// The store is shared by the tests of this program: the values this test
// reads start at their defaults and go back to them.
struct NoStoredFamily {
    NoStoredFamily() { reset(); }
    ~NoStoredFamily() { reset(); }
    void reset() {
        QtSettingsStore store;
        store.save(kStoreApp, "TerminalColors", "FontFamily", "");
        store.save(kStoreApp, "TerminalColors", "FontSize", "12");
    }
};

// The family the pane's text is drawn in, as the document lays it out.
QString TextFamily(ConverseEdit& edit) {
    QTextCursor c(edit.document());
    c.movePosition(QTextCursor::End);
    return c.charFormat().font().family();
}

TEST(PaneFontWindow, TheChosenFamilyReachesTheConversePaneAndTheMonitor) {
    NoStoredFamily none;
    Options options;
    options.home = test::FreshFolder("pane-font");
    const QString standard = QApplication::font().family();
    {
        GuiTerminal gui(options);
        gui.show();
        gui.startScreen().findChild<QPushButton*>("CmdEnter")->click();
        MainWindow& w = gui.window();
        EXPECT_EQ(w.TxtConverse->font().family(), standard);
        EXPECT_EQ(w.TxtConverse->font().pointSize(), 12);
        EXPECT_TRUE(w.TxtConverse->font().bold());
        EXPECT_EQ(w.TxtMonitor->font().family(), standard);
        w.TxtConverse->insertPlainText(QStringLiteral("x"));
        EXPECT_EQ(TextFamily(*w.TxtConverse), standard);

        w.CmdReturntoDirectory->click();
        ASSERT_TRUE(WaitFor([&] { return gui.fileSetup() && gui.fileSetup()->isVisible(); }));
        auto* families = gui.fileSetup()->findChild<QComboBox*>("cboTerminalFontFamily");
        ASSERT_NE(families, nullptr);
        EXPECT_EQ(families->currentText(), "Standard");
        const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        EXPECT_GE(families->findData(fixed), 1) << FromQt(fixed);
        const int monospace = families->findData(QStringLiteral("Monospace"));
        ASSERT_GE(monospace, 1);
        families->setCurrentIndex(monospace);
        gui.fileSetup()->findChild<QPushButton*>("Command3")->click();
        ASSERT_TRUE(WaitFor([&] { return w.isVisible(); }));

        EXPECT_EQ(w.TxtConverse->font().family(), "Monospace");
        EXPECT_EQ(w.TxtConverse->document()->defaultFont().family(), "Monospace");
        EXPECT_EQ(w.TxtConverse->font().pointSize(), 12) << "the size is its own choice";
        EXPECT_EQ(w.TxtMonitor->font().family(), "Monospace");
        EXPECT_TRUE(w.TxtMonitor->font().bold());
        EXPECT_DOUBLE_EQ(w.TxtMonitor->font().pointSizeF(), 9.75);
        EXPECT_EQ(TextFamily(*w.TxtConverse), "Monospace");
    }
    EXPECT_EQ(QtSettingsStore().get(kStoreApp, "TerminalColors", "FontFamily", ""), "Monospace");

    GuiTerminal again(options);
    again.show();
    again.startScreen().findChild<QPushButton*>("CmdEnter")->click();
    EXPECT_EQ(again.window().TxtConverse->font().family(), "Monospace");
    EXPECT_EQ(again.window().TxtMonitor->font().family(), "Monospace");
}

// Characters of `font` that a line of the converse pane holds, the window
// laid out for a 1024x768 screen less a window manager's frame.
int ColumnsAt1024x768(MainWindow& w, const QFont& font) {
    QApplication::processEvents();
    w.layout()->setGeometry(QRect(0, 0, 1024 - 16, 768 - 40));
    QApplication::processEvents();
    const qreal margin = w.TxtConverse->document()->documentMargin();
    const qreal room = w.TxtConverse->viewport()->width() - 2 * margin - w.TxtConverse->cursorWidth();
    const QFontMetricsF metrics(font);
    int columns = 0;
    while (metrics.horizontalAdvance(QString(columns + 1, QLatin1Char('M'))) <= room) ++columns;
    return columns;
}

// A BBS listing is 80 columns: the converse pane at 1024x768 measured in the
// fixed-width family offered, at the standard bold 12 points. Where they do
// not fit, the test says how many do and the largest size that holds 80.
TEST(PaneFontWindow, EightyColumnsAt1024x768InTheFixedWidthFamily) {
    NoStoredFamily none;
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QtSettingsStore().save(kStoreApp, "TerminalColors", "FontFamily", FromQt(fixed));
    Options options;
    options.home = test::FreshFolder("pane-font-80");
    GuiTerminal gui(options);
    gui.show();
    gui.startScreen().findChild<QPushButton*>("CmdEnter")->click();
    MainWindow& w = gui.window();
    ASSERT_EQ(w.TxtConverse->font().family(), fixed);
    ASSERT_EQ(w.TxtConverse->font().pointSize(), 12);
    ASSERT_TRUE(w.TxtConverse->font().bold());
    auto bold = [&](qreal points) {
        QFont f(fixed);
        f.setPointSizeF(points);
        f.setBold(true);
        return f;
    };
    const int columns = ColumnsAt1024x768(w, bold(12));
    RecordProperty("columns", columns);
    ASSERT_GT(columns, 40) << "the pane is laid out";
    // The default size keeps the Parts' look; the smallest size offered
    // holds an 80-column BBS listing.
    const float smallest = std::stof(FontSizeChoices().front());
    EXPECT_GE(ColumnsAt1024x768(w, bold(smallest)), 80)
        << FromQt(fixed) << " bold " << smallest << " points; at 12 points " << columns << " columns in "
        << w.TxtConverse->viewport()->width() << " pixels";
}

TEST(PaneFontWindow, TheChoicesStartWithTheStandardAndKeepAStoredOne) {
    const QStringList choices = FontFamilyChoices(QStringLiteral(" Terminus "));
    ASSERT_GE(choices.size(), 3);
    EXPECT_EQ(choices.front(), QString());
    EXPECT_TRUE(choices.contains(QStringLiteral("Monospace")));
    EXPECT_EQ(choices.back(), QStringLiteral("Terminus"));
    EXPECT_EQ(FontFamilyChoices(QStringLiteral("Monospace")).count(QStringLiteral("Monospace")), 1);
}

}  // namespace
}  // namespace harbor
