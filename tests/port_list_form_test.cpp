// The TNC dialog's list of ports: rows checked with the other fields, all or
// nothing; kept in the store as [PortN]; an open port keeps its address until
// it is next opened; a port taken off the list ends its links first; ports
// given on the command line are never written.
#include <gtest/gtest.h>

#include "platform/memory_platform.h"
#include "setup/port_settings.h"
#include "setup/settings_files.h"
#include "station/actions/operator_actions.h"
#include "station/channel/panes.h"
#include "station/console/entries.h"
#include "station/screens/tnc_settings_form.h"
#include "station/transport/port_control.h"
#include "station/transport/tcp_link.h"
#include "support/far_station.h"
#include "support/frames.h"
#include "support/test_station.h"
#include "support/two_ports.h"

namespace harbor {
namespace {

// A key that was never written reads as "", which is how the tests below see that a section was
// left alone.
std::string Stored(test::TestStation& t, std::string_view section, std::string_view key) {
    return t.mp.store.get(kStoreApp, section, key, "");
}

// For serial kinds a and b are the device and rate, for the others the host and port. The pair
// that is not used keeps the defaults of PortRow.
PortRow Row(int n, PortType kind, std::string a, std::string b, std::string name = "") {
    PortRow row;
    row.number = n;
    row.kind = kind;
    row.name = std::move(name);
    if (IsSerial(kind)) {
        row.device = std::move(a);
        row.rate = std::move(b);
    } else {
        row.host = std::move(a);
        row.port = std::move(b);
    }
    return row;
}

class PortListForm : public testing::Test {
protected:
    // The store is empty here, so the station loads with port 1 alone.
    void SetUp() override {
        t.load();
        EditCallsignBox(t.st, "n0call ");
    }
    test::TestStation t;
};

TEST_F(PortListForm, ABadRowIsNamedAndNoPortChanges) {
    struct Case {
        const char* what;
        PortRow row;
        const char* problem;
    };
    // A usable row except for its radio port, one above the highest allowed value of 15.
    PortRow radio = Row(2, PortType::Agw, "127.0.0.1", "8000");
    radio.radioPort = 16;
    // Each row breaks one rule only, so exactly one problem is expected, and the text given is
    // just its beginning. The long name has 21 characters against a limit of 20, and the last row
    // repeats port 1, which the form already holds.
    const Case cases[] = {
        {"port", Row(2, PortType::KissTcp, "10.0.0.2", "0"), "The address of port 2 \"10.0.0.2:0\" is not a host"},
        {"host", Row(2, PortType::Agw, "two words", "8000"), "The address of port 2 \"two words:8000\""},
        {"no host", Row(2, PortType::KissTcp, "", "8001"), "The address of port 2 \":8001\""},
        {"device", Row(3, PortType::SerialKiss, "", "9600"), "The device of port 3 \"\" is not a COM port"},
        {"rate", Row(3, PortType::SerialText, "/dev/ttyUSB0", "fast"), "The rate of port 3 \"fast\""},
        {"zero rate", Row(3, PortType::SerialKiss, "COM4", "0"), "The rate of port 3 \"0\""},
        {"radio", radio, "The radio port of port 2 must be 0..15"},
        {"long name", Row(2, PortType::KissTcp, "h", "1", std::string(21, 'n')), "The name of port 2 must be at most 20"},
        {"control", Row(2, PortType::KissTcp, "h", "1", "HF\x1b[2J"), "The name of port 2 must be"},
        {"number", Row(9, PortType::KissTcp, "h", "1"), "Ports are numbered 1..8"},
        {"twice", Row(1, PortType::KissTcp, "h", "1"), "Port 1 is in the list twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TncSettingsForm f = ReadTncSettingsForm(t.st);
        // A valid change made together with the bad row. It must be held back too, so the setting
        // stays at 1.
        f.maxFrame = 4;
        f.ports.push_back(c.row);
        const auto problems = ApplyTncSettingsForm(t.st, f);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_TRUE(problems[0].starts_with(c.problem)) << problems[0];
        EXPECT_EQ(t.st.ports.count(), 1);
        EXPECT_EQ(t.st.linkSettings.maxFrame, 1) << "nothing else took effect either";
        // Neither port 1 nor the number of the refused row may have gained a section.
        EXPECT_EQ(Stored(t, "Port1", "Kind"), "");
        EXPECT_EQ(Stored(t, "Port" + std::to_string(c.row.number), "Kind"), "");
    }
}

TEST_F(PortListForm, AnAddedPortIsKeptOpensItsAddressAndComesBackAtTheNextStart) {
    TncSettingsForm f = ReadTncSettingsForm(t.st);
    ASSERT_EQ(f.ports.size(), 1u);
    // Gives a row with a free number and default values, or nothing when the list is full.
    auto added = NewPortRow(f.ports);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->number, 2);
    added->host = "10.0.0.2";
    added->port = "8101";
    added->name = "HF";
    added->radioPort = 1;
    f.ports.push_back(*added);
    ASSERT_EQ(ApplyTncSettingsForm(t.st, f), std::vector<std::string>{});
    EXPECT_EQ(PortLines(t.st), (std::vector<std::string>{"1 KISS TCP 127.0.0.1:8100 radio 0 closed",
                                                          "2 (HF) KISS TCP 10.0.0.2:8101 radio 1 closed"}));
    EXPECT_EQ(Stored(t, "Port2", "Kind"), "KissTcp");
    EXPECT_EQ(Stored(t, "Port2", "Host"), "10.0.0.2");
    EXPECT_EQ(Stored(t, "Port2", "Port"), "8101");
    EXPECT_EQ(Stored(t, "Port2", "RadioPort"), "1");
    EXPECT_EQ(Stored(t, "Port2", "Name"), "HF");
    // Port 1 was not edited, but once a list is kept its section is written along with the new
    // one.
    EXPECT_EQ(Stored(t, "Port1", "Kind"), "KissTcp");

    EXPECT_EQ(PortState(t.st, 2), "closed");
    // The same call opens a closed port and closes one that is open or still opening. It returns
    // the text of a problem, so an empty result means success.
    ASSERT_FALSE(OpenOrClosePort(t.st, 2));
    EXPECT_EQ(t.mp.devices.tcp(2).host(), "10.0.0.2");
    EXPECT_EQ(t.mp.devices.tcp(2).remotePort(), 8101);
    EXPECT_EQ(PortState(t.st, 2), "opening");
    ASSERT_FALSE(OpenOrClosePort(t.st, 2));
    EXPECT_EQ(PortState(t.st, 2), "closed");
    EXPECT_EQ(OpenOrClosePort(t.st, 3).value_or(""), "There is no port 3");

    // A second station given the first one's store stands for the next start of the program. The
    // loaded row must equal the added one in every compared field.
    test::TestStation next;
    next.mp.store = t.mp.store;
    next.load();
    const TncSettingsForm again = ReadTncSettingsForm(next.st);
    ASSERT_EQ(again.ports.size(), 2u);
    EXPECT_EQ(again.ports[1], *added);
}

TEST_F(PortListForm, AnOpenPortKeepsItsAddressUntilItIsNextOpened) {
    TncSettingsForm f = ReadTncSettingsForm(t.st);
    f.ports.push_back(Row(2, PortType::Agw, "10.0.0.2", "8000"));
    ASSERT_EQ(ApplyTncSettingsForm(t.st, f), std::vector<std::string>{});
    ASSERT_FALSE(OpenPort(t.st, 2));
    MemoryTcpClient& two = t.mp.devices.tcp(2);
    // The link is brought up by hand: the socket's state is set first, then the station is told
    // that port 2 has connected.
    two.setState(TcpState::Connected);
    WskissConnect(t.st, 2);
    // Counted before the edit; an unchanged count afterwards shows that applying the form did not
    // reconnect the open port.
    const int connects = two.connectCalls;

    // The form is read again so that it holds the list as it now stands; row 1 of it is port 2.
    f = ReadTncSettingsForm(t.st);
    f.ports[1].host = "10.0.0.3";
    f.ports[1].port = "8010";
    ASSERT_EQ(ApplyTncSettingsForm(t.st, f), std::vector<std::string>{});
    EXPECT_EQ(two.connectCalls, connects) << "the link that is up goes on";
    EXPECT_EQ(two.state(), TcpState::Connected);
    EXPECT_EQ(PortState(t.st, 2), "open");
    // Closing and opening again is what makes the port take the address stored by the form.
    ASSERT_FALSE(ClosePort(t.st, 2));
    ASSERT_FALSE(OpenPort(t.st, 2));
    EXPECT_EQ(two.host(), "10.0.0.3");
    EXPECT_EQ(two.remotePort(), 8010);
}

TEST(PortListFormLinks, APortTakenOffTheListEndsItsLinksFirstAndItsPanesAreTold) {
    test::FarStation vhf("N0VHF", "N0ME"), hf("N0HF", "N0ME");
    test::TwoPorts air("N0ME", vhf, hf);
    SelectPane(air.t.st, 2);
    // The prefix "2:" sends this connect out on port 2, so pane 2 has a live link there when the
    // port is removed.
    air.t.type("C 2:N0HF");
    air.run(2.0f);
    ASSERT_TRUE(hf.connected);
    SelectPane(air.t.st, 3);
    // A reply whose box fails the test, so that an error from the action below can't pass
    // unnoticed. Plain information is ignored.
    struct : ActionReply {
        void box(std::string_view text) override { ADD_FAILURE() << text; }
        void info(std::string_view, std::string_view) override {}
    } quiet;
    RunOperatorAction(air.t.st, "/port 2", quiet);
    // Pane 3 only has port 2 chosen and no link on it. It covers the other way in which a pane can
    // depend on a port.
    ASSERT_EQ(air.t.st.channels.pane(3).port, 2);
    // Neither of the panes that depend on port 2 is the selected one when it goes.
    SelectPane(air.t.st, 1);

    TncSettingsForm f = ReadTncSettingsForm(air.t.st);
    ASSERT_EQ(f.ports.size(), 2u);
    f.ports.pop_back();
    ASSERT_EQ(ApplyTncSettingsForm(air.t.st, f), std::vector<std::string>{});
    // Lets the disconnect run its course before the link, the pane's text and the socket are
    // looked at.
    air.run(1.0f);
    EXPECT_FALSE(air.t.st.ports.find(2));
    EXPECT_FALSE(air.t.linkUp(2));
    EXPECT_NE(test::PaneText(air.t, 2).find("TCP disconnected"), std::string::npos) << test::PaneText(air.t, 2);
    EXPECT_EQ(air.socket(2).state(), TcpState::Closed);
    // Pane 3 meant port 2: its next connect goes out on port 1.
    EXPECT_EQ(air.t.st.channels.pane(3).port, 1);
    EXPECT_EQ(air.t.channelCaption(3), "Channel 3");
    EXPECT_EQ(air.t.st.io.store.get(kStoreApp, "Port2", "Kind", ""), "");
    EXPECT_EQ(air.t.st.io.store.get(kStoreApp, "Port1", "Kind", ""), "KissTcp");
}

TEST_F(PortListForm, PortsGivenOnTheCommandLineAreNotWritten) {
    // The store's port 2 is a serial TNC; this run puts a KISS address there.
    t.mp.store.save(kStoreApp, "Port2", "Kind", "SerialKiss");
    t.mp.store.save(kStoreApp, "Port2", "Device", "/dev/ttyUSB1");
    t.mp.store.save(kStoreApp, "Port2", "Name", "HF");
    t.load();
    // The address takes the place of the stored serial port 2 for this run, and port 3 is new.
    // Both rows then carry the forThisRun mark.
    AddTcpPort(t.st, 2, TncProtocol::Kiss, TcpAddress{"10.1.1.1", 8200});
    AddTcpPort(t.st, 3, TncProtocol::Agw, TcpAddress{"10.1.1.2", 8000});

    TncSettingsForm f = ReadTncSettingsForm(t.st);
    ASSERT_EQ(f.ports.size(), 3u);
    EXPECT_TRUE(f.ports[1].forThisRun);
    EXPECT_TRUE(f.ports[2].forThisRun);
    EXPECT_FALSE(f.ports[0].forThisRun);
    // Ports of this run hold their numbers like the others, so the first free one is 4.
    auto added = NewPortRow(f.ports);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->number, 4);
    f.ports.push_back(*added);
    // An edit to a stored port and an added row make sure that the list really is written, with
    // the two marked rows passed over.
    f.ports[0].name = "VHF";
    ASSERT_EQ(ApplyTncSettingsForm(t.st, f), std::vector<std::string>{});

