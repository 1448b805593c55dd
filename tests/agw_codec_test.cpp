// The AGW codec on its own: the header on the wire, the messages the
// terminal sends, the receive buffer's cutting and resyncing, and the memory
// of sent frames that tells an echo.
#include <algorithm>

#include <gtest/gtest.h>

#include "agw/agw_frame.h"
#include "agw/agw_receiver.h"
#include "agw/sent_frames.h"
#include "support/frames.h"

namespace harbor {
namespace {

// Joins the parts in order, so that an expected payload can be written as its leading byte
// followed by the frame.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(AgwCodec, HeaderLayoutOnTheWire) {
    AgwHeader h;
    h.port = 2;
    h.kind = 'K';
    h.pid = 0xF0;
    h.callFrom = "N0CALL-15";
    h.callTo = "TOOLONGCALL";
    h.user = 0x01020304;
    const Bytes data = {0x20, 0xAA, 0xBB};
    const Bytes wire = EncodeAgwFrame(h, data);
    // The data length sits at offset 28 and the user word at 32, both low byte first. h never sets
    // the length, so the 3 has to come from the size of data.
    const Bytes want = {2, 0, 0, 0, 'K', 0, 0xF0, 0,
                        'N', '0', 'C', 'A', 'L', 'L', '-', '1', '5', 0,
                        'T', 'O', 'O', 'L', 'O', 'N', 'G', 'C', 'A', 0,   // cut to 9 characters
                        3, 0, 0, 0, 4, 3, 2, 1, 0x20, 0xAA, 0xBB};
    EXPECT_EQ(test::Hex(wire), test::Hex(want));
    const auto back = DecodeAgwHeader(wire);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->port, 2);
    EXPECT_EQ(back->kind, 'K');
    EXPECT_EQ(back->pid, 0xF0);
    EXPECT_EQ(back->callFrom, "N0CALL-15");
    // Each call has ten bytes on the wire and the last one is the terminating zero, so the two
    // letters cut by the encoder cannot come back.
    EXPECT_EQ(back->callTo, "TOOLONGCA");
    EXPECT_EQ(back->dataLength, 3u);
    EXPECT_EQ(back->user, 0x01020304u);
}

TEST(AgwCodec, MessagesTheTerminalSends) {
    const Bytes ua = test::UFrame("PEER", "N0CALL", 0x73, false);
    struct Case {
        const char* name;
        Bytes wire;
        test::AgwMessage want;
    };
    const Case cases[] = {
        {"raw monitoring on", AgwRawMonitoringRequest(0), {0, 'k', 0, "", "", {}}},
        {"raw monitoring, port 3", AgwRawMonitoringRequest(3), {3, 'k', 0, "", "", {}}},
        {"raw frame, port 0", AgwRawFrameMessage(0, "N0CALL", "PEER", ua),
         {0, 'K', 0, "N0CALL", "PEER", Cat({{0x00}, ua})}},
        {"raw frame, port 15: the port in the leading byte's high nibble", AgwRawFrameMessage(15, "N0CALL", "PEER", ua),
         {15, 'K', 0, "N0CALL", "PEER", Cat({{0xF0}, ua})}},
    };
    for (const auto& c : cases) {
        const auto got = test::Unagw(c.wire);
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(got[0].port, c.want.port) << c.name;
        EXPECT_EQ(got[0].kind, c.want.kind) << c.name;
        EXPECT_EQ(got[0].from, c.want.from) << c.name;
        EXPECT_EQ(got[0].to, c.want.to) << c.name;
        EXPECT_EQ(test::Hex(got[0].data), test::Hex(c.want.data)) << c.name;
        // Comparing the whole size catches stray bytes before or after the message, whatever the
        // parsed fields say.
        EXPECT_EQ(c.wire.size(), kAgwHeaderLength + c.want.data.size()) << c.name;
    }
    // What cannot go is not built.
    EXPECT_TRUE(AgwRawFrameMessage(16, "N0CALL", "PEER", ua).empty());
    // Both sides of the range 0 to 15 are tried. Port 16 moved into the high nibble would be
    // 0x100, which does not fit the leading byte, so the result is empty and not a message for
    // another port.
    EXPECT_TRUE(AgwRawFrameMessage(-1, "N0CALL", "PEER", ua).empty());
    EXPECT_TRUE(AgwRawFrameMessage(0, "N0CALL", "PEER", {}).empty());
    EXPECT_TRUE(AgwRawMonitoringRequest(16).empty());
    EXPECT_TRUE(EncodeAgwFrame(AgwHeader{}, Bytes(kMaxAgwDataLength + 1, 0)).empty());
}

