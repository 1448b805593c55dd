// One terminal on two TNC ports (VHF and HF), a far station on each: links
// on both at once, calls in on either, a port lost, the monitor, the heard
// list, the beacon and unproto naming their port.
#include <fstream>

#include <gtest/gtest.h>

#include "ax25/ax25_codec.h"
#include "setup/settings_files.h"
#include "station/actions/operator_actions.h"
#include "station/channel/file_transfer.h"
#include "station/channel/frame_dispatch.h"
#include "station/channel/links.h"
#include "station/channel/panes.h"
#include "station/tools/beacon.h"
#include "station/tools/heard_connect.h"
#include "station/tools/heard_list.h"
#include "support/far_station.h"
#include "support/frames.h"
#include "support/two_ports.h"

namespace harbor {
namespace {

using test::FarStation;
using test::Quirks;
using test::TwoPorts;

// Collects the replies to an operator command in the order they come. A box is marked "BOX: " and
// an info line carries its own tag, so one comparison of `said` checks the kind, the wording and
// the number of replies.
struct Lines : ActionReply {
    std::vector<std::string> said;
    void box(std::string_view text) override { said.push_back("BOX: " + std::string(text)); }
    void info(std::string_view tag, std::string_view text) override {
        said.push_back(std::string(tag) + ": " + std::string(text));
    }
};

// Each call starts with an empty `Lines`, so `said` holds the replies to this one command and
// nothing from earlier ones.
Lines Act(TwoPorts& a, const std::string& line) {
    Lines reply;
    RunOperatorAction(a.t.st, line, reply);
    return reply;
}

// Every frame a far station heard was addressed to it: nothing for the
// other radio's station crossed over.
void OnlyItsOwn(const FarStation& far, const std::string& call) {
    // An empty `heard` passes as well, so callers first assert that the far station connected.
    for (const auto& [when, frame] : far.heard) EXPECT_EQ(Ax25DecodeCall(frame, 0), call) << "at " << when;
}

// Members are built in the order they are declared, whatever the initialiser list says. `air` is
// built from `vhf` and `hf`, so it must stay below both.
struct Both {
    Both(Quirks q = {}) : vhf("N0VHF", "N0ME", q), hf("N0HF", "N0ME", q), air("N0ME", vhf, hf) {}
    FarStation vhf;
    FarStation hf;
    TwoPorts air;
    // Channel 1 to N0VHF on port 1, channel 2 to N0HF on port 2.
    void connectBoth() {
        // No port is named here, so the call goes out on the pane's own port, which is 1 until
        // `/port` changes it. The "2:" in the second call picks the port for that call.
        air.t.type("C N0VHF");
        SelectPane(air.t.st, 2);
        air.t.type("C 2:N0HF");
        // Time moves only now, so both connects are under way together. Pane 1 is shown again
        // afterwards, because the tests type their next line there.
        air.run(2.0f);
        SelectPane(air.t.st, 1);
    }
};

TEST(TwoPorts, LinksOnBothPortsCarryTextBothWays) {
    Both b;
    b.connectBoth();
    ASSERT_TRUE(b.vhf.connected);
    ASSERT_TRUE(b.hf.connected);
    EXPECT_TRUE(b.air.t.linkUp(1));
    EXPECT_TRUE(b.air.t.linkUp(2));
    // With both ports open the caption starts with the port that carries the link, not with the
    // channel number. The two happen to be equal in this setup.
    EXPECT_EQ(b.air.t.channelCaption(1), "1:N0VHF");
    EXPECT_EQ(b.air.t.channelCaption(2), "2:N0HF");

    // Both typed lines and both far texts are queued before the clock runs, so the traffic of the
    // two links overlaps. A mix-up between ports would show as text in the wrong pane or at the
    // wrong station.
    b.air.t.type("hello vhf");
    SelectPane(b.air.t.st, 2);
    EXPECT_EQ(b.air.t.status(), "Connected to N0HF on port 2 (HF)");
    b.air.t.type("hello hf");
    b.vhf.send(b.air.now(), "from vhf\r");
    b.hf.send(b.air.now(), "from hf\r");
    b.air.run(5.0f);
    EXPECT_EQ(b.vhf.text, "hello vhf\r");
    EXPECT_EQ(b.hf.text, "hello hf\r");
    EXPECT_NE(test::PaneText(b.air.t, 1).find("from vhf"), std::string::npos);
    EXPECT_EQ(test::PaneText(b.air.t, 1).find("from hf"), std::string::npos);
    EXPECT_NE(test::PaneText(b.air.t, 2).find("from hf"), std::string::npos);
    OnlyItsOwn(b.vhf, "N0VHF");
    OnlyItsOwn(b.hf, "N0HF");
}

TEST(TwoPorts, AFileGoesByYappOnEachPort) {
    Quirks q;
    q.yapp = true;
    Both b(q);
    b.connectBoth();
    ASSERT_TRUE(b.vhf.connected && b.hf.connected);
    std::string one(1500, '\0'), two(900, '\0');
    // 7 and 13 are odd, so each pattern runs through all 256 byte values, zero and control bytes
    // included, before it repeats. The files start 0, 7, 14 and 1, 14, 27, so blocks swapped
    // between the two transfers would fail the comparison.
    for (std::size_t i = 0; i < one.size(); ++i) one[i] = static_cast<char>(i * 7);
    for (std::size_t i = 0; i < two.size(); ++i) two[i] = static_cast<char>(i * 13 + 1);
    const std::string pathOne = b.air.t.st.ProgramFolder + "/vhf.bin";
    const std::string pathTwo = b.air.t.st.ProgramFolder + "/hf.bin";
    std::ofstream(pathOne, std::ios::binary) << one;
    std::ofstream(pathTwo, std::ios::binary) << two;
    // The file goes to whichever channel is shown. `connectBoth` left pane 1 up, and pane 2 must
    // be selected before the second send. Both transfers then share the same 60 seconds.
    SendFileOnShownChannel(b.air.t.st, pathOne);
    SelectPane(b.air.t.st, 2);
    SendFileOnShownChannel(b.air.t.st, pathTwo);
    b.air.run(60.0f);
    EXPECT_TRUE(b.vhf.yappDone);
    EXPECT_TRUE(b.hf.yappDone);
    EXPECT_EQ(std::string(b.vhf.file.begin(), b.vhf.file.end()), one);
    EXPECT_EQ(std::string(b.hf.file.begin(), b.hf.file.end()), two);
    OnlyItsOwn(b.vhf, "N0VHF");
    OnlyItsOwn(b.hf, "N0HF");
}

TEST(TwoPorts, ACallInOnPortTwoReachesChannelOneAndIsAnsweredThere) {
    Both b;
    // The far station places this call. Channel 1 takes it although its own connects would go out
    // on port 1, and from then on the link answers on port 2.
    b.hf.connect(b.air.now());
    b.air.run(1.0f);
    ASSERT_TRUE(b.hf.connected);
    EXPECT_TRUE(b.air.t.linkUp(1));
    EXPECT_TRUE(b.vhf.heard.empty()) << "the answer went out on the port the call came in on";
    b.air.t.type("hi from channel 1");
    b.hf.send(b.air.now(), "hi back\r");
    b.air.run(3.0f);
    EXPECT_EQ(b.hf.text, "hi from channel 1\r");
    EXPECT_NE(test::PaneText(b.air.t, 1).find("hi back"), std::string::npos);
    EXPECT_TRUE(b.vhf.heard.empty());
}

TEST(TwoPorts, ACallerOnPortTwoWhileChannelOneIsUpTakesAFreeChannelWhenAsked) {
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        Both b;
        LinkSettings s = b.air.t.st.linkSettings;
        // Channel 1 will be busy when the second call arrives. This setting decides whether
        // channel 2 takes the caller or the caller is turned away.
        s.answerOnFreeChannels = answer;
        ApplyLinkSettings(b.air.t.st, s);
        b.air.t.type("C N0VHF");
        b.air.run(1.0f);
        ASSERT_TRUE(b.vhf.connected);
        b.hf.connect(b.air.now());
        b.air.run(1.0f);
        ASSERT_FALSE(b.hf.heard.empty()) << "the caller is answered on its own port";
        // Two addresses of 7 bytes each come first, so without digipeaters the control byte is at
        // offset 14.
        const std::uint8_t control = b.hf.heard.front().second[14];
        // 0xEF clears bit 0x10, the poll/final bit, so a UA sent as 0x73 or 0x63 compares as 0x63,
        // and a DM sent as 0x1F or 0x0F as 0x0F.
        EXPECT_EQ(control & 0xEF, answer ? 0x63 : 0x0F) << "UA, or DM";
        EXPECT_EQ(b.hf.connected, answer);
        EXPECT_EQ(b.air.t.linkUp(2), answer);
        OnlyItsOwn(b.vhf, "N0VHF");
    }
}

TEST(TwoPorts, LosingOnePortEndsOnlyItsLinks) {
    Both b;
    b.connectBoth();
    ASSERT_TRUE(b.vhf.connected && b.hf.connected);
    SelectPane(b.air.t.st, 2);
    b.air.t.typeOnly("unsent on hf");
    SelectPane(b.air.t.st, 1);
    b.air.losePort(2);
    EXPECT_TRUE(b.air.t.linkUp(1));
    EXPECT_FALSE(b.air.t.linkUp(2));
    const std::string hf = test::PaneText(b.air.t, 2);
    EXPECT_NE(hf.find("link to N0HF ended"), std::string::npos) << hf;
    EXPECT_EQ(test::PaneText(b.air.t, 1).find("ended"), std::string::npos);
    b.air.t.type("still here");
    b.air.run(3.0f);
    EXPECT_EQ(b.vhf.text, "still here\r");
    EXPECT_TRUE(b.air.t.linkUp(1));
    // The port is tried again on its own.
    b.air.run(12.0f);
    // A lost TCP link is tried again after 10 seconds, as the TcpAttempts tests show. By now 3 +
    // 12 = 15 seconds have passed since the loss, enough for one more connect after the first.
    EXPECT_GE(b.air.socket(2).connectCalls, 2);
}

TEST(TwoPorts, AConnectNamesAPortThatCannotCarryItAndSendsNothing) {
    struct Case {
        const char* typed;
        const char* said;
    };
    // Port 2 is set up but closed, while 3 and 9 do not exist, and the operator is told which of
    // the two it is.
    const Case cases[] = {
        {"C 9:N0HF", "*** There is no port 9"},
        {"C 3:N0HF", "*** There is no port 3"},
        {"C 2:N0HF", "*** Port 2 (HF) is not open"},
    };
    for (int channel : {1, 3}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + " on channel " + std::to_string(channel));
            Both b;
            b.air.losePort(2);
            b.air.t.st.ports[2].tcp.TcpLinkOpen = false;  // the operator closed it
            Act(b.air, "/port 2 close");
            ASSERT_FALSE(b.air.t.st.ports[2].open());
            SelectPane(b.air.t.st, channel);
            b.air.t.type(c.typed);
            b.air.run(1.0f);
            EXPECT_NE(b.air.t.converse().find(c.said), std::string::npos) << b.air.t.converse();
            // A refused call must not fall back to port 1, even though that port is open and could
            // carry it.
            EXPECT_TRUE(b.vhf.heard.empty());
            EXPECT_TRUE(b.air.socket(2).sent.empty());
            // The refusal must also leave the channel free for the next connect.
            EXPECT_FALSE(b.air.t.st.channels[channel].link.InUse());
        }
    }
}

