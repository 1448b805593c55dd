// The progress window's texts: rate, time left, sizes unknown, midnight.
#include <gtest/gtest.h>

#include "yapp/yapp_progress.h"

namespace harbor {
namespace {

struct RateCase {
    const char* name;
    // Times are seconds since midnight, so a later moment can have the smaller number.
    float start;
    float now;
    std::uint64_t bytes;
    // 0 stands for a size that is not known.
    std::uint64_t size;
    const char* progress;
    const char* rate;
    const char* timeLeft;
};

class ProgressTexts : public testing::TestWithParam<RateCase> {};

TEST_P(ProgressTexts, AsShown) {
    const auto c = GetParam();
    YappProgress p;
    // The start time given here is the base for the rate, so it has to come before the first
    // update.
    p.start(c.start, "Receiving", "mail.txt", c.size);
    p.update(c.now, c.bytes, c.size);
    EXPECT_EQ(p.texts().progress, c.progress);
    EXPECT_EQ(p.texts().rate, c.rate);
    EXPECT_EQ(p.texts().timeLeft, c.timeLeft);
}

// The first case works out as 1000 bytes in 4 s = 250 a second, and 4000 left / 250 = 16 s. At 1
// byte a second 7500 s remain, shown as 125:00 since minutes do not roll over into hours. From
// 86398 to 2 is also 4 s, counted across midnight. With no time passed there is no rate yet, and
// with size 0 the update leaves even the byte count at its start.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressTexts,
    testing::Values(
        RateCase{"FourSecondsInto5000", 100.0f, 104.0f, 1000, 5000, "1000 of 5000 bytes", "Rate: 250 bytes/sec",
                 "Time remaining: 00:16"},
        RateCase{"MinutesBeyondTwoDigits", 0.0f, 1.0f, 1, 7501, "1 of 7501 bytes", "Rate: 1 bytes/sec",
                 "Time remaining: 125:00"},
        RateCase{"SizeUnknownStaysAtStart", 10.0f, 20.0f, 3000, 0, "0 of 0 bytes", "Rate: calculating...",
                 "Time remaining: --:--"},
        RateCase{"NoTimeYet", 10.0f, 10.0f, 300, 5000, "300 of 5000 bytes", "Rate: calculating...",
                 "Time remaining: --:--"},
        RateCase{"AcrossMidnight", 86398.0f, 2.0f, 1000, 5000, "1000 of 5000 bytes", "Rate: 250 bytes/sec",
                 "Time remaining: 00:16"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Progress, CompleteThenHiddenTwoSecondsLater) {
    YappProgress p;
    p.start(50.0f, "Sending - Channel 2", "a.bin", 10);
    EXPECT_EQ(p.texts().button, "Cancel");
    EXPECT_EQ(p.texts().status, "Transferring...");
    p.complete(51.0f, "a.bin");
    EXPECT_EQ(p.texts().status, "Transfer Complete!");
    EXPECT_EQ(p.texts().progress, "Complete: a.bin");
    EXPECT_EQ(p.texts().timeLeft, "Done");
    // The bar is full although no update was ever made: completing sets it to the size.
    EXPECT_EQ(p.texts().barValue, 10u);
    EXPECT_EQ(p.texts().button, "Close");
    // The two seconds run from the completion at 51, so 52.9 is too early and 53.0 is just enough.
    // A true from tick marks the moment the window goes away.
    EXPECT_FALSE(p.tick(52.9f));
    EXPECT_TRUE(p.tick(53.0f));
    EXPECT_FALSE(p.visible());
}

TEST(Progress, AnEndThatIsNoSuccessSaysSo) {
    YappProgress p;
    p.start(50.0f, "Receiving", "a.bin", 1000);
    p.update(52.0f, 400, 1000);
    // The count stays at the last update, so the user can see how far the transfer came.
    p.ended(53.0f, "Transfer Interrupted");
    EXPECT_EQ(p.texts().status, "Transfer Interrupted");
    EXPECT_EQ(p.texts().progress, "400 of 1000 bytes");
    EXPECT_EQ(p.texts().button, "Close");
    // Late news of the old transfer changes nothing.
    p.update(54.0f, 500, 1000);
    EXPECT_EQ(p.texts().progress, "400 of 1000 bytes");
}

}  // namespace
}  // namespace harbor
