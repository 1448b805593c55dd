// The progress window's Qt form shows the texts it is given; the console
// prints them as YAPP: lines, progress at most once a second.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/console_progress.h"
#include "app/qt_progress_window.h"

namespace harbor {
namespace {

ProgressTexts Running(const std::string& progress) {
    ProgressTexts t;
    t.direction = "Receiving - Channel 3";
    t.fileName = "mail.txt";
    t.status = "Transferring...";
    t.progress = progress;
    t.rate = "Rate: 250 bytes/sec";
    t.timeLeft = "Time remaining: 00:16";
    t.button = "Cancel";
    t.barMaximum = 5000;
    t.barValue = 1000;
    return t;
}

TEST(QtProgressWindow, ShowsTheTextsAndReportsItsButton) {
    QtProgressWindow w;
    int pressed = 0;
    w.onButton = [&] { ++pressed; };
    w.show(Running("1000 of 5000 bytes"));
    auto label = [&](const char* name) { return w.widget().findChild<QLabel*>(name)->text().toStdString(); };
    EXPECT_TRUE(w.widget().isVisible());
    EXPECT_EQ(w.widget().windowTitle().toStdString(), "Form1");
    EXPECT_EQ(label("lblDirection"), "Receiving - Channel 3");
    EXPECT_EQ(label("lblFileName"), "mail.txt");
    EXPECT_EQ(label("lblProgress"), "1000 of 5000 bytes");
    EXPECT_EQ(label("lblRate"), "Rate: 250 bytes/sec");
    EXPECT_EQ(label("lblTimeLeft"), "Time remaining: 00:16");
    EXPECT_EQ(label("lblTitle"), "Progress Of Packet Mail");
    auto* bar = w.widget().findChild<QProgressBar*>("ProgressBar1");
    EXPECT_EQ(bar->maximum(), 5000);
    EXPECT_EQ(bar->value(), 1000);
    auto* button = w.widget().findChild<QPushButton*>("cmdCancel");
    EXPECT_EQ(button->text().toStdString(), "Cancel");
    button->click();
    EXPECT_EQ(pressed, 1);
    // A file of unknown size: an empty bar, not a busy one.
    ProgressTexts unknown = Running("0 of 0 bytes");
    unknown.barMaximum = 0;
    w.show(unknown);
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    w.hide();
    EXPECT_FALSE(w.widget().isVisible());
}

TEST(ConsoleProgressWindow, StartProgressAtMostOnceASecondAndTheEnd) {
    ConsoleProgressWindow w;
    std::string out;
    ConsoleProgressWindow::Clock::time_point t{};
    w.now = [&] { return t; };
    w.write = [&](std::string_view line) { out += line; };
    using std::chrono::milliseconds;
    w.show(Running("0 of 5000 bytes"));
    t += milliseconds(400);
    w.show(Running("500 of 5000 bytes"));   // too soon
    t += milliseconds(700);
    w.show(Running("1000 of 5000 bytes"));
    t += milliseconds(100);
    w.show(Running("1100 of 5000 bytes"));  // too soon
    ProgressTexts done = Running("Complete: mail.txt");
    done.status = "Transfer Complete!";
    done.button = "Close";
    w.show(done);
    w.hide();
    EXPECT_EQ(out,
              "YAPP: Receiving - Channel 3: mail.txt (5000 bytes)\n"
              "YAPP: 1000 of 5000 bytes, Rate: 250 bytes/sec, Time remaining: 00:16\n"
              "YAPP: Transfer Complete! mail.txt\n");
}

TEST(ConsoleProgressWindow, CancelWhileRunningIsSaid) {
    ConsoleProgressWindow w;
    std::string out;
    w.write = [&](std::string_view line) { out += line; };
    w.show(Running("0 of 5000 bytes"));
    w.hide();
    EXPECT_EQ(out, "YAPP: Receiving - Channel 3: mail.txt (5000 bytes)\nYAPP: Transfer Cancelled mail.txt\n");
}

}  // namespace
}  // namespace harbor

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