    EXPECT_EQ(Stored(t, "Port1", "Name"), "VHF");
    EXPECT_EQ(Stored(t, "Port2", "Kind"), "SerialKiss") << "as stored before this run";
    EXPECT_EQ(Stored(t, "Port2", "Device"), "/dev/ttyUSB1");
    // The address of this run must not have been mixed into the stored serial section.
    EXPECT_EQ(Stored(t, "Port2", "Host"), "");
    EXPECT_EQ(Stored(t, "Port3", "Kind"), "");
    EXPECT_EQ(Stored(t, "Port4", "Kind"), "KissTcp");
    // This run goes on with them.
    EXPECT_EQ(PortLines(t.st)[1], "2 KISS TCP 10.1.1.1:8200 radio 0 closed");
    EXPECT_EQ(PortLines(t.st)[2], "3 AGW 10.1.1.2:8000 radio 0 closed");
    EXPECT_TRUE(ReadTncSettingsForm(t.st).ports[1].forThisRun);
}

TEST_F(PortListForm, NothingIsWrittenForAListLeftAsTheOlderKeysMakeIt) {
    TncSettingsForm f = ReadTncSettingsForm(t.st);
    // Both edits fit in the older keys, which still describe the whole list, so no [Port1] section
    // is needed.
    f.maxFrame = 3;
    f.kissPort = "8105";
    ASSERT_EQ(ApplyTncSettingsForm(t.st, f), std::vector<std::string>{});
    EXPECT_EQ(Stored(t, "KissTcp", "Port"), "8105");
    EXPECT_EQ(Stored(t, "Port1", "Kind"), "");
    // Once the list is kept, port 1's section follows the sound-modem fields.
    f = ReadTncSettingsForm(t.st);
    // The older keys can't hold a name, so this edit makes the list be kept in its own sections.
    f.ports[0].name = "VHF";
    ASSERT_EQ(ApplyTncSettingsForm(t.st, f), std::vector<std::string>{});
    f = ReadTncSettingsForm(t.st);
    // From here the port number has to reach both places, as the section and the older key would
    // otherwise disagree about port 1.
    f.kissPort = "8106";
    ASSERT_EQ(ApplyTncSettingsForm(t.st, f), std::vector<std::string>{});
    EXPECT_EQ(Stored(t, "Port1", "Port"), "8106");
    EXPECT_EQ(Stored(t, "KissTcp", "Port"), "8106");
    test::TestStation next;
    next.mp.store = t.mp.store;
    next.load();
    EditCallsignBox(next.st, "n0call ");
    // The main window's connect must use the new number after a restart.
    CmdConnectTCPClick(next.st);
    EXPECT_EQ(next.mp.tcp.remotePort(), 8106);
    // The station's ports are looked up by port number, whereas the form's rows are counted from
    // 0.
    EXPECT_EQ(next.st.ports[1].label(), "1 (VHF)");
}

TEST(PortRows, ANewRowTakesTheLowestFreeNumberUntilTheListIsFull) {
    // Numbers 1 and 3 are taken, so the gap at 2 is filled before 4 is used.
    std::vector<PortRow> rows{Row(1, PortType::KissTcp, "", ""), Row(3, PortType::Agw, "h", "1")};
    auto row = NewPortRow(rows);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->number, 2);
    EXPECT_EQ(row->host, "127.0.0.1");
    EXPECT_EQ(row->port, "8100");
    // Number 3 is now in the list twice, but what counts is that each of 1 to 8 is taken, so no
    // row can be offered.
    for (int n = 2; n <= 8; ++n) rows.push_back(Row(n, PortType::KissTcp, "h", "1"));
    EXPECT_FALSE(NewPortRow(rows));
}

TEST(PortRows, AKindChangeMovesAStandardPortNumberOnly) {
    PortRow row = Row(2, PortType::KissTcp, "127.0.0.1", "8100");
    // 8100 is the standard number for KISS TCP, so it becomes AGW's 8000. The 9000 set next is
    // nobody's standard and survives the change.
    ChangePortKind(row, PortType::Agw);
    EXPECT_EQ(row.port, "8000");
    row.port = "9000";
    ChangePortKind(row, PortType::KissTcp);
    EXPECT_EQ(row.port, "9000");
    // A serial kind uses the rate, while the network port number stays in the row unused.
    ChangePortKind(row, PortType::SerialKiss);
    EXPECT_EQ(row.rate, "9600");
    EXPECT_EQ(row.port, "9000") << "kept for a change back";
}

}  // namespace
}  // namespace harbor
