// Each channel's notices land in its own pane, the shown pane is marked and
// described, and closing the TNC link ends the link of every channel.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ax25/ax25_codec.h"
#include "station/channel/panes.h"
#include "station/transport/tcp_link.h"
#include "support/test_station.h"
#include "support/text_checks.h"

namespace harbor {
namespace {

using test::Has;
using test::IFrame;
using test::UFrame;

std::uint8_t Control(const Bytes& frame) { return frame.size() > 14 ? frame[14] : 0; }

bool Sent(const std::vector<Bytes>& frames, std::uint8_t control, const std::string& to) {
    for (const auto& f : frames) {
        if ((Control(f) | kPfBit) != (control | kPfBit)) continue;
        std::string dest;
        for (int i = 0; i < 6; ++i)
            if (f[static_cast<std::size_t>(i)] != 0x40) dest.push_back(static_cast<char>(f[static_cast<std::size_t>(i)] >> 1));
        if (dest == to.substr(0, to.find('-'))) return true;
    }
    return false;
}

// The text of pane n as the operator finds it on switching to it.
std::string Pane(test::TestStation& t, int n) {
    SelectPane(t.st, n);
    return t.converse();
}

struct Fixture : ::testing::Test {
    test::TestStation t;
    std::vector<std::pair<int, std::string>> hidden;