TEST(TwoPorts, PortPicksThePanesPortAndALinkKeepsItsOwn) {
    Both b;
    EXPECT_EQ(Act(b.air, "/port").said, std::vector<std::string>{"PANE-PORT: channel 1 connects on port 1"});
    EXPECT_EQ(Act(b.air, "/port 2").said, std::vector<std::string>{"PANE-PORT: channel 1 connects on port 2 (HF)"});
    // `/port 2` moved only the pane it was typed in: channel 3 still connects on port 1.
    EXPECT_EQ(b.air.t.channelCaption(1), "2:Channel 1");
    EXPECT_EQ(b.air.t.channelCaption(3), "1:Channel 3");
    b.air.t.type("C N0HF");
    b.air.run(1.0f);
    ASSERT_TRUE(b.hf.connected);
    EXPECT_TRUE(b.vhf.heard.empty());
    // Once a link is up, `/port` cannot move it. The command is refused and the link keeps the
    // port it was made on.
    EXPECT_EQ(Act(b.air, "/port 1").said,
              std::vector<std::string>{"BOX: The link on channel 1 stays on port 2"});
    EXPECT_EQ(Act(b.air, "/port 4").said, std::vector<std::string>{"BOX: There is no port 4"});
    EXPECT_EQ(Act(b.air, "/port x").said.size(), 1u);
}

