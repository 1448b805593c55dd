// The progress window's Qt form shows the texts it is given, a row per
// channel; the console prints them as YAPP: lines, progress at most once a
// second.
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/console_progress.h"
#include "app/qt_progress_window.h"

namespace harbor {
namespace {

// Feeds the same transfer texts to the Qt window and to the console form and checks what each
// makes of them. This helper describes a running transfer with 1000 of 5000 bytes on the bar,
// whatever progress text it is given; tests change single fields for a finished or unknown-size
// one. Both forms are driven by show() with a channel and its texts, then hideRow() to end the
// row. The Qt form reports presses through onButton, while the console form takes its clock and
// output as replaceable functions, so its timing is tested without waiting.
ProgressTexts Running(const std::string& progress, const std::string& direction = "Receiving - Channel 3",
                      const std::string& name = "mail.txt") {
    ProgressTexts t;
    t.direction = direction;
    t.fileName = name;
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
    std::vector<int> pressed;
    w.onButton = [&](int channel) { pressed.push_back(channel); };
    w.show(3, Running("1000 of 5000 bytes"));
    // Searches the whole window and takes the first match, which is unambiguous only while there
    // is a single row; the tests with two rows look inside one channel's row instead.
    auto label = [&](const char* name) { return w.widget().findChild<QLabel*>(name)->text().toStdString(); };
    EXPECT_TRUE(w.widget().isVisible());
    EXPECT_EQ(w.widget().windowTitle().toStdString(), "Form1");
    EXPECT_EQ(label("lblDirection"), "Receiving - Channel 3");
    EXPECT_EQ(label("lblFileName"), "mail.txt");
    EXPECT_EQ(label("lblProgress"), "1000 of 5000 bytes");
    EXPECT_EQ(label("lblRate"), "Rate: 250 bytes/sec");
    EXPECT_EQ(label("lblTimeLeft"), "Time remaining: 00:16");
    EXPECT_EQ(label("lblTitle"), "Progress Of Packet Mail");
    EXPECT_EQ(label("Label6"), "Name of File");
    // One row: no channel heading, as the window always looked.
    EXPECT_FALSE(w.widget().findChild<QLabel*>("lblChannel")->isVisible());
    // A station's file name is never taken for markup.
    w.show(3, Running("1000 of 5000 bytes", "Receiving - Channel 3", "<b>big</b><img src=\"x.png\">"));
    EXPECT_EQ(label("lblFileName"), "<b>big</b><img src=\"x.png\">");
    // text() returns the raw string even when a label renders it as markup, so the format has to
    // be checked as well.
    EXPECT_EQ(w.widget().findChild<QLabel*>("lblFileName")->textFormat(), Qt::PlainText);
    auto* bar = w.widget().findChild<QProgressBar*>("ProgressBar1");
    EXPECT_EQ(bar->maximum(), 5000);
    EXPECT_EQ(bar->value(), 1000);
    auto* button = w.widget().findChild<QPushButton*>("cmdCancel");
    EXPECT_EQ(button->text().toStdString(), "Cancel");
    button->click();
    EXPECT_EQ(pressed, std::vector<int>{3});
    // A file of unknown size: an empty bar, not a busy one.
    ProgressTexts unknown = Running("0 of 0 bytes");
    unknown.barMaximum = 0;
    w.show(3, unknown);
    // Qt draws a bar whose minimum and maximum are both 0 as busy, so the window must put in a
    // maximum above 0. The value must drop to 0 too, although the texts still carry 1000.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    w.hideRow(3);
    // Hiding the last row hides the window with it.
    EXPECT_FALSE(w.widget().isVisible());
}

// The labels of one channel's row.
std::string RowLabel(QtProgressWindow& w, int channel, const char* name) {
    auto* row = w.widget().findChild<QWidget*>(QStringLiteral("channel%1").arg(channel));
    if (!row) return "<no row>";
    return row->findChild<QLabel*>(name)->text().toStdString();
}

// Null when the channel has never had a row, so callers that use it directly must have shown the
// channel first.
QPushButton* RowButton(QtProgressWindow& w, int channel) {
    auto* row = w.widget().findChild<QWidget*>(QStringLiteral("channel%1").arg(channel));
    return row ? row->findChild<QPushButton*>("cmdCancel") : nullptr;
}

bool RowShown(QtProgressWindow& w, int channel) {
    auto* row = w.widget().findChild<QWidget*>(QStringLiteral("channel%1").arg(channel));
    // isHidden() asks about the row itself. isVisible() would also be false for a row left showing
    // inside a hidden window, and could not tell the two apart.
    return row && !row->isHidden();
}

TEST(QtProgressWindow, ARowPerChannelEachWithItsOwnButton) {
    QtProgressWindow w;
    std::vector<int> pressed;
    w.onButton = [&](int channel) { pressed.push_back(channel); };
    // Channel 2 is shown first on purpose: the order checked below then cannot come from the order
    // of the calls.
    w.show(2, Running("100 of 30000 bytes", "Receiving - Channel 2", "small.txt"));
    w.show(1, Running("5000 of 2000000 bytes", "Receiving", "big.zip"));
    EXPECT_EQ(RowLabel(w, 1, "lblFileName"), "big.zip");
    EXPECT_EQ(RowLabel(w, 1, "lblProgress"), "5000 of 2000000 bytes");
    EXPECT_EQ(RowLabel(w, 2, "lblFileName"), "small.txt");
    // With two rows each says its channel, in channel order.
    EXPECT_EQ(RowLabel(w, 1, "lblChannel"), "Channel 1");
    EXPECT_EQ(RowLabel(w, 2, "lblChannel"), "Channel 2");
    EXPECT_TRUE(w.widget().findChild<QWidget*>("channel1")->findChild<QLabel*>("lblChannel")->isVisible());
    QCoreApplication::processEvents();  // the layout places the rows
    EXPECT_LT(w.widget().findChild<QWidget*>("channel1")->y(), w.widget().findChild<QWidget*>("channel2")->y());

    // The small one ends: its row says so and offers Close; the other keeps Cancel.
    ProgressTexts done = Running("Complete: small.txt", "Receiving - Channel 2", "small.txt");
    done.status = "Transfer Complete!";
    done.button = "Close";
    w.show(2, done);
    EXPECT_EQ(RowButton(w, 2)->text().toStdString(), "Close");
    // Showing new texts for one channel must leave the other row's button alone.
    EXPECT_EQ(RowButton(w, 1)->text().toStdString(), "Cancel");
    RowButton(w, 2)->click();
    EXPECT_EQ(pressed, std::vector<int>{2});
    w.hideRow(2);
    EXPECT_TRUE(w.widget().isVisible());
    EXPECT_FALSE(RowShown(w, 2));
    EXPECT_TRUE(RowShown(w, 1));
    // With one row left the heading goes again, so it depends on the rows showing now, not on how
    // many there have been.
    EXPECT_FALSE(w.widget().findChild<QWidget*>("channel1")->findChild<QLabel*>("lblChannel")->isVisible());

    // The one left is still there to cancel, and its button names its channel.
    w.show(1, Running("6000 of 2000000 bytes", "Receiving", "big.zip"));
    EXPECT_EQ(RowLabel(w, 1, "lblProgress"), "6000 of 2000000 bytes");
    RowButton(w, 1)->click();
    EXPECT_EQ(pressed, (std::vector<int>{2, 1}));
    // A row taken away from inside its own button's click.
    w.onButton = [&](int channel) { w.hideRow(channel); };
    // The button is still in the middle of its click when the handler takes its row away.
    // Destroying it there would return Qt into a freed object, so the row has to survive the call.
    RowButton(w, 1)->click();
    EXPECT_FALSE(w.widget().isVisible());
    EXPECT_FALSE(RowShown(w, 1));

    // A channel's next transfer has its row again, alone without a heading.
    w.show(2, Running("0 of 5000 bytes", "Sending - Channel 2", "again.txt"));
    EXPECT_TRUE(w.widget().isVisible());
    EXPECT_TRUE(RowShown(w, 2));
    EXPECT_FALSE(RowShown(w, 1));
    // The channel's finished transfer must leave nothing behind: the new file name replaces
    // small.txt.
    EXPECT_EQ(RowLabel(w, 2, "lblFileName"), "again.txt");
    EXPECT_FALSE(w.widget().findChild<QWidget*>("channel2")->findChild<QLabel*>("lblChannel")->isVisible());
}

TEST(ConsoleProgressWindow, StartProgressAtMostOnceASecondAndTheEnd) {
    ConsoleProgressWindow w;
    std::string out;
    // The clock stands still unless the test moves it; the lambda reads t by reference, so a later
    // += is seen at the next show().
    ConsoleProgressWindow::Clock::time_point t{};
    w.now = [&] { return t; };
    w.write = [&](std::string_view line) { out += line; };
    using std::chrono::milliseconds;
    w.show(3, Running("0 of 5000 bytes"));
    t += milliseconds(400);
    w.show(3, Running("500 of 5000 bytes"));   // too soon
    // Now at 1100 ms, more than a second after the start line at 0, so the next progress is
    // printed. The one at 1200 ms is only 100 ms after that line and is dropped.
    t += milliseconds(700);
    w.show(3, Running("1000 of 5000 bytes"));
    t += milliseconds(100);
    w.show(3, Running("1100 of 5000 bytes"));  // too soon
    ProgressTexts done = Running("Complete: mail.txt");
    done.status = "Transfer Complete!";
    done.button = "Close";
    // The end is printed at once, though the last line is only 100 ms old; the pace applies to
    // progress alone.
    w.show(3, done);
    // Taking away a finished row prints nothing; the same call on a running one reports a cancel.
    w.hideRow(3);
    EXPECT_EQ(out,
              "YAPP: CH 3: Receiving - Channel 3: mail.txt (5000 bytes)\n"
              "YAPP: CH 3: 1000 of 5000 bytes, Rate: 250 bytes/sec, Time remaining: 00:16\n"
              "YAPP: CH 3: Transfer Complete! mail.txt\n");
}

TEST(ConsoleProgressWindow, ALoneTransferOnChannel1KeepsItsLinesAndTwoNameTheirChannels) {
    ConsoleProgressWindow w;
    std::string out;
    ConsoleProgressWindow::Clock::time_point t{};
    w.now = [&] { return t; };
    w.write = [&](std::string_view line) { out += line; };
    w.show(1, Running("0 of 5000 bytes", "Receiving", "big.zip"));
    t += std::chrono::seconds(1);
    // Channel 1 is still alone here, so its line has no "CH 1:"; the same channel gets one at the
    // next step, when channel 2 is running too.
    w.show(1, Running("1000 of 5000 bytes", "Receiving", "big.zip"));
    w.show(2, Running("0 of 5000 bytes", "Sending - Channel 2", "note.txt"));
    t += std::chrono::seconds(1);
    // Each row keeps its own once-a-second pace.
    w.show(1, Running("2000 of 5000 bytes", "Receiving", "big.zip"));
    // Both channels last printed at 1 s and print again at 2 s: exactly one second is enough, and
    // the line just printed for channel 1 does not hold channel 2 back.
    w.show(2, Running("100 of 5000 bytes", "Sending - Channel 2", "note.txt"));
    ProgressTexts done = Running("Complete: note.txt", "Sending - Channel 2", "note.txt");
    done.status = "Transfer Complete!";
    done.button = "Close";
    w.show(2, done);
    w.hideRow(2);
    t += std::chrono::seconds(1);
    // Channel 2 has gone, so the prefix is dropped again in the middle of the transfer.
    w.show(1, Running("3000 of 5000 bytes", "Receiving", "big.zip"));
    w.hideRow(1);
    EXPECT_EQ(out,
              "YAPP: Receiving: big.zip (5000 bytes)\n"
              "YAPP: 1000 of 5000 bytes, Rate: 250 bytes/sec, Time remaining: 00:16\n"
              "YAPP: CH 2: Sending - Channel 2: note.txt (5000 bytes)\n"
              "YAPP: CH 1: 2000 of 5000 bytes, Rate: 250 bytes/sec, Time remaining: 00:16\n"
              "YAPP: CH 2: 100 of 5000 bytes, Rate: 250 bytes/sec, Time remaining: 00:16\n"
              "YAPP: CH 2: Transfer Complete! note.txt\n"
              "YAPP: 3000 of 5000 bytes, Rate: 250 bytes/sec, Time remaining: 00:16\n"
              "YAPP: Transfer Cancelled big.zip\n");
}

TEST(ConsoleProgressWindow, CancelWhileRunningIsSaid) {
    ConsoleProgressWindow w;
    std::string out;
    w.write = [&](std::string_view line) { out += line; };
    // No clock is set here: a start and a cancel are printed whatever the time between them.
    w.show(3, Running("0 of 5000 bytes"));
    w.hideRow(3);
    EXPECT_EQ(out,
              "YAPP: CH 3: Receiving - Channel 3: mail.txt (5000 bytes)\n"
              "YAPP: CH 3: Transfer Cancelled mail.txt\n");
}

}  // namespace
}  // namespace harbor

int main(int argc, char** argv) {
    // Qt picks its platform when QApplication is constructed, so this has to come first; it also
    // overrides any value already set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets cannot be created without an application object, so it is made before the tests run
    // and outlives them.
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
