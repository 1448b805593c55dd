/*
 * Drives the KISS receive and encode functions with hand-made bytes and compares the frames and
 * the leftover bytes with what is expected. Cut owns one receive buffer and handles each piece in
 * two steps, appending it and then extracting whatever is complete, so a frame may span several
 * pieces. The stream table runs every case in a fresh Cut, so no state passes between cases. The
 * buffer tests pin growth, the size cap and a throwing handler, and the last tests check the
 * encoder by itself.
 */
#include <gtest/gtest.h>

#include "kiss/kiss_codec.h"
#include "kiss/kiss_receiver.h"
#include "support/frames.h"

namespace harbor {
namespace {

using test::Hex;

struct Cut {
    KissState kiss;
    std::vector<std::string> frames;
    Cut() { KissResetBuffer(kiss); }
    void feed(const Bytes& bytes) {
        KissAppendBytes(kiss, bytes);
        KissExtractFrames(kiss, [&](ByteView f) {
            // f begins with the command byte. The payload is empty for a command byte alone and
            // for commands such as 1, 6 or 0xFF, so those frames leave no entry in frames.
            ByteView ax25 = KissDataPayload(f);
            if (!ax25.empty()) frames.push_back(Hex(ax25));
        });
    }
    // The buffer is larger than its contents, 8193 bytes straight after a reset, so only the first
    // KissRxCount bytes are pending input.
    std::string held() const { return Hex(ByteView(kiss.KissRxBuffer.data(), static_cast<std::size_t>(kiss.KissRxCount))); }
};

struct StreamCase {
    const char* name;
    std::vector<Bytes> pieces;
    std::vector<std::string> frames;
    std::string held;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class KissStream : public testing::TestWithParam<StreamCase> {};

TEST_P(KissStream, CutsFramesAndKeepsTheRest) {
    Cut cut;
    for (const auto& piece : GetParam().pieces) cut.feed(piece);
    EXPECT_EQ(cut.frames, GetParam().frames);
    EXPECT_EQ(cut.held(), GetParam().held);
}

// The 0xC0 that closes a frame stays held because it may also open the next one. In shared_fend,
// C0 00 41 C0 yields 41, then that same last C0 with 00 42 C0 yields 42, and one C0 remains.
INSTANTIATE_TEST_SUITE_P(
    Streams, KissStream,
    testing::Values(
        StreamCase{"own_fends", {{0xC0, 0, 0x41, 0xC0, 0xC0, 0, 0x42, 0xC0}}, {"41", "42"}, "C0"},
        StreamCase{"shared_fend", {{0xC0, 0, 0x41, 0xC0, 0, 0x42, 0xC0}}, {"41", "42"}, "C0"},
        StreamCase{"second_piece_without_opening_fend", {{0xC0, 0, 0x41, 0xC0}, {0, 0x42, 0xC0}}, {"41", "42"}, "C0"},
        StreamCase{"frame_split_across_pieces", {{0xC0, 0, 0x41, 0x42}, {0x43, 0xC0}}, {"41 42 43"}, "C0"},
        StreamCase{"partial_frame_kept", {{0xC0, 0, 0x41, 0x42}}, {}, "C0 00 41 42"},
        StreamCase{"noise_before_frame_dropped", {{0x55, 0x66, 0xC0, 0, 0x41}}, {}, "C0 00 41"},
        StreamCase{"noise_only_empties", {{0x55, 0x66, 0x77}}, {}, ""},
        StreamCase{"escapes", {{0xC0, 0, 0x41, 0xDB, 0xDC, 0x42, 0xDB, 0xDD, 0x43, 0xC0}}, {"41 C0 42 DB 43"}, "C0"},
        StreamCase{"unknown_escape_keeps_byte", {{0xC0, 0, 0x41, 0xDB, 0x44, 0xC0}}, {"41 44"}, "C0"},
        StreamCase{"trailing_escape_dropped", {{0xC0, 0, 0x41, 0xDB, 0xC0}}, {"41"}, "C0"},
        StreamCase{"command_byte_alone", {{0xC0, 0, 0xC0}}, {}, "C0"},
        StreamCase{"non_data_commands_dropped", {{0xC0, 1, 0x41, 0xC0, 0xC0, 6, 0x41, 0xC0, 0xC0, 0xFF, 0x41, 0xC0}}, {}, "C0"},
        StreamCase{"data_on_other_ports", {{0xC0, 0x10, 0x41, 0xC0, 0xC0, 0x20, 0x42, 0xC0}}, {"41", "42"}, "C0"},
        StreamCase{"empty_frames_skipped", {{0xC0, 0xC0, 0xC0, 0, 0x41, 0xC0}}, {"41"}, "C0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The buffer keeps one byte more than it needs: 8192 bytes fit in 8193, and the next byte makes it
// grow by 4096 to 12289. Both sides of the old boundary are checked for surviving contents.
TEST(KissBuffer, GrowsInStepsAndKeepsContents) {
    KissState kiss;
    KissResetBuffer(kiss);
    EXPECT_EQ(kiss.KissRxBuffer.size(), 8193u);
    KissAppendBytes(kiss, Bytes(8192, 0x11));
    EXPECT_EQ(kiss.KissRxBuffer.size(), 8193u);
    KissAppendBytes(kiss, Bytes{0x22});
    EXPECT_EQ(kiss.KissRxBuffer.size(), 12289u);
    EXPECT_EQ(kiss.KissRxBuffer[8192], 0x22);
    EXPECT_EQ(kiss.KissRxBuffer[8191], 0x11);
    EXPECT_EQ(kiss.KissRxCount, 8193);
}

TEST(KissBuffer, UnclosedFrameIsDroppedAtTheCapAndReceivingGoesOn) {
    Cut cut;
    Bytes opening{0xC0, 0x00};
    cut.feed(opening);
    cut.feed(Bytes(kKissBufferCap, 0x41));
    EXPECT_LE(cut.kiss.KissRxCount, kKissBufferCap);
    cut.feed({0xC0, 0x00, 0x42, 0xC0});
    ASSERT_FALSE(cut.frames.empty());
    // Only the last frame is compared, so the test leaves open what becomes of the overlong run
    // before it.
    EXPECT_EQ(cut.frames.back(), "42");
    EXPECT_LE(cut.kiss.KissRxBuffer.size(), static_cast<std::size_t>(kKissBufferCap + kKissGrowStep + 1));
}

TEST(KissBuffer, AFailureInTheHandlerHandsNoFrameOverTwice) {
    KissState kiss;
    KissResetBuffer(kiss);
    KissAppendBytes(kiss, Bytes{0xC0, 0, 0x41, 0xC0, 0, 0x42, 0xC0, 0, 0x43, 0xC0});
    std::vector<int> seen;
    auto sink = [&](ByteView f) {
        // f[0] is the command byte, so f[1] is the first data byte. The second extraction must
        // resume at 0x43, which means a frame counts as consumed even when its handler throws.
        seen.push_back(f[1]);
        if (f[1] == 0x42) throw std::runtime_error("bad frame");
    };
    EXPECT_THROW(KissExtractFrames(kiss, sink), std::runtime_error);
    KissExtractFrames(kiss, sink);
    EXPECT_EQ(seen, (std::vector<int>{0x41, 0x42, 0x43}));
}

TEST(KissEncode, EscapesSpecialBytes) {
    EXPECT_EQ(Hex(KissEncodeFrame(Bytes{0x41, 0xC0, 0xDB, 0x42})), "C0 00 41 DB DC DB DD 42 C0");
}

// Two FENDs and the command byte add 3, so 4094 plain bytes give 4097. The limit applies after
// escaping: 2048 bytes of 0xC0 double to 4096, come to 4099 with the framing, and are refused with
// an empty result.
TEST(KissEncode, LongestFrameFitsAndOneMoreByteDoesNot) {
    EXPECT_EQ(KissEncodeFrame(Bytes(4094, 0x41)).size(), 4097u);
    EXPECT_TRUE(KissEncodeFrame(Bytes(4095, 0x41)).empty());
    EXPECT_TRUE(KissEncodeFrame(Bytes(2048, 0xC0)).empty());
}

}  // namespace
}  // namespace harbor
