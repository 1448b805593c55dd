/*
 * Checks when a frame is repeated and exactly what is sent then. Through() builds a frame from a
 * list of hops, and each case feeds the heard path to DigipeaterCalls::repeat() and compares the
 * answer with the frame built from the expected path. The whole frame is compared, so a change to
 * any byte other than the hop's own mark fails too. Two further tests cover broken address fields
 * and calls that can't be registered.
 */
#include <gtest/gtest.h>

#include "ax25/digipeat.h"
#include "support/frames.h"

namespace harbor {
namespace {

using test::Hex;

// An I frame from N0AAA to N0BBB through `path`; "*" marks a digipeater that repeated it.
Bytes Through(const std::vector<std::string>& path) {
    std::vector<std::string> calls;
    // The star is cut off before the call is encoded. An entry must not be empty, because its last
    // character is read.
    for (const auto& d : path) calls.push_back(d.back() == '*' ? d.substr(0, d.size() - 1) : d);
    Bytes f = test::Addresses({"N0BBB", true}, {"N0AAA", false}, calls);
    // Clears the has-been-repeated bit in the last byte of each unstarred hop: byte 20 for the
    // first, 27 for the second. Nothing sets the bit here, so the starred hops rely on Addresses
    // having set it.
    for (std::size_t i = 0; i < path.size(); ++i)
        if (path[i].back() != '*') f[14 + i * 7 + 6] &= 0x7F;
    f.insert(f.end(), {0x00, 0xF0, 'h', 'i', '\r'});
    return f;
}

struct RepeatCase {
    const char* what;
    std::vector<std::string> calls;
    std::vector<std::string> heard;
    std::vector<std::string> sent;   // empty: not repeated
};

// Makes a failure show the case's description instead of a dump of the struct's bytes.
void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.what; }

class Repeat : public testing::TestWithParam<RepeatCase> {};

TEST_P(Repeat, SendsTheFrameMarkedAtItsOwnAddressOnly) {
    const auto& c = GetParam();
    DigipeaterCalls digis;
    for (const auto& call : c.calls) ASSERT_TRUE(digis.add(call)) << call;
    auto out = digis.repeat(Through(c.heard));
    if (c.sent.empty()) {
        EXPECT_FALSE(out.has_value());
    } else {
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(Hex(*out), Hex(Through(c.sent)));
    }
}

// Only the first hop not yet repeated counts. In "first hop" all three calls are registered, yet
// just DIGA gets marked; in "not its turn yet" DIGC stays silent because DIGA is still due. Calls
// are compared by meaning, so "digb-02" matches DIGB-2 and DIGA-0 matches DIGA, but DIGB doesn't
// match DIGB-2.
INSTANTIATE_TEST_SUITE_P(
    Paths, Repeat,
    testing::Values(
        RepeatCase{"first hop", {"DIGA", "DIGB-2", "DIGC"}, {"DIGA", "DIGB-2", "DIGC"}, {"DIGA*", "DIGB-2", "DIGC"}},
        RepeatCase{"second hop", {"DIGB-2"}, {"DIGA*", "DIGB-2", "DIGC"}, {"DIGA*", "DIGB-2*", "DIGC"}},
        RepeatCase{"last hop", {"DIGC"}, {"DIGA*", "DIGB-2*", "DIGC"}, {"DIGA*", "DIGB-2*", "DIGC*"}},
        RepeatCase{"typed in lower case", {"digb-02"}, {"DIGA*", "DIGB-2", "DIGC"}, {"DIGA*", "DIGB-2*", "DIGC"}},
        RepeatCase{"not its turn yet", {"DIGC"}, {"DIGA", "DIGB-2", "DIGC"}, {}},
        RepeatCase{"already repeated", {"DIGA"}, {"DIGA*", "DIGB-2", "DIGC"}, {}},
        RepeatCase{"every hop done", {"DIGA", "DIGB-2", "DIGC"}, {"DIGA*", "DIGB-2*", "DIGC*"}, {}},
        RepeatCase{"other SSID", {"DIGB"}, {"DIGA*", "DIGB-2", "DIGC"}, {}},
        RepeatCase{"SSID 0 is the bare call", {"DIGA-0"}, {"DIGA"}, {"DIGA*"}},
        RepeatCase{"no path", {"DIGA"}, {}, {}},
        RepeatCase{"eighth hop", {"D8"},
                   {"D1*", "D2*", "D3*", "D4*", "D5*", "D6*", "D7*", "D8"},
                   {"D1*", "D2*", "D3*", "D4*", "D5*", "D6*", "D7*", "D8*"}},
        RepeatCase{"more hops than AX.25 allows", {"D1"},
                   {"D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9"}, {}}));

TEST(Repeat, MalformedAddressFieldsAreNotRepeated) {
    const Bytes good = Through({"DIGA", "DIGB-2"});
    // Three addresses and a control byte, none marked last: the field never ends.
    Bytes noEndMark(good.begin(), good.begin() + 21);
    // The lowest bit of an address's last byte marks the end of the field; it is cleared here at
    // bytes 6, 13 and 20.
    for (std::size_t at = 6; at < noEndMark.size(); at += 7) noEndMark[at] &= 0xFE;
    noEndMark.push_back(0x03);
    Bytes endOnDestination = good;
    // Ends the field after the destination, before any source address.
    endOnDestination[6] |= 0x01;
    // The second digipeater's address takes bytes 21 to 27, so 24 bytes stop in the middle of it.
    Bytes cutInPath(good.begin(), good.begin() + 24);
    // All four addresses are whole, but the control byte is gone.
    Bytes nothingAfterPath(good.begin(), good.begin() + 28);
    DigipeaterCalls digis;
    ASSERT_TRUE(digis.add("DIGA"));
    // The undamaged frame is repeated, so each refusal below is due to the damage alone.
    ASSERT_TRUE(digis.repeat(good).has_value());
    for (const Bytes& bad : {noEndMark, endOnDestination, cutInPath, nothingAfterPath, Bytes{}, Bytes{0x00}})
        EXPECT_FALSE(digis.repeat(bad).has_value()) << Hex(bad);
}

TEST(Repeat, OnlyCallsAnAddressCanCarry) {
    DigipeaterCalls digis;
    // A call has at most six letters or digits and an SSID from 0 to 15, so "DIGITAL" is one
    // letter too long and "D1-16" one SSID too high.
    for (const char* bad : {"", "DIGITAL", "D1-16", "D 1", "D1-X", "D*"}) EXPECT_FALSE(digis.add(bad)) << bad;
    EXPECT_TRUE(digis.empty());
}

}  // namespace
}  // namespace harbor
