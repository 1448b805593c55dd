// The progress window comes up beside the main window and leaves the
// keyboard where it is: a line half typed when a transfer starts goes out
// whole, and Alt+n still switches panes. Runs offscreen on a large screen of
// its own, and on an X server (Xvfb) when one is given.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "app/gui_terminal.h"
#include "app/qt_text.h"
#include "app/qt_progress_window.h"
#include "gui_test_support.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::WaitFor;

ProgressTexts Receiving(int channel) {
    ProgressTexts t;
    t.direction = "Receiving - Channel " + std::to_string(channel);
    t.fileName = "LOGBOOK.TXT";
    t.status = "Transferring...";
    t.progress = "0 of 5000 bytes";
    t.rate = "Rate: calculating...";
    t.timeLeft = "Time remaining: --:--";
    t.button = "Cancel";
    t.barMaximum = 5000;
    return t;
}

QWidget* ShownProgressWindow() {
    for (QWidget* top : QApplication::topLevelWidgets())
        // Its own window, not the main window it belongs to.
        if (auto* bar = top->findChild<QProgressBar*>("ProgressBar1"); top->isVisible() && bar && bar->window() == top)
            return top;
    return nullptr;
}

struct Gui {
    Gui() {
        options.home = test::FreshFolder("progress-beside");
        gui = std::make_unique<GuiTerminal>(options);
        gui->show();
        gui->startScreen().findChild<QPushButton*>("CmdEnter")->click();
    }
    MainWindow& w() { return gui->window(); }
    std::string converse() { return FromQt(w().TxtConverse->toPlainText()); }
    // The main window as the operator left it: not maximized, at `where`.
    bool place(const QRect& where) {
        w().showNormal();
        w().setGeometry(where);
        w().activateWindow();
        w().TxtConverse->setFocus();
        return WaitFor([&] { return QApplication::activeWindow() == &w() && w().TxtConverse->hasFocus(); });
    }
    Options options;
    std::unique_ptr<GuiTerminal> gui;
};

// Typed where the keyboard goes, not into a widget chosen by the test.
void Type(const char* text) { QTest::keyClicks(static_cast<QWidget*>(nullptr), QString::fromLatin1(text)); }
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
}

TEST(ProgressWindowBeside, AHalfTypedLineGoesOutWholeAndAltKeysStillSwitchPanes) {
    Gui g;
    const QRect screen = g.w().screen()->availableGeometry();
    ASSERT_TRUE(g.place(QRect(screen.topLeft() + QPoint(20, 20), g.w().minimumSizeHint().expandedTo({1000, 740}))));
    // Channel 2 takes commands: a line that arrives whole comes back in the answer.
    Press(Qt::Key_2, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([&] { return g.gui->station().panes.ActiveChannel == 2; }));
    Type("HELLO ");
    g.gui->station().io.progress.show(2, Receiving(2));
    QWidget* progress = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (progress = ShownProgressWindow()) != nullptr; }));
    QTest::qWait(200);  // what the window system does on a new window has happened
    EXPECT_EQ(QApplication::activeWindow(), &g.w()) << "the progress window took the keyboard";
    Type("WORLD");
    Press(Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return g.converse().find("*** Unknown local command: HELLO WORLD") != std::string::npos; }))
        << g.converse();
    Press(Qt::Key_1, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return g.gui->station().panes.ActiveChannel == 1; })) << "Alt+1 was swallowed";

    // Beside the frame, not over it, and on the screen.
    const QRect main = g.w().frameGeometry();
    const QRect shown = progress->frameGeometry();
    EXPECT_FALSE(shown.intersects(main)) << "progress " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                         << shown.height() << " over the main window at " << main.x() << "," << main.y()
                                         << " " << main.width() << "x" << main.height();
    EXPECT_TRUE(screen.contains(shown));
    EXPECT_EQ(shown.left(), main.right() + 1) << "to the right when there is room, not at " << shown.x() << ","
                                               << shown.y();
}


// Right when there is room, else left, else below; always on the screen.
TEST(ProgressWindowBeside, RightElseLeftElseBelow) {
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("owner"));
    QtProgressWindow progress(&owner);
    const QRect screen = owner.screen()->availableGeometry();
    const QSize size = progress.widget().size();
    struct Case {
        const char* name;
        QRect main;
    };
    const int w = size.width() + 100, h = size.height() + 60;
    const Case cases[] = {
        {"room on the right", QRect(screen.left(), screen.top() + 30, w, h)},
        {"only room on the left", QRect(screen.right() - w, screen.top() + 30, w, h)},
        {"only room below", QRect(screen.left() + size.width() / 2, screen.top(), screen.width() - size.width(), h)},
    };
    for (const Case& c : cases) {
        owner.setGeometry(c.main);
        owner.show();
        ASSERT_TRUE(WaitFor([&] { return owner.isVisible(); }));
        QTest::qWait(50);  // the window system has placed it
        progress.show(1, Receiving(1));
        ASSERT_TRUE(WaitFor([&] { return progress.widget().isVisible(); }));
        QTest::qWait(50);
        const QRect main = owner.frameGeometry();
        const QRect shown = progress.widget().frameGeometry();
        EXPECT_FALSE(shown.intersects(main)) << c.name << ": progress " << shown.x() << "," << shown.y() << " "
                                             << shown.width() << "x" << shown.height() << ", main " << main.x() << ","
                                             << main.y() << " " << main.width() << "x" << main.height();
        EXPECT_TRUE(screen.contains(shown)) << c.name;
        progress.hideRow(1);
        owner.hide();
    }
}

// A second transfer's row makes it taller: still beside, still on the screen.
TEST(ProgressWindowBeside, GrownByARowItStaysOnTheScreenBesideTheMainWindow) {
    QWidget owner;
    QtProgressWindow progress(&owner);
    const QRect screen = owner.screen()->availableGeometry();
    owner.setGeometry(QRect(screen.left() + 10, screen.bottom() - 420, 600, 400));
    owner.show();
    QTest::qWait(50);
    progress.show(1, Receiving(1));
    ASSERT_TRUE(WaitFor([&] { return progress.widget().isVisible(); }));
    QTest::qWait(50);
    const int oneRow = progress.widget().height();
    progress.show(2, Receiving(2));
    QTest::qWait(50);
    const QRect shown = progress.widget().frameGeometry();
    ASSERT_GT(progress.widget().height(), oneRow);
    EXPECT_TRUE(screen.contains(shown)) << shown.y() << " + " << shown.height() << " below " << screen.bottom();
    EXPECT_FALSE(shown.intersects(owner.frameGeometry()));
}

}  // namespace
}  // namespace harbor

int main(int argc, char** argv) {
    // Offscreen unless an X server is named: a screen large enough for the
    // main window with room beside it.
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    QString config;
    if (platform.isEmpty() || platform == "offscreen") {
        config = QDir::temp().filePath(QStringLiteral("harbor-offscreen-%1.json").arg(QCoreApplication::applicationPid()));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 2560, "height": 1440,
                    "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        f.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!config.isEmpty()) QFile::remove(config);
    return result;
}
