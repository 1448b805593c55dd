// An AGW engine link without I/O: bytes from the engine in, the radio port's
// frames out; frames to send in, messages for the engine out.
#include <gtest/gtest.h>

#include "agw/agw_raw_link.h"
#include "support/frames.h"

namespace harbor {
namespace {

using test::Hex;

// Keeps the frames the link passes on, as hex text that compares and prints easily. The time is an
// argument, so the tests need no clock.
struct Engine {
    AgwRawLink link;
    std::vector<std::string> heard;
    void receive(const Bytes& bytes, int radioPort, float now) {
        link.receive(bytes, radioPort, now, [this](ByteView ax25) { heard.push_back(Hex(ax25)); });
    }
};

const Bytes kFrame = test::UiFrame("CQ", "PEER", "hi");

TEST(AgwRawLink, OpeningAsksForRawFramesAndForgetsWhatWasHeld) {
    Engine e;
    const Bytes raw = test::AgwRaw(kFrame, 2);
    // 20 bytes are less than the 36-byte header, so the link cannot yet know the length of the
    // message.
    e.receive(Bytes(raw.begin(), raw.begin() + 20), 2, 0.0f);
    const auto asked = test::Unagw(e.link.open(2));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, 'k');
    // The tail begins in the middle of a header. The link has to pass over it and still find the
    // whole message that follows.
    e.receive(Bytes(raw.begin() + 20, raw.end()), 2, 0.0f);
    EXPECT_TRUE(e.heard.empty()) << "half a message from before is not glued to a new link's bytes";
    e.receive(raw, 2, 0.0f);
    EXPECT_EQ(e.heard, std::vector<std::string>{Hex(kFrame)});
}

TEST(AgwRawLink, TheRadioPortsRawFramesComeOutWhateverTheReads) {
    Engine e;
    Bytes stream = test::AgwRaw(test::UiFrame("CQ", "OTHER", "x"), 0);
    for (const Bytes& more : {test::Agw({2, 'T', 0, "PEER", "CQ", {1, 2, 3}}), test::AgwRaw(kFrame, 2)})
        stream.insert(stream.end(), more.begin(), more.end());
    // One byte per call is the hardest split. Of the three messages only the last is both raw and
    // from port 2; the first is raw but from port 0, and the second is of another kind.
    for (std::size_t at = 0; at < stream.size(); ++at) e.receive(Bytes{stream[at]}, 2, 0.0f);
    EXPECT_EQ(e.heard, std::vector<std::string>{Hex(kFrame)});
}

TEST(AgwRawLink, AFrameSentIsAKMessageAndItsEchoIsNotHeard) {
    Engine e;
    const Bytes ours = test::UiFrame("CQ", "N0CALL", "beacon");
    const auto sent = test::Unagw(e.link.send(ours, 1, "N0CALL", "CQ", 5.0f));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, 'K');
    EXPECT_EQ(sent[0].port, 1);
    EXPECT_EQ(sent[0].from, "N0CALL");
    EXPECT_EQ(sent[0].to, "CQ");
    // The first data byte is the radio port, so the comparison starts behind it.
    EXPECT_EQ(Hex(ByteView(sent[0].data).subspan(1)), Hex(ours));

    // The echo arrives a second after the frame was sent, on the same port and with the same
    // bytes.
    e.receive(test::AgwRaw(ours, 1), 1, 6.0f);
    EXPECT_TRUE(e.heard.empty()) << "our own frame coming back";
    e.receive(test::AgwRaw(ours, 1), 1, 7.0f);
    EXPECT_EQ(e.heard, std::vector<std::string>{Hex(ours)}) << "one frame sent excuses one echo";
    // A frame that is refused gives no bytes at all, so there is nothing to write to the socket.
    EXPECT_TRUE(e.link.send(Bytes(9000, 0x41), 1, "N0CALL", "CQ", 8.0f).empty()) << "too long for the engine";
}

}  // namespace
}  // namespace harbor
