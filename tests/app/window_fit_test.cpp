// Every window fits a 1024x768 screen, and a 1280x800 one, with room for the
// window manager's frame, and shows its captions whole there. The date is in
// the system's language.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/date_text.h"
#include "app/gui_terminal.h"
#include "app/qt_progress_window.h"
#include "support/test_station.h"

namespace harbor {
namespace {

// Title bar and borders of a usual window manager.
constexpr int kFrameWidth = 16;
// Taken off each screen size: 1024x768 leaves 1008x728 for the contents, and 1280x800 leaves
// 1264x760.
constexpr int kFrameHeight = 40;

// Captions cut at either end, as a too narrow button or label shows them.
std::vector<std::string> CutCaptions(QWidget& window) {
    std::vector<std::string> cut;
    for (auto* b : window.findChildren<QPushButton*>()) {
        if (!b->isVisibleTo(&window) || b->text().isEmpty()) continue;
        // A caption 90 pixels wide needs a button of at least 96. Blanks at either end do not
        // count, since losing them cuts no words.
        if (b->fontMetrics().horizontalAdvance(b->text().trimmed()) + 6 > b->width())
            cut.push_back(b->text().toStdString() + "\" in " + std::to_string(b->width()) + " pixels, \"");
    }
    for (auto* l : window.findChildren<QLabel*>()) {
        // Labels that wrap are left out because they can break a long text into lines, so its full
        // width says nothing about a cut.
        if (!l->isVisibleTo(&window) || l->text().isEmpty() || l->wordWrap()) continue;
        if (l->fontMetrics().horizontalAdvance(l->text().trimmed()) > l->contentsRect().width())
            cut.push_back(l->text().toStdString());
    }
    return cut;
}

// Takes a pointer so that a window that never opened is a test failure and not a crash. The ASSERT
// leaves this helper only and the test goes on, which is why callers check the pointer again
// before closing a window.
void ExpectFits(QWidget* window, const char* name) {
    ASSERT_TRUE(window) << name << " is not shown";
    // The larger of the layout's own minimum and any minimum set by hand, taken separately for
    // width and height.
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    for (QSize screen : {QSize(1024, 768), QSize(1280, 800)}) {
        const QSize room = screen - QSize(kFrameWidth, kFrameHeight);
        EXPECT_LE(least.width(), room.width()) << name << " on " << screen.width() << "x" << screen.height();
        EXPECT_LE(least.height(), room.height()) << name << " on " << screen.width() << "x" << screen.height();
        // Laid out at the room's size directly: a test screen may be smaller.
        ASSERT_TRUE(window->layout()) << name;
        // Works off pending layout events first, so that they do not undo the geometry set next.
        QApplication::processEvents();
        // Never lays out below the minimum: a window that is too large fails the size checks
        // above, without cut captions reported on top.
        window->layout()->setGeometry(QRect(QPoint(), room.expandedTo(least)));
        for (const auto& caption : CutCaptions(*window))
            ADD_FAILURE() << name << " on " << screen.width() << "x" << screen.height() << " cuts \"" << caption << '"';
    }
}

TEST(WindowFit, EveryWindowFitsSmallScreensWithItsCaptionsWhole) {
    Options options;
    options.home = test::FreshFolder("window-fit");
    GuiTerminal gui(options);
    gui.show();
    ExpectFits(&gui.startScreen(), "the start screen");

    gui.startScreen().findChild<QPushButton*>("CmdEnter")->click();
    ExpectFits(&gui.window(), "the main window");

    gui.window().CmdReturntoDirectory->click();
    QTest::qWait(100);
    ExpectFits(gui.fileSetup(), "the file set-up screen");
    if (gui.fileSetup()) gui.fileSetup()->close();
    QTest::qWait(50);
    gui.startScreen().findChild<QPushButton*>("CmdEnter")->click();

    gui.window().cmdTncSettings->click();
    ExpectFits(gui.tncSettings(), "the TNC settings dialog");
    if (gui.tncSettings()) gui.tncSettings()->reject();

    gui.window().Cmdserialport->click();
    // Found among the top-level windows by a child only it is expected to have. If none matches,
    // serial stays null and ExpectFits reports it.
    QWidget* serial = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->findChild<QWidget*>("CboPort")) serial = top;
    ExpectFits(serial, "the serial set-up screen");

    QtProgressWindow progress;
    progress.show(1, {"Receiving", "ARCHIVE.ZIP", "Transferring...", "60000 of 2000000 bytes", "Rate: 600 bytes/sec",
                      "Time remaining: 53:53", "Cancel", 2000000, 60000});
    QWidget* rows = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->findChild<QWidget*>("ProgressBar1")) rows = top;
    ExpectFits(rows, "the progress window");
}

TEST(WindowDate, InTheSystemsLanguage) {
    // The locales are passed in, so the result does not depend on the machine. Only the day and
    // month names change with the language; the order of month, day and year stays the same.
    const QDate day(2026, 12, 17);
    EXPECT_EQ(DateText(day, QLocale(QLocale::English, QLocale::UnitedStates)).toStdString(), "Thursday, December 17, 2026");
    EXPECT_EQ(DateText(day, QLocale(QLocale::German, QLocale::Germany)).toStdString(), "Donnerstag, Dezember 17, 2026");
    EXPECT_EQ(DateText(day, QLocale(QLocale::French, QLocale::France)).toStdString(), "jeudi, décembre 17, 2026");
}

}  // namespace
}  // namespace harbor