TEST(TwoPorts, PortOpensAndClosesAPortByNumber) {
    Both b;
    // Opening a port that is already open gets a box. A close or open that does its work, as
    // below, says nothing.
    EXPECT_EQ(Act(b.air, "/port 2 open").said, std::vector<std::string>{"BOX: Port 2 (HF) is open"});
    EXPECT_TRUE(Act(b.air, "/port 2 close").said.empty());
    EXPECT_FALSE(b.air.t.st.ports[2].open());
    EXPECT_EQ(b.air.t.channelCaption(1), "Channel 1") << "one port open: captions as always";
    EXPECT_TRUE(Act(b.air, "/port 2 open").said.empty());
    EXPECT_TRUE(b.air.t.st.ports[2].open());
}

TEST(TwoPorts, TheMonitorNamesEachFramesPortOnlyWhileSeveralAreOpen) {
    Both b;
    b.air.receive(2, test::UiFrame("CQ", "W1HF", "on hf"));
    b.air.receive(1, test::UiFrame("CQ", "W1VHF", "on vhf"));
    // This is a reference to the station's own list, so the checks further down see lines added
    // later without fetching it again.
    const auto& lines = b.air.t.monitor();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[lines.size() - 2].starts_with("[2] W1HF > CQ [UI] on hf")) << lines[lines.size() - 2];
    EXPECT_TRUE(lines.back().starts_with("[1] W1VHF > CQ")) << lines.back();

    b.air.t.st.MonitorDetail = true;
    b.air.t.type("C 2:N0HF");
    b.air.run(1.0f);
    bool sentTagged = false;
    // The whole monitor is searched, because the lines of the sent frame need not be the last
    // ones.
    for (const auto& line : lines) sentTagged = sentTagged || (line.starts_with("[2] ") && line.find("N0HF") != std::string::npos);
    EXPECT_TRUE(sentTagged) << "the detail lines of a frame sent on port 2";

    b.air.t.st.MonitorDetail = false;
    Act(b.air, "/port 2 close");
    // With port 2 closed a single port is left, and the tag disappears from new lines.
    b.air.receive(1, test::UiFrame("CQ", "W1VHF", "alone"));
    EXPECT_TRUE(lines.back().starts_with("W1VHF > CQ")) << lines.back();
}

