// A KISS link's receiving without I/O: held bytes and the time in, the
// radio port's AX.25 frames out.
#include <gtest/gtest.h>

#include "kiss/kiss_codec.h"
#include "kiss/kiss_link.h"
#include "support/frames.h"

namespace harbor {
namespace {

using test::Hex;

// Keeps the receive state of a link and, as hex, the frames cut from it. The sink captures this
// object's address, so the object must outlive it and stay where it is.
struct Link {
    KissState kiss;
    std::vector<std::string> frames;
    Link() { KissResetBuffer(kiss); }
    Ax25FrameSink sink() {
        return [this](ByteView ax25) { frames.push_back(Hex(ax25)); };
    }
};

// The third frame is no data frame, so it stays out even with port -1, which takes data from any
// port. The 0xC0 inside the last frame is also the frame delimiter; it is escaped on the wire and
// must come out whole.
TEST(KissLink, OnlyTheRadioPortsDataFramesComeOut) {
    Link link;
    Bytes stream = KissEncodeFrame(Bytes{0x01}, 0);
    for (const Bytes& more : {KissEncodeFrame(Bytes{0x02}, 1), KissWrap(Bytes{0x16, 0x09}),  // TX delay for port 1
                              KissEncodeFrame(Bytes{0x03, 0xC0}, 1)})
        stream.insert(stream.end(), more.begin(), more.end());
    KissAppendBytes(link.kiss, stream);
    KissCutFrames(link.kiss, 1, link.sink());
    EXPECT_EQ(link.frames, (std::vector<std::string>{"02", "03 C0"}));

    Link any;
    KissAppendBytes(any.kiss, stream);
    KissCutFrames(any.kiss, -1, any.sink());
    EXPECT_EQ(any.frames, (std::vector<std::string>{"01", "02", "03 C0"}));
}

TEST(KissLink, BytesThatComeInWhileAFrameIsHandledAreCutByTheSamePassOnce) {
    Link link;
    const Bytes second = KissEncodeFrame(Bytes{0x22});
    KissAppendBytes(link.kiss, KissEncodeFrame(Bytes{0x11}));
    // The type is written out because the lambda passes itself on to the inner cut. Only the first
    // frame brings more bytes; otherwise each frame would add another without end.
    Ax25FrameSink sink = [&](ByteView ax25) {
        link.frames.push_back(Hex(ax25));
        if (link.frames.size() == 1) {
            // The frame's answer brought more bytes and a cut of its own.
            KissAppendBytes(link.kiss, second);
            KissCutFrames(link.kiss, 0, sink);
        }
    };
    KissCutFrames(link.kiss, 0, sink);
    EXPECT_EQ(link.frames, (std::vector<std::string>{"11", "22"}));
}

TEST(KissLink, SerialBytesAreCutOnceQuietAndAHalfFrameWaits) {
    Link link;
    EXPECT_FALSE(KissQuietWait(link.kiss, 10.0f)) << "nothing held: no deadline";
    Bytes bytes = KissEncodeFrame(Bytes{0x41});
    bytes.insert(bytes.end(), {0xC0, 0x00, 0x42});  // the next frame, begun
    KissAppendBytes(link.kiss, bytes);
    EXPECT_EQ(KissQuietWait(link.kiss, 10.0f), 0.0f) << "new bytes: the step notes them now";
    KissQuietStep(link.kiss, 10.0f, 0, link.sink());
    EXPECT_TRUE(link.frames.empty());
    EXPECT_NEAR(*KissQuietWait(link.kiss, 10.02f), 0.03f, 1e-4);
    KissQuietStep(link.kiss, 10.04f, 0, link.sink());
    EXPECT_TRUE(link.frames.empty()) << "not yet quiet";
    KissQuietStep(link.kiss, 10.05f, 0, link.sink());
    EXPECT_EQ(link.frames, (std::vector<std::string>{"41"}));

    KissAppendBytes(link.kiss, Bytes{0x43, 0xC0});
    KissQuietStep(link.kiss, 10.06f, 0, link.sink());
    KissQuietStep(link.kiss, 10.12f, 0, link.sink());
    EXPECT_EQ(link.frames, (std::vector<std::string>{"41", "42 43"})) << "the rest of the frame joins its start";
}

}  // namespace
}  // namespace harbor