TEST(AgwCodec, RawFramePayloadIsTheFrameBehindTheLeadingByte) {
    const Bytes ui = test::UiFrame("CQ", "PEER", "hello");
    AgwFrame k{{0, 'K', 0, "PEER", "CQ", 0, 0}, Cat({{0x00}, ui})};
    EXPECT_EQ(test::Hex(AgwRawFramePayload(k)), test::Hex(ui));
    // One byte of data is a leading byte with nothing behind it, so there is no frame to return.
    AgwFrame leadOnly{{0, 'K', 0, "", "", 0, 0}, {0x00}};
    EXPECT_TRUE(AgwRawFramePayload(leadOnly).empty());
    // The data is the same as in k above; the kind alone makes the payload empty.
    AgwFrame monitor{{0, 'U', 0, "PEER", "CQ", 0, 0}, Cat({{0x00}, ui})};
    EXPECT_TRUE(AgwRawFramePayload(monitor).empty());
}

// Every message the receiver gives back, as "kind:data-hex" lines.
std::vector<std::string> Cut(AgwReceiver& r, const std::vector<Bytes>& reads) {
    std::vector<std::string> out;
    // The receiver is drained after each read. Messages completed by one read come out together,
    // and an unfinished one stays in r for the read that follows.
    for (const auto& read : reads) {
        r.append(read);
        while (auto m = r.next()) out.push_back(std::string(1, m->header.kind) + ":" + test::Hex(m->data));
    }
    return out;
}

Bytes Message(char kind, const Bytes& data, int port = 0) { return test::Agw({port, kind, 0, "N0CALL-1", "PEER", data}); }