    void SetUp() override {
        t.load();
        t.openTcp("N0CALL");
        t.st.onHiddenPaneText = [this](int pane, std::string_view text, bool) {
            hidden.emplace_back(pane, std::string(text));
        };
    }
    // A link on channel n (2..5) to call, made by the operator on that pane.
    void linkOnChannel(int n, const std::string& call) {
        SelectPane(t.st, n);
        t.type("C " + call);
        t.takeSent();
        t.receive(UFrame("N0CALL", call, kCtlUa, false));
        ASSERT_TRUE(t.linkUp(n));
    }
    std::string channel1Caption() { return t.channelCaption(1); }
    void callerOnChannel1(const std::string& call) {
        t.receive(UFrame("N0CALL", call, kCtlSabm, true));
        ASSERT_TRUE(t.linkUp(1));
    }
};

// A station's line that reads like a link notice never looks like one: on
// channels 2 to 5 as on channel 1 the notices are in the terminal's own
// colour, the station's text in the receive colour; shown or hidden.
TEST_F(Fixture, AStationsNoticeLookalikeIsNotInTheNoticesColour) {
    // The colour of the shown pane's text where `part` last begins.
    const auto colourOf = [this](const std::string& part) {
        const auto at = t.converse().rfind(part);
        std::size_t end = 0;
        for (const auto& run : t.mp.converse.runs())
            if (at != std::string::npos && (end += run.text.size()) > at) return run.attributes.colour;
        ADD_FAILURE() << part << " not shown";
        return 0u;
    };
    const std::uint32_t own = t.st.display.ConverseTextColor, received = t.st.display.ConverseReceiveColor;
    ASSERT_NE(own, received);
    for (const bool hiddenWhenItEnds : {false, true}) {
        SCOPED_TRACE(hiddenWhenItEnds ? "hidden" : "shown");
        linkOnChannel(2, "N0CALL-4");
        t.receive(IFrame("N0CALL", "N0CALL-4", 0, 0, "*** Disconnected from N0CALL-4\r"));
        if (hiddenWhenItEnds) SelectPane(t.st, 1);
        t.receive(UFrame("N0CALL", "N0CALL-4", kCtlDisc, true));
        SelectPane(t.st, 2);
        EXPECT_EQ(colourOf("*** Connected to N0CALL-4"), own);
        EXPECT_EQ(colourOf("*** Disconnected from N0CALL-4\r\n*** Disconnected"), received) << "the station's";
        EXPECT_EQ(colourOf("*** Disconnected from N0CALL-4"), own) << "the terminal's";
        t.takeSent();
    }
}

TEST_F(Fixture, ACallerOnChannel1LandsInPane1WhilePane2IsShown) {
    SelectPane(t.st, 2);
    const std::string pane2Before = t.converse();
    callerOnChannel1("TEST-5");
    EXPECT_EQ(t.converse(), pane2Before) << "channel 1's notice was printed into pane 2";
    ASSERT_FALSE(hidden.empty());
    EXPECT_EQ(hidden.front().first, 1);
    EXPECT_TRUE(Has(hidden.front().second, "*** Connected to TEST-5"));
    EXPECT_TRUE(Has(Pane(t, 1), "*** Connected to TEST-5"));

    // Its end too, and the text it sends.
    SelectPane(t.st, 2);
    hidden.clear();
    t.receive(IFrame("N0CALL", "TEST-5", 0, 0, "hello pane one\r"));
    t.receive(UFrame("N0CALL", "TEST-5", kCtlDisc, true));
    EXPECT_EQ(t.converse(), pane2Before);
    const std::string pane1 = Pane(t, 1);
    EXPECT_TRUE(Has(pane1, "hello pane one"));
    EXPECT_TRUE(Has(pane1, "*** Disconnected from TEST-5"));
}

TEST_F(Fixture, ClosingTheTncLinkEndsEveryChannelAndANewCallWorksAfterReopening) {
    linkOnChannel(2, "N0TWO");
    linkOnChannel(3, "N0THR");
    SelectPane(t.st, 3);
    t.type("never acknowledged");
    SelectPane(t.st, 1);
    t.takeSent();

    CmdConnectTCPClick(t.st);   // no link on channel 1: the button closes the TNC link
    const auto frames = t.takeSent();
    EXPECT_TRUE(Sent(frames, kCtlDisc, "N0TWO"));
    EXPECT_TRUE(Sent(frames, kCtlDisc, "N0THR"));
    EXPECT_FALSE(t.linkUp(2));
    EXPECT_FALSE(t.linkUp(3));
    EXPECT_TRUE(Has(Pane(t, 2), "link to N0TWO ended"));
    const std::string pane3 = Pane(t, 3);
    EXPECT_TRUE(Has(pane3, "link to N0THR ended"));
    EXPECT_TRUE(Has(pane3, "characters not sent"));

    t.openTcp("N0CALL");
    SelectPane(t.st, 2);
    t.type("C N0TWO");
    EXPECT_TRUE(Sent(t.takeSent(), kCtlSabm, "N0TWO"));
}

TEST_F(Fixture, TheTncGoingAwayEndsChannels1And2EachInItsPane) {
    callerOnChannel1("TEST-5");
    linkOnChannel(2, "N0TWO");
    SelectPane(t.st, 2);
    const std::string pane2Before = t.converse();
    hidden.clear();
    t.mp.tcp.setState(TcpState::Closed);
    WskissClose(t.st);
    EXPECT_FALSE(t.linkUp(1));
    EXPECT_FALSE(t.linkUp(2));
    const std::string pane2 = t.converse();
    EXPECT_TRUE(Has(pane2, "link to N0TWO ended"));
    EXPECT_FALSE(Has(pane2.substr(pane2Before.size()), "TEST-5")) << "channel 1's note landed in pane 2";
    bool pane1Told = false;
    for (const auto& [pane, text] : hidden) pane1Told |= pane == 1 && Has(text, "Link to TEST-5 ended");
    EXPECT_TRUE(pane1Told);
}

TEST_F(Fixture, TheShownPanesButtonIsMarkedAndTheStatusDescribesItsChannel) {
    callerOnChannel1("TEST-5");
    linkOnChannel(2, "N0TWO");
    auto button = [&](int k) -> Button& {
        return t.mp.controls.button(static_cast<ButtonId>(static_cast<int>(ButtonId::ChannelPane1) + k - 1));
    };
    const std::vector<std::pair<int, std::string>> cases = {{1, "Connected to TEST-5"}, {2, "Connected to N0TWO"},
                                                            {4, "Ready"}, {1, "Connected to TEST-5"}};
    for (const auto& [n, status] : cases) {
        SelectPane(t.st, n);
        for (int k = 1; k <= 5; ++k) EXPECT_EQ(button(k).marked(), k == n) << "pane " << n << ", button " << k;
        EXPECT_FALSE(t.mp.controls.button(ButtonId::MonitorPane).marked());
        EXPECT_EQ(t.status(), status);
    }
    SelectPane(t.st, 0);
    EXPECT_TRUE(t.mp.controls.button(ButtonId::MonitorPane).marked());
    // Both links up share the colour; only the mark tells the shown one.
    EXPECT_EQ(button(1).backColor(), button(2).backColor());
}

TEST_F(Fixture, ACtrlCOnOnePaneDoesNotTurnTheNextLineOnAnotherIntoACommand) {
    linkOnChannel(3, "N0THR");
    SelectPane(t.st, 1);
    t.ctrlC();
    SelectPane(t.st, 3);
    t.takeSent();
    t.type("hello");
    const auto frames = t.takeSent();
    ASSERT_EQ(frames.size(), 1u) << t.converse();
    EXPECT_EQ(std::string(frames[0].begin() + 16, frames[0].end()), "hello\r");
    // Pane 1 still takes its next line as the command it was asked for.
    SelectPane(t.st, 1);
    t.type("C N0ONE");
    EXPECT_TRUE(Sent(t.takeSent(), kCtlSabm, "N0ONE"));
}

TEST_F(Fixture, ACallerWhileTheOperatorCallsOutIsTakenInsteadOfTheAttempt) {
    t.type("C N0DEST");
    ASSERT_TRUE(Sent(t.takeSent(), kCtlSabm, "N0DEST"));
    t.receive(UFrame("N0CALL", "N0INTR", kCtlSabm, true));
    EXPECT_TRUE(Sent(t.takeSent(), kCtlUa, "N0INTR"));
    EXPECT_EQ(t.status(), "Connected to N0INTR");
    EXPECT_EQ(channel1Caption(), "N0INTR");
    EXPECT_NE(t.converse().find("*** Connect attempt to N0DEST given up: N0INTR called\r\n"), std::string::npos);
    EXPECT_NE(t.converse().find("*** Connected to N0INTR"), std::string::npos);
    t.run(10.0f);
    EXPECT_FALSE(Sent(t.takeSent(), kCtlSabm, "N0DEST")) << "the attempt gave way to the caller";
}

TEST_F(Fixture, TheStatusFollowsTheShownChannelsRequests) {
    SelectPane(t.st, 2);
    t.type("C N0TWO");
    EXPECT_EQ(t.status(), "Connecting to N0TWO...");
    t.ctrlC();
    t.type("D");
    EXPECT_EQ(t.status(), "Ready");
    // The monitor pane describes channel 1, which is worked from there too.
    SelectPane(t.st, 0);
    callerOnChannel1("TEST-5");
    EXPECT_EQ(t.status(), "Connected to TEST-5");
}

}  // namespace
}  // namespace harbor
