/*
 * Covers the path of unconnected text from a typed line to the bytes of UI frames, first the
 * address parser by itself, then the command and the monitor pane on a whole test station. The
 * fixture loads a fresh station before each test. Tests that open a link call takeSent once
 * straight afterwards, so that what opening the link sent is not counted among the frames of the
 * line under test. A refusal has to show twice: as a message in the converse text and as no frame
 * sent.
 */
#include <gtest/gtest.h>

#include "ax25/ax25_codec.h"
#include "station/channel/panes.h"
#include "station/tools/unproto.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::Hex;

TEST(ParseAddressLine, AddressPathAndText) {
    struct Case {
        const char* line;
        // With false the whole line has to be an address, so "CQ hello" is refused where true
        // would take "hello" as the text.
        bool withText;
        const char* address;   // empty: refused
        const char* text;      // the text, or the refusal
    };
    for (const Case& c : {
             Case{"cq hello  there", true, "CQ", "hello  there"},
             Case{"ID via wide1-1,WIDE2-01 on the air", true, "ID via WIDE1-1,WIDE2-1", "on the air"},
             Case{"CQ VIA A1, B2 text", true, "CQ via A1,B2", "text"},
             Case{"CQ", true, "", ""},
             Case{"CQ VIA", true, "", ""},
             Case{"CQ VIA A1,,B2 x", true, "", ""},
             Case{"TOOLONGCALL hi", true, "", "*** Invalid callsign: TOOLONGCALL"},
             Case{"CQ VIA WIDE1-1,BAD-99 hi", true, "", "*** Invalid callsign: BAD-99"},
             Case{"CQ VIA A1,A2,A3,A4,A5,A6,A7,A8,A9 hi", true, "", "*** At most 8 digipeaters"},
             Case{"BEACON via RELAY", false, "BEACON via RELAY", ""},
             Case{"CQ hello", false, "", ""},
         }) {
        const AddressLine p = ParseAddressLine(c.line, c.withText);
        // The ASSERT stops the test before *p.to is read from an empty optional.
        if (*c.address) {
            ASSERT_TRUE(p.to) << c.line;
            EXPECT_EQ(AddressPathText(*p.to), c.address) << c.line;
            EXPECT_EQ(p.text, c.text) << c.line;
        } else {
            EXPECT_FALSE(p.to) << c.line;
            // A line of the wrong shape leaves the problem empty, and the caller then shows its
            // own usage line, which differs between the command and the monitor pane. A bad
            // callsign or too many digipeaters is named by the parser.
            EXPECT_EQ(p.problem, c.text) << c.line;
        }
    }
}

class Unproto : public testing::Test {
protected:
    void SetUp() override { t.load(); }
    test::TestStation t;
};

TEST_F(Unproto, SendsAUiFrameThroughTheTncLink) {
    t.openTcp("N0CALL-7");
    t.takeSent();
    EXPECT_TRUE(UnprotoCommand(t.st, "CQ VIA WIDE1-1 hello all"));
    const auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    // CQ (command), N0CALL-7, WIDE1-1 not yet repeated and last, UI, F0, text + CR.
    EXPECT_EQ(Hex(sent[0]), "86 A2 40 40 40 40 E0 9C 60 86 82 98 98 6E AE 92 88 8A 62 40 63 03 F0 " +
                                Hex(ToBytes("hello all\r")));
}

TEST_F(Unproto, RefusedWithoutALinkOrWithABadCall) {
    EXPECT_FALSE(UnprotoCommand(t.st, "CQ hello"));
    EXPECT_NE(t.converse().find("*** Open TCP or Serial first - unproto not sent"), std::string::npos);
    t.openTcp("N0CALL");
    t.takeSent();
    EXPECT_FALSE(UnprotoCommand(t.st, "CQ VIA N0-CALL hello"));
    EXPECT_NE(t.converse().find("*** Invalid callsign: N0-CALL"), std::string::npos);
    EXPECT_FALSE(UnprotoCommand(t.st, "CQ"));
    EXPECT_NE(t.converse().find("*** Use /unproto DEST [VIA D1[,D2...]] TEXT"), std::string::npos);
    EXPECT_TRUE(t.takeSent().empty());
}

TEST_F(Unproto, LongTextGoesInSeveralFrames) {
    t.openTcp("N0CALL");
    t.takeSent();
    const std::string text(300, 'x');
    EXPECT_TRUE(UnprotoCommand(t.st, "CQ " + text));
    const auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 2u);
    std::string carried;
    for (const auto& f : sent) {
        // Without digipeaters 16 bytes come before the text: two addresses of 7, the control byte
        // and the PID. A frame shorter than that would wrap the unsigned difference to a huge
        // number and fail here too.
        EXPECT_LE(f.size() - 16, kMaxUiInfo);
        carried.append(f.begin() + 16, f.end());
    }
    // The CR goes once behind the whole text, not behind each frame, so 301 bytes are carried in
    // all.
    EXPECT_EQ(carried, text + "\r");
}

TEST_F(Unproto, MonitorPaneLinesAreCommandsUnlessUnprotoIsOn) {
    t.openTcp("N0CALL");
    t.takeSent();
    SelectPane(t.st, 0);
    t.type("hello");
    EXPECT_TRUE(t.takeSent().empty());
    EXPECT_NE(t.converse().find("*** Not connected - type C <callsign> to connect"), std::string::npos);

    SetMonitorUnproto(t.st, true);
    EditUnprotoDestination(t.st, "ID via RELAY");
    t.type("on the air");
    auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Ax25DecodeCall(sent[0], 0), "ID");
    EXPECT_EQ(Ax25DecodeCall(sent[0], 14), "RELAY");
    // One digipeater makes the head 23 bytes long: three addresses of 7, control and PID.
    EXPECT_EQ(std::string(sent[0].begin() + 23, sent[0].end()), "on the air\r");

    // Ctrl+C still makes the next line a command.
    t.ctrlC();
    t.type("C N0TWO");
    sent = t.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    // Without digipeaters the control byte is at 14. The mask drops the poll bit, so the check
    // holds whether or not it is set.
    EXPECT_EQ(sent[0][14] & ~0x10, 0x2F) << "a SABM";

    // A second word without VIA is no destination, so the typed line must be refused, not sent to
    // "C".
    EditUnprotoDestination(t.st, "C Q");
    t.type("lost?");
    EXPECT_TRUE(t.takeSent().empty());
    EXPECT_NE(t.converse().find("*** Unproto to: use DEST [VIA D1[,D2...]] - not sent"), std::string::npos);
}

}  // namespace
}  // namespace harbor