TEST(TwoPorts, TheHeardListKeepsThePortAndCallsBackOnIt) {
    Both b;
    b.air.receive(2, test::UiFrame("CQ", "N0HF", "cq hf"));
    b.air.receive(1, test::UiFrame("CQ", "N0VHF", "cq vhf"));
    // N0HF is now heard on both ports and gets an entry for each, so three frames from two
    // stations give three lines.
    b.air.receive(1, test::UiFrame("CQ", "N0HF", "on vhf too"));
    const auto lines = HeardLines(b.air.t.st.heard);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with("[1] N0HF")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("[1] N0VHF")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("[2] N0HF")) << lines[2];
    b.air.takeSent(1);
    // The port has to be given with the call, since N0HF is also in the list for port 1. The
    // silent VHF station shows that the call went out on port 2 alone.
    EXPECT_EQ(ConnectHeardStation(b.air.t.st, "N0HF", 2), 1);
    b.air.run(1.0f);
    EXPECT_TRUE(b.hf.connected);
    EXPECT_TRUE(b.vhf.heard.empty());
}

TEST(TwoPorts, HeardOnPortOneAloneTheListIsAsEver) {
    HeardList heard;
    // No port is passed here, and the line starts with the call itself instead of "[1] ".
    heard.hear("W1AW", "", 3600.0f);
    EXPECT_TRUE(HeardLines(heard)[0].starts_with("W1AW ")) << HeardLines(heard)[0];
}

