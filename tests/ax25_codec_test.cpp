/*
 * Checks the AX.25 codec byte by byte: calls written to and read from seven-byte address fields, a
 * digipeater added to the path, control bytes sorted into frame kinds, and the walk over the
 * addresses to the control byte. The call cases are tables run through parameterised tests, with
 * expected bytes as hex text. The other tests use small frames built on the spot.
 */
#include <gtest/gtest.h>

#include "ax25/ax25_codec.h"
#include "support/frames.h"

namespace harbor {
namespace {

using test::Hex;

struct EncodeCase {
    const char* call;
    const char* bytes;
};

// GoogleTest finds this by overload and names a failing case by its call instead of dumping the
// struct's raw bytes.
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << '"' << c.call << '"'; }

class EncodeCall : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeCall, WritesSevenAddressBytes) {
    // Nine bytes for a seven-byte field at offset 1: the EE on either side shows any write outside
    // it.
    Bytes frame(9, 0xEE);
    Ax25EncodeCall(GetParam().call, frame, 1);
    EXPECT_EQ(Hex(ByteView(frame).subspan(1, 7)), GetParam().bytes);
    EXPECT_EQ(frame[0], 0xEE);
    EXPECT_EQ(frame[8], 0xEE);
}

// Characters are shifted left one bit, so T, 54 hex, becomes A8 and a padding blank 40. The last
// byte is 60 plus twice the SSID: 7 gives 6E. An SSID of 16 comes out as 0, 3X as 3, and the very
// long number as 15.
INSTANTIATE_TEST_SUITE_P(Calls, EncodeCall,
                         testing::Values(EncodeCase{" test-7 ", "A8 8A A6 A8 40 40 6E"},
                                         EncodeCase{"AB", "82 84 40 40 40 40 60"},
                                         EncodeCase{"ABCDEFGH-1", "82 84 86 88 8A 8C 62"},
                                         EncodeCase{"CQ-", "86 A2 40 40 40 40 60"},
                                         EncodeCase{"CQ-16", "86 A2 40 40 40 40 60"},
                                         EncodeCase{"CQ-3X", "86 A2 40 40 40 40 66"},
                                         EncodeCase{"n0call-15", "9C 60 86 82 98 98 7E"},
                                         EncodeCase{"CQ-99999999999999999999", "86 A2 40 40 40 40 7E"}));

struct DecodeCase {
    Bytes bytes;
    const char* call;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << '"' << c.call << '"'; }

class DecodeCall : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCall, ReadsCallAndSsid) { EXPECT_EQ(Ax25DecodeCall(GetParam().bytes, 0), GetParam().call); }

// The SSID is bits 1 to 4 of the last byte: E3 shifted right is 71, whose low four bits are 1. A
// blank inside the call is dropped.
INSTANTIATE_TEST_SUITE_P(Calls, DecodeCall,
                         testing::Values(DecodeCase{{0xA8, 0x8A, 0xA6, 0xA8, 0x40, 0x40, 0x6E}, "TEST-7"},
                                         DecodeCase{{0x82, 0x84, 0x40, 0x40, 0x40, 0x40, 0x60}, "AB"},
                                         DecodeCase{{0x82, 0x40, 0x84, 0x40, 0x40, 0x40, 0x60}, "AB"},
                                         // The C and extension bits do not change the call.
                                         DecodeCase{{0x82, 0x84, 0x40, 0x40, 0x40, 0x40, 0xE3}, "AB-1"},
                                         DecodeCase{{0x82, 0x84, 0x40, 0x40, 0x40, 0x40}, "UNKNOWN"}));

// From offset 7 only six of the 13 bytes remain, one short of an address.
TEST(DecodeCallAt, ShortFrameIsUnknown) { EXPECT_EQ(Ax25DecodeCall(Bytes(13, 0x40), 7), "UNKNOWN"); }

TEST(InsertVia, MovesTheExtensionBitToTheDigipeater) {
    Bytes frame(22, 0);
    Ax25EncodeCall("N0CALL", frame, 0);
    Ax25EncodeCall("N0CALL-1", frame, 7);
    // Marks the source as the last address. The digipeater must take the mark over: 60 plus twice
    // 2 plus 1 is 65.
    frame[13] |= 0x01;
    InsertVia(frame, "DIGI-2");
    frame[21] = 0x3F;
    EXPECT_EQ(frame[13] & 1, 0);
    EXPECT_EQ(Hex(ByteView(frame).subspan(14, 7)), "88 92 8E 92 40 40 65");
    EXPECT_EQ(frame[21], 0x3F);
}

TEST(ClassifyControl, RecognisesTheFramesTheTerminalActsOn) {
    struct Case {
        std::uint8_t c;
        FrameKind kind;
    };
    for (auto [c, kind] : {Case{0x00, FrameKind::I}, Case{0xFE, FrameKind::I}, Case{0x21, FrameKind::RR},
                           Case{0x31, FrameKind::RR}, Case{0x45, FrameKind::RNR}, Case{0x69, FrameKind::REJ},
                           Case{0x0D, FrameKind::OtherS}, Case{0x3F, FrameKind::SABM}, Case{0x2F, FrameKind::SABM},
                           Case{0x7F, FrameKind::SABME}, Case{0x73, FrameKind::UA}, Case{0x53, FrameKind::DISC},
                           Case{0x1F, FrameKind::DM}, Case{0x03, FrameKind::UI}, Case{0x13, FrameKind::OtherU},
                           Case{0x87, FrameKind::FRMR}, Case{0xAF, FrameKind::XID}, Case{0xBF, FrameKind::XID},
                           Case{0xE3, FrameKind::OtherU}})
        EXPECT_EQ(ClassifyControl(c), kind) << std::hex << int(c);
}

TEST(WalkAddresses, FindsTheControlByteOrRejects) {
    Bytes ui = test::UiFrame("CQ", "TEST-1", "hi");
    EXPECT_EQ(WalkAddresses(ui), 14u);
    Bytes digis = test::Addresses({"CQ"}, {"TEST-1"}, {"A", "B", "C"});
    digis.push_back(0x03);
    // Five addresses of seven bytes put the control byte at 35.
    EXPECT_EQ(WalkAddresses(digis), 35u);
    EXPECT_FALSE(WalkAddresses(Bytes(ui.begin(), ui.begin() + 14)));
    Bytes endOnDest = ui;
    endOnDest[6] |= 1;
    EXPECT_FALSE(WalkAddresses(endOnDest));
    Bytes noEnd = ui;
    // With no end mark the walk goes on past the source, where four bytes are too few for another
    // address.
    noEnd[13] &= 0xFE;
    EXPECT_FALSE(WalkAddresses(noEnd));
}

}  // namespace
}  // namespace harbor
