// The round-trip model a link's T1 comes from: a channel's fixed time and
// air time per byte, learned from its acknowledgements, and no nonsense from
// samples that contradict each other.
#include <gtest/gtest.h>

#include "ax25/round_trip.h"

namespace harbor {
namespace {

TEST(RoundTripModel, LearnsTheChannelsRateAndFixedTime) {
    struct Case {
        const char* channel;
        float fixed, perByte;
    };
    for (const Case& c : {Case{"1200 bd", 0.8f, 8.0f / 1200.0f}, Case{"9600 bd", 0.3f, 8.0f / 9600.0f},
                          Case{"300 bd", 1.5f, 8.0f / 300.0f}}) {
        SCOPED_TRACE(c.channel);
        RoundTripModel m;
        for (int i = 0; i < 12; ++i) {
            const float bytes = i % 2 == 0 ? 276.0f : 1104.0f;
            m.add(bytes, c.fixed + c.perByte * bytes);
        }
        EXPECT_NEAR(m.fixed(), c.fixed, 0.05f);
        EXPECT_NEAR(m.expected(1104.0f), c.fixed + c.perByte * 1104.0f, 0.1f);
    }
}

TEST(RoundTripModel, ContradictingSamplesFallBackToWhatWasSeen) {
    // A larger window answered sooner than a smaller one: no negative rate,
    // and no fixed part far beyond every round trip seen.
    RoundTripModel m;
    m.add(928.0f, 9.0f);
    m.add(1104.0f, 8.1f);
    EXPECT_LE(m.fixed(), 3.0f) << "the fixed part is what no air time explains";
    EXPECT_LE(m.expected(1104.0f), 9.5f);
    EXPECT_GE(m.expected(1104.0f), 7.0f);
}

TEST(RoundTripModel, OneSizeOnAFastChannelIsNotTakenForSlowAir) {
    RoundTripModel m;
    for (int i = 0; i < 5; ++i) m.add(276.0f, 0.5f);
    EXPECT_NEAR(m.expected(276.0f), 0.5f, 0.01f);
    EXPECT_GE(m.fixed(), 0.0f);
}

// Sizes far apart answered in the same time: a fast channel and a far
// station that waits its turn, which a small frame waits for as well.
TEST(RoundTripModel, SizesFarApartAnsweredAlikeAreAFastChannel) {
    RoundTripModel m;
    m.add(110.0f, 3.0f);
    m.add(730.0f, 3.0f);
    EXPECT_GE(m.expected(290.0f), 2.9f);
    EXPECT_LE(m.expected(290.0f), 3.2f);
}

TEST(RoundTripModel, ASmallerFrameIsNotExpectedSooner) {
    // One size, answered more quickly than 1200 bd air would explain.
    RoundTripModel m;
    for (int i = 0; i < 3; ++i) m.add(220.0f, 1.2f);
    EXPECT_GE(m.expected(71.0f), 1.15f);
    EXPECT_NEAR(m.expected(220.0f), 1.2f, 0.05f);
}

TEST(RoundTripModel, ALateAnswerIsRememberedAndFades) {
    RoundTripModel m;
    for (int i = 0; i < 8; ++i) m.add(276.0f, 0.5f);
    EXPECT_LT(m.lateness(), 0.05f);
    m.add(276.0f, 2.0f);
    EXPECT_GT(m.lateness(), 1.3f);
    for (int i = 0; i < 30; ++i) m.add(276.0f, 0.5f);
    EXPECT_LT(m.lateness(), 0.1f);
}

}  // namespace
}  // namespace harbor