TEST(TwoPorts, TheBeaconGoesOutOnThePortsNamed) {
    struct Case {
        const char* stored;
        std::size_t onOne, onTwo;
    };
    // With nothing stored the beacon goes out on port 1. "2,9" names a port that does not exist,
    // so the whole list is dropped for that default: port 1 sends and port 2 stays silent.
    const Case cases[] = {{"", 1, 0}, {"1,2", 1, 1}, {"2", 0, 1}, {"2,9", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        FarStation vhf("N0VHF", "N0ME"), hf("N0HF", "N0ME");
        test::TestStation* t = nullptr;
        TwoPorts air("N0ME", vhf, hf);
        t = &air.t;
        if (*c.stored) t->mp.store.save(kStoreApp, "Beacon", "Ports", c.stored);
        // The station already exists when the setting is saved, so the setup must be loaded again
        // before the beacon is sent.
        LoadBeaconSetup(t->st);
        SendBeacon(t->st);
        EXPECT_EQ(air.takeSent(1).size(), c.onOne);
        EXPECT_EQ(air.takeSent(2).size(), c.onTwo);
    }
}

TEST(TwoPorts, BeaconPortsAreSetAndKeptFromTheConsole) {
    Both b;
    EXPECT_EQ(Act(b.air, "/beacon-ports").said, std::vector<std::string>{"BEACON-PORTS: 1"});
    EXPECT_EQ(Act(b.air, "/beacon-ports 1, 2").said, std::vector<std::string>{"BEACON-PORTS: 1,2"});
    EXPECT_EQ(b.air.t.mp.store.get(kStoreApp, "Beacon", "Ports", ""), "1,2");
    // A zero, a repeated port, a port that does not exist, a word and an empty entry each refuse
    // the whole list.
    for (const char* bad : {"0", "1,1", "9", "x", "1,,2"})
        EXPECT_TRUE(Act(b.air, std::string("/beacon-ports ") + bad).said[0].starts_with("BOX: ")) << bad;
    // None of the refused lists replaced the ports set before them.
    EXPECT_EQ(b.air.t.st.beacon.Ports, (std::vector<int>{1, 2}));
}

TEST(TwoPorts, UnprotoGoesOutOnThePortBeforeTheColon) {
    Both b;
    Act(b.air, "/unproto 2:CQ on hf");
    EXPECT_TRUE(b.air.takeSent(1).empty());
    // `takeSent` also empties the port's list, so the later checks count only what the next
    // command sent.
    ASSERT_EQ(b.air.takeSent(2).size(), 1u);
    Act(b.air, "/unproto CQ on vhf");
    EXPECT_EQ(b.air.takeSent(1).size(), 1u);
    EXPECT_TRUE(b.air.takeSent(2).empty());
    Act(b.air, "/unproto 5:CQ nowhere");
    EXPECT_NE(b.air.t.converse().find("*** There is no port 5 - unproto not sent"), std::string::npos);
}

TEST(TwoPorts, ClosingPortOneLeavesChannelOnesLinkOnPortTwoUp) {
    // The operator called out on HF from channel 1, then closes VHF.
    for (const char* close : {"/tcp", "/port 1 close"}) {
        // Both commands mean port 1, even though the link in the shown pane runs on port 2.
        SCOPED_TRACE(close);
        Both b;
        b.air.t.type("C 2:N0HF");
        b.air.run(2.0f);
        ASSERT_TRUE(b.hf.connected);
        Act(b.air, close);
        b.air.run(2.0f);
        EXPECT_FALSE(b.air.t.st.ports[1].open()) << "port 1 is what was closed";
        EXPECT_TRUE(b.hf.connected) << "the link on port 2 is not ended";
        EXPECT_TRUE(b.air.t.linkUp(1));
    }
}

TEST(TwoPorts, PortZeroBeforeTheColonIsNoPort) {
    Both b;
    // A zero is refused like any other unknown port and is not read as "the pane's own port".
    // Otherwise this call would reach N0VHF on port 1.
    b.air.t.type("C 0:N0VHF");
    b.air.run(1.0f);
    EXPECT_NE(b.air.t.converse().find("*** There is no port 0"), std::string::npos) << b.air.t.converse();
    EXPECT_TRUE(b.vhf.heard.empty());
    EXPECT_FALSE(b.air.t.st.channels[1].link.InUse());
    Act(b.air, "/unproto 0:CQ nowhere");
    EXPECT_NE(b.air.t.converse().find("*** There is no port 0 - unproto not sent"), std::string::npos);
    EXPECT_TRUE(b.air.takeSent(1).empty());
    EXPECT_TRUE(b.air.takeSent(2).empty());
}

}  // namespace
}  // namespace harbor