TEST(AgwReceiver, CutsAStreamIntoMessages) {
    const Bytes k = Message('K', {0x00, 0x11, 0x22});
    const Bytes x = Message('X', {0x01});
    const Bytes empty = Message('k', {});
    Bytes absurd = Message('K', {});
    // These four bytes are the data length, so the header claims 4294967295 bytes. Waiting for
    // them would block the stream for good.
    absurd[28] = absurd[29] = absurd[30] = absurd[31] = 0xFF;
    Bytes overMax = Message('K', {});
    const std::uint32_t over = kMaxAgwDataLength + 1;
    // Writes the length low byte first, one byte per turn. Together with atMax this pins the limit
    // from both sides: the maximum is accepted, one more is not.
    for (int i = 0; i < 4; ++i) overMax[28 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(over >> (8 * i));
    Bytes notALetter = Message('K', {0x00, 0x11});
    notALetter[4] = '#';
    Bytes reservedSet = Message('K', {0x00, 0x11});
    // Offset 5 lies between the kind and the pid and is zero in a proper header, so a single set
    // bit there is enough to refuse it.
    reservedSet[5] = 1;
    Bytes portTooHigh = Message('K', {0x00, 0x11}, kMaxAgwPortNumber + 1);
    const Bytes atMax = Message('K', Bytes(kMaxAgwDataLength, 0x5A));
    const std::string kLine = "K:00 11 22";
    const std::string xLine = "X:01";

    // Clean streams give exactly their messages.
    struct Case {
        const char* name;
        std::vector<Bytes> reads;
        std::vector<std::string> want;
    };
    // One read per byte puts a split at each possible place, inside the header, between header and
    // data, and between the two messages.
    std::vector<Bytes> byteByByte;
    for (auto b : Cat({k, x})) byteByByte.push_back({b});
    const Case clean[] = {
        {"one message", {k}, {kLine}},
        {"two in one read", {Cat({k, x})}, {kLine, xLine}},
        {"a byte at a time", byteByByte, {kLine, xLine}},
        {"no data", {empty}, {"k:"}},
        {"the highest port", {Message('K', {0x00, 0x11, 0x22}, kMaxAgwPortNumber)}, {kLine}},
        {"split inside the header", {Bytes(k.begin(), k.begin() + 20), Bytes(k.begin() + 20, k.end())}, {kLine}},
        {"unfinished data waits", {Bytes(k.begin(), k.end() - 1)}, {}},
        {"a length at the limit is taken", {Cat({atMax, k})}, {"K:" + test::Hex(Bytes(kMaxAgwDataLength, 0x5A)), kLine}},
    };
    for (const auto& c : clean) {
        // A new receiver for each case keeps the unfinished message of one case from running into
        // the next, and lets the dropped count start at zero.
        AgwReceiver r;
        EXPECT_EQ(Cut(r, c.reads), c.want) << c.name;
        EXPECT_EQ(r.droppedBytes(), 0u) << c.name;
    }

    // After garbage the receiver slides a byte at a time until a header
    // fits: the garbage is counted and dropped, and the messages after it
    // come out whole.
    const std::pair<const char*, Bytes> garbage[] = {
        {"bytes that are no header", {0xC0, 0x00, 0xDB, 0x55, 0x01}},
        {"an absurd length", absurd},
        {"a length one over the limit", overMax},
        {"a kind that is no letter", notALetter},
        {"a reserved byte set", reservedSet},
        {"a port no engine has", portTooHigh},
    };
    for (const auto& [name, junk] : garbage) {
        AgwReceiver r;
        EXPECT_EQ(Cut(r, {Cat({junk, k, x, k})}), (std::vector<std::string>{kLine, xLine, kLine})) << name;
        // An equal count shows that the sliding stopped exactly at the first good header. One byte
        // more would have damaged k, and one byte fewer would have left the receiver out of step
        // with it.
        EXPECT_EQ(r.droppedBytes(), junk.size()) << name;
    }
}

TEST(AgwReceiver, HoldsNoMoreThanItsCap) {
    AgwReceiver r;
    // A header that promises the most data, never delivered, then floods of bytes.
    Bytes waiting = Message('K', {});
    const std::uint32_t max = kMaxAgwDataLength;
    for (int i = 0; i < 4; ++i) waiting[28 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(max >> (8 * i));
    r.append(waiting);
    // Forty pieces of an eighth of the cap come to five times the cap, so the limit is checked
    // while the buffer fills and long after it would have overflowed.
    for (int i = 0; i < 40; ++i) {
        // A run of 0x41 cannot pass as a header itself, because its reserved bytes are not zero.
        r.append(Bytes(kAgwBufferCap / 8, 0x41));
        while (r.next()) {
        }
        EXPECT_LE(r.buffered(), kAgwBufferCap);
    }
    // It still finds the next message.
    const auto got = Cut(r, {Message('X', {0x01})});
    ASSERT_FALSE(got.empty());
    // Only the last message is compared. The flood may have been taken as the data the first
    // header promised, and such a message could come out ahead of this one.
    EXPECT_EQ(got.back(), "X:01");
}

TEST(SentFrames, EachFrameSentExcusesOneEchoWithinTheWindow) {
    const Bytes ours = test::UFrame("PEER", "N0CALL", 0x3F, true);
    const Bytes theirs = test::UFrame("N0CALL", "PEER", 0x73, false);
    SentFrames sent;
    sent.note(ours, 100.0f);
    sent.note(ours, 101.0f);   // resent
    // A frame that was never noted matches nothing, and asking about it must not use up either of
    // the two notes.
    EXPECT_FALSE(sent.takeEcho(theirs, 101.5f));
    EXPECT_TRUE(sent.takeEcho(ours, 102.0f));
    EXPECT_TRUE(sent.takeEcho(ours, 102.0f));
    EXPECT_FALSE(sent.takeEcho(ours, 102.0f)) << "two sent, two echoes";

    sent.note(ours, 200.0f);
    EXPECT_FALSE(sent.takeEcho(ours, 200.0f + kEchoWindowSeconds + 1.0f)) << "too old to be an echo";

    // Across midnight.
    sent.note(ours, 86399.0f);
    // The clock counts seconds of the day and starts again at 0. From 86399 to 1 is two seconds,
    // well inside the window, although the plain difference is -86398.
    EXPECT_TRUE(sent.takeEcho(ours, 1.0f));

    // Bounded: the oldest are forgotten first.
    for (std::size_t i = 0; i < kMaxSentFrames + 1; ++i) sent.note(test::UiFrame("CQ", "N0CALL", std::to_string(i)), 300.0f);
    // One frame more than the limit was noted, all with different text. That pushes out frame 0
    // and leaves frame 1 as the oldest one kept.
    EXPECT_FALSE(sent.takeEcho(test::UiFrame("CQ", "N0CALL", "0"), 300.0f));
    EXPECT_TRUE(sent.takeEcho(test::UiFrame("CQ", "N0CALL", "1"), 300.0f));
}

}  // namespace
}  // namespace harbor
