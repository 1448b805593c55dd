// The sound modem's AGW port as the station's transport: the button and the
// console command, raw frames both ways, echoes of our own frames, the radio
// port, garbage on the socket, reconnecting, the stored choices, and a whole
// session between a station on AGW and one on KISS.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "setup/settings_files.h"
#include "setup/tnc_settings.h"
#include "station/channel/file_transfer.h"
#include "station/channel/links.h"
#include "station/channel/panes.h"
#include "station/channel/personal_mailbox.h"
#include "station/console/entries.h"
#include "station/tools/beacon.h"
#include "station/tools/unproto.h"
#include "station/transport/tcp_link.h"
#include "support/test_station.h"
#include "support/text_checks.h"

namespace harbor {
namespace {

using test::Has;

// The socket in t.mp.tcp is a fake: a test sets its state and calls the Wskiss handlers itself to
// play the engine's part. The usual course is open(), then written() to clear what opening sent,
// then frames in and a look at what went out.
class AgwLink : public testing::Test {
protected:
    void SetUp() override {
        // Stored before load(), which reads it. With nothing stored the protocol is KISS and the
        // button would open the other port.
        t.mp.store.save(kStoreApp, "Tnc", "Protocol", "AGW");
        t.load();
        EditCallsignBox(t.st, "N0CALL");
    }
    // Plays both sides of the connect: the click starts it, the fake socket is set to connected,
    // and the handler tells the station so. The raw-frames request this sends stays in the sent
    // list, so a test that counts messages takes it out first with written().
    void open() {
        CmdConnectTCPClick(t.st);
        t.mp.tcp.setState(TcpState::Connected);
        WskissConnect(t.st);
    }
    // Everything written to the socket since the last look, as messages.
    std::vector<test::AgwMessage> written() {
        // The chunks are joined before they are parsed, so a message may span several writes.
        // Clearing the list makes the next call return only what came later.
        Bytes stream;
        for (const auto& chunk : t.mp.tcp.sent) stream.insert(stream.end(), chunk.begin(), chunk.end());
        t.mp.tcp.sent.clear();
        return test::Unagw(stream);
    }
    std::string caption() { return t.mp.controls.button(ButtonId::SoundModemTnc).caption(); }
    bool heard(const std::string& call) {
        for (const auto& s : t.st.heard.stations())
            if (s.call == call) return true;
        return false;
    }
    test::TestStation t;
};

TEST_F(AgwLink, TheButtonOpensTheAgwPortAndAsksForRawFramesOnly) {
    EXPECT_TRUE(Has(t.mp.controls.button(ButtonId::SoundModemTnc).toolTip(),
                    "Open the link to the sound modem's AGW port at 127.0.0.1:8000"));
    CmdConnectTCPClick(t.st);
    EXPECT_EQ(t.mp.tcp.host(), "127.0.0.1");
    EXPECT_EQ(t.mp.tcp.remotePort(), 8000);
    EXPECT_EQ(caption(), "AGW ON");
    EXPECT_EQ(t.status(), "Opening AGW...");
    EXPECT_EQ(t.st.ports[1].active, PortKind::Agw);
    EXPECT_TRUE(written().empty()) << "nothing before the socket is up";

    // Setting the state alone tells the station nothing; the handler call on the next line does,
    // and the request for raw frames goes out from there.
    t.mp.tcp.setState(TcpState::Connected);
    WskissConnect(t.st);
    EXPECT_EQ(t.converse(), "*** Opening AGW port...\r\n\r\n*** AGW connected\r\n\r\ncmd:");
    EXPECT_EQ(t.status(), "AGW connected");
    // Raw frames on; no callsign registered, so the engine's own link layer
    // never answers a call to us beside ours.
    const auto sent = written();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, 'k');
    EXPECT_EQ(sent[0].port, 0);
    EXPECT_TRUE(sent[0].data.empty());

    // The same button closes an open link, whose port then has no active kind.
    CmdConnectTCPClick(t.st);
    EXPECT_EQ(caption(), "AGW OFF");
    EXPECT_EQ(t.st.ports[1].active, PortKind::None);
    EXPECT_EQ(t.mp.tcp.state(), TcpState::Closed);
    EXPECT_TRUE(t.converse().ends_with("*** AGW disconnected\r\n")) << t.converse();
    EXPECT_EQ(t.status(), "Ready");
}

TEST_F(AgwLink, FramesBothWays) {
    open();
    written();
    // 0x3F is SABM with the poll bit: PEER calls us. The station has to answer with 0x73, a UA
    // with the final bit, and the link is up.
    t.receive(test::UFrame("N0CALL", "PEER", 0x3F, true));
    ASSERT_TRUE(t.linkUp());
    auto sent = written();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, 'K');
    EXPECT_EQ(sent[0].port, 0);
    EXPECT_EQ(sent[0].from, "N0CALL");
    EXPECT_EQ(sent[0].to, "PEER");
    // The data of a K message is one byte for the radio port, here 00, followed by the bare AX.25
    // frame. The header's own port and call fields are checked apart from it.
    EXPECT_EQ(test::Hex(sent[0].data), "00 " + test::Hex(test::UFrame("PEER", "N0CALL", 0x73, false)));

    t.type("hello");
    sent = written();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(test::Hex(sent[0].data), "00 " + test::Hex(test::IFrame("PEER", "N0CALL", 0, 0, "hello\r")));

    t.receive(test::IFrame("N0CALL", "PEER", 0, 1, "hi there\r"));
    EXPECT_TRUE(Has(t.converse(), "hi there")) << t.converse();
    ASSERT_FALSE(t.monitor().empty());
    EXPECT_EQ(t.monitor().back(), "PEER > N0CALL [I] hi there\r") << "the monitor hears the far station";
    EXPECT_TRUE(heard("PEER"));
}

TEST_F(AgwLink, EchoesOfOurOwnFramesAreNotTheFarStations) {
    open();
    written();
    t.type("C PEER");
    auto sent = written();
    ASSERT_EQ(sent.size(), 1u);
    // receive() takes a bare AX.25 frame, so the leading port byte is cut off before the frame is
    // played back.
    const Bytes sabm(sent[0].data.begin() + 1, sent[0].data.end());
    // An engine that shows its clients what it transmits sends it back.
    t.receive(sabm);
    // PEER's UA comes after the echoed SABM. If the echo had upset the call in progress, the link
    // would not come up here.
    t.receive(test::UFrame("N0CALL", "PEER", 0x73, false));
    ASSERT_TRUE(t.linkUp());
    t.type("our words");
    sent = written();
    // One message since the SABM was taken out: the words just typed. An answer to the echoed SABM
    // would make it two.
    ASSERT_EQ(sent.size(), 1u);
    t.receive(Bytes(sent[0].data.begin() + 1, sent[0].data.end()));
    for (const auto& line : t.monitor()) EXPECT_FALSE(Has(line, "N0CALL > PEER")) << line;
    EXPECT_FALSE(heard("N0CALL"));
    EXPECT_TRUE(written().empty()) << "an echo asks for no answer";

    // A frame from our call that we never sent is heard as any other.
    t.receive(test::UiFrame("CQ", "N0CALL", "from elsewhere"));
    EXPECT_EQ(t.monitor().back(), "N0CALL > CQ [UI] from elsewhere");
}

TEST_F(AgwLink, TheRadioPortFromTheStoreIsTheOneUsed) {
    // SetUp has already loaded the station, so the new port takes effect only through another
    // load(), and the callsign is entered again after it.
    t.mp.store.save(kStoreApp, "Tnc", "RadioPort", "3");
    t.load();
    EditCallsignBox(t.st, "N0CALL");
    open();
    auto sent = written();
    ASSERT_EQ(sent.size(), 1u);
    // The request for raw frames carries the radio port in its header too, 3 here where an unset
    // port gives 0.
    EXPECT_EQ(sent[0].port, 3);
    // Frames heard on another radio are not for this one.
    for (int port : {0, 2, 4}) {
        WskissDataArrival(t.st, test::AgwRaw(test::UiFrame("CQ", "PEER", "elsewhere"), port));
        // A SABM to our own call is the strict case: if the port were not checked, it would bring
        // a link up and send a UA, and both are ruled out below.
        WskissDataArrival(t.st, test::AgwRaw(test::UFrame("N0CALL", "PEER", 0x3F, true), port));
    }
    EXPECT_TRUE(t.monitor().empty());
    EXPECT_FALSE(t.linkUp());
    EXPECT_TRUE(written().empty());
    WskissDataArrival(t.st, test::AgwRaw(test::UFrame("N0CALL", "PEER", 0x3F, true), 3));
    ASSERT_TRUE(t.linkUp());
    sent = written();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].port, 3);
    // Port 3 shifted into the high nibble is 3 * 16 = 0x30; the low nibble stays 0.
    EXPECT_EQ(sent[0].data.at(0), 0x30) << "the port in the leading byte's high nibble";
}

TEST_F(AgwLink, GarbageAndOtherMessagesOnTheSocketAreDropped) {
    open();
    written();
    const Bytes sabm = test::UFrame("N0CALL", "PEER", 0x3F, true);
    // The stream begins with eight bytes that are no message, so the reader has to find the first
    // real header behind them. Then come two messages of other kinds and a raw one whose data is a
    // single byte, too short for an AX.25 frame. Only the last two carry frames for the station.
    Bytes stream = {0xC0, 0x00, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF};
    for (const Bytes& m : {test::Agw({0, 'R', 0, "", "", {0xD5, 0x07, 0, 0, 0x7F, 0, 0, 0}}),
                           test::Agw({0, 'U', 0, "PEER", "CQ", {'t', 'e', 'x', 't', 0}}), test::AgwRaw({0x00}),
                           test::AgwRaw(test::UiFrame("CQ", "PEER", "first")), test::AgwRaw(sabm)})
        stream.insert(stream.end(), m.begin(), m.end());
    // Split anywhere: the buffer joins the pieces.
    WskissDataArrival(t.st, Bytes(stream.begin(), stream.begin() + 50));
    // The cut at 50 falls inside the first message: 8 bytes of garbage, its 36-byte header, and 6
    // of its 8 data bytes. The rest has to be joined to what is held.
    WskissDataArrival(t.st, Bytes(stream.begin() + 50, stream.end()));
    EXPECT_EQ(std::vector<std::string>(t.monitor().begin(), t.monitor().end()),
              std::vector<std::string>{"PEER > CQ [UI] first"});
    // The SABM came last in the stream, so the link shows that reading went on to the end. It adds
    // no line to the monitor.
    EXPECT_TRUE(t.linkUp());
}

TEST_F(AgwLink, ALostLinkIsTriedAgainEveryTenSecondsAndAsksForRawFramesAnew) {
    open();
    written();
    // Half a message is left over when the engine goes away.
    const Bytes half = test::AgwRaw(test::UiFrame("CQ", "PEER", "cut off"));
    // 40 bytes are the whole 36-byte header and 4 bytes of data, so the reader is left waiting for
    // the rest of a message whose length it knows.
    WskissDataArrival(t.st, Bytes(half.begin(), half.begin() + 40));
    t.mp.tcp.setState(TcpState::Closed);
    WskissClose(t.st);
    EXPECT_EQ(caption(), "AGW ON") << "the operator still wants the link";
    EXPECT_EQ(t.status(), "TNC link lost - reconnecting");
    EXPECT_TRUE(t.converse().ends_with("*** TNC link lost - reconnecting\r\n")) << t.converse();
    // Counted from here, since opening the link has already made a connect call.
    const int before = t.mp.tcp.connectCalls;
    t.run(9.8f);
    EXPECT_EQ(t.mp.tcp.connectCalls, before);
    // 9.8 s and 0.3 s make 10.1 s, so the two checks hold the retry between 9.8 and 10.1 s after
    // the loss.
    t.run(0.3f);
    EXPECT_EQ(t.mp.tcp.connectCalls, before + 1);
    EXPECT_EQ(t.mp.tcp.remotePort(), 8000);
    // A refused try must not end the retries: one more, and no more than one, follows within the
    // next 10.1 s.
    WskissError(t.st, "Connection refused");
    t.run(10.1f);
    EXPECT_EQ(t.mp.tcp.connectCalls, before + 2);
    EXPECT_FALSE(Has(t.converse(), "connection failed")) << "said once, not every 10 s";

    t.mp.tcp.setState(TcpState::Connected);
    WskissConnect(t.st);
    // The notice of the loss and the notice of the new connection stand directly together, so
    // neither the retries nor the refusal wrote anything between them.
    EXPECT_TRUE(t.converse().ends_with("*** TNC link lost - reconnecting\r\n\r\n*** AGW connected\r\n\r\ncmd:"))
        << t.converse();
    const auto sent = written();
    ASSERT_EQ(sent.size(), 1u) << "a new client starts with raw frames off";
    EXPECT_EQ(sent[0].kind, 'k');
    // Had the four data bytes been kept, the start of this message would be taken as the rest of
    // the old one, and "whole" would be lost.
    t.receive(test::UiFrame("CQ", "PEER", "whole"));
    ASSERT_EQ(t.monitor().size(), 1u) << "the old link's half message is gone";
    EXPECT_EQ(t.monitor().back(), "PEER > CQ [UI] whole");
}

TEST_F(AgwLink, TheOtherProtocolsLinkIsClosedFirst) {
    open();
    // ToggleTncLink returns a reason when it refuses and nullopt when it has opened or closed the
    // link. A refusal leaves the open link as it was, and the text names the command that closes
    // it.
    EXPECT_EQ(ToggleTncLink(t.st, TncProtocol::Kiss), "The AGW link is open (/agw closes it)");
    EXPECT_EQ(t.st.ports[1].active, PortKind::Agw);
    EXPECT_EQ(ToggleTncLink(t.st, TncProtocol::Agw), std::nullopt);
    EXPECT_EQ(t.st.ports[1].active, PortKind::None);
    // The KISS port, whatever the button would open.
    EXPECT_EQ(ToggleTncLink(t.st, TncProtocol::Kiss), std::nullopt);
    // The store still says AGW, but the protocol passed in decides: the KISS port opens and the
    // caption changes with it.
    EXPECT_EQ(t.mp.tcp.remotePort(), 8100);
    EXPECT_EQ(caption(), "TCP ON");
    EXPECT_EQ(ToggleTncLink(t.st, TncProtocol::Agw), "The KISS TCP link is open (/tcp closes it)");
}

TEST(TncSettings, StoredProtocolAndRadioPort) {
    // A null protocol or radioPort means the key is not stored at all. The problems are compared
    // as a whole, so their wording, number and order count, with the protocol's before the port's.
    struct Case {
        const char* protocol;
        const char* radioPort;
        TncProtocol wantProtocol;
        int wantPort;
        std::vector<std::string> problems;
    };
    // Blanks around the protocol and its letter case do not matter, and the port may have a plus
    // sign. The limits are 0 and 15: "15" is taken, while "16" and "-1" give port 0 and a problem.
    // In the last row CR and LF each become a question mark, and the 43 digits are cut to 40 and
    // three dots.
    const Case cases[] = {
        {nullptr, nullptr, TncProtocol::Kiss, 0, {}},
        {"AGW", "0", TncProtocol::Agw, 0, {}},
        {" agw ", "15", TncProtocol::Agw, 15, {}},
        {"KISS", "+7", TncProtocol::Kiss, 7, {}},
        {"", "", TncProtocol::Kiss, 0, {}},
        {"AGWPE", "16", TncProtocol::Kiss, 0,
         {"*** The stored TNC protocol \"AGWPE\" is not KISS or AGW - KISS is used",
          "*** The stored radio port \"16\" is not a number from 0 to 15 - port 0 is used"}},
        {"KISS", "-1", TncProtocol::Kiss, 0,
         {"*** The stored radio port \"-1\" is not a number from 0 to 15 - port 0 is used"}},
        {"AGW", "two", TncProtocol::Agw, 0,
         {"*** The stored radio port \"two\" is not a number from 0 to 15 - port 0 is used"}},
        // Garbage is named, not repeated whole, and cannot break the line.
        {"KISS\r\n*** Connected to N0BAD", "1234567890123456789012345678901234567890123", TncProtocol::Kiss, 0,
         {"*** The stored TNC protocol \"KISS??*** Connected to N0BAD\" is not KISS or AGW - KISS is used",
          "*** The stored radio port \"1234567890123456789012345678901234567890...\" is not a number from 0 to 15 "
          "- port 0 is used"}},
    };
    for (const auto& c : cases) {
        // A fresh store for each case, so that no key is left over from the one before.
        MemorySettingsStore store;
        if (c.protocol) store.save(kStoreApp, "Tnc", "Protocol", c.protocol);
        if (c.radioPort) store.save(kStoreApp, "Tnc", "RadioPort", c.radioPort);
        const TncSettings s = LoadTncSettings(store);
        const std::string name = std::string(c.protocol ? c.protocol : "-") + "/" + (c.radioPort ? c.radioPort : "-");
        EXPECT_EQ(s.protocol, c.wantProtocol) << name;
        EXPECT_EQ(s.radioPort, c.wantPort) << name;
        EXPECT_EQ(s.problems, c.problems) << name;
    }
}

TEST(TncSettings, AnUnusableProtocolIsSaidOnceAndTheButtonOpensKiss) {
    test::TestStation t;
    t.mp.store.save(kStoreApp, "Tnc", "Protocol", "x25");
    t.mp.store.save(kStoreApp, "Agw", "Host", "10.1.2.3");
    t.mp.store.save(kStoreApp, "Agw", "Port", "8010");
    t.load();
    const std::string said = "*** The stored TNC protocol \"x25\" is not KISS or AGW - KISS is used\r\n";
    EXPECT_TRUE(Has(t.converse(), said)) << t.converse();
    t.openTcp("N0CALL");
    // Half a minute of running with the link open, to catch a notice that a later tick would
    // repeat.
    t.run(30.0f);
    EXPECT_EQ(t.mp.tcp.remotePort(), 8100);
    EXPECT_FALSE(Has(t.converse(), said)) << "not again";
    // The stored AGW address is the one /agw opens.
    CmdConnectTCPClick(t.st);
    // The click before this closes the KISS link. While it was open, the toggle would refuse and
    // the AGW address would not be used.
    ToggleTncLink(t.st, TncProtocol::Agw);
    EXPECT_EQ(t.mp.tcp.host(), "10.1.2.3");
    EXPECT_EQ(t.mp.tcp.remotePort(), 8010);
}

// A station on AGW and one on KISS, each through its own modem, on one lossy
// channel: what works over KISS works over AGW.
TEST(AgwSession, EverythingTheTerminalDoesOverKissItDoesOverAgw) {
    test::StationPair p("N0AAA", "N0BBB", 0.10, 21, 0.1f, test::Wire::Agw, test::Wire::Kiss);
    ASSERT_EQ(p.a.st.ports[1].active, PortKind::Agw);
    ASSERT_EQ(p.b.st.ports[1].active, PortKind::Tcp);
    // Runs the pair in steps of one second until the condition holds, and returns whether it did.
    // The seconds are a limit, not a wait: with the condition already true, no time passes.
    auto runUntil = [&](const std::function<bool()>& done, int seconds) {
        for (int i = 0; i < seconds && !done(); ++i) p.run(1.0f);
        return done();
    };
    // A link on channel 3, text both ways.
    SelectPane(p.a.st, 3);
    // The command acts on the shown pane, so with pane 3 selected the link comes up on channel 3
    // of the calling station. The called station has it on channel 1.
    p.a.type("C N0BBB");
    ASSERT_TRUE(runUntil([&] { return p.a.linkUp(3); }, 120));
    p.a.type("hello from AGW");
    p.b.type("hello from KISS");
    ASSERT_TRUE(runUntil([&] { return Has(p.b.converse(), "hello from AGW") && Has(p.a.converse(), "hello from KISS"); },
                         120));

    // A file each way by YAPP.
    const std::string folder = test::FreshFolder("agw-send");
    std::string data;
    // 7919 is odd, so over 2048 steps the shifted product takes each of the 256 byte values,
    // control characters included; i = 1 gives 989, which is 221 as a byte. A byte changed or
    // swallowed on the way shows in the comparison.
    for (int i = 0; i < 3000; ++i) data.push_back(static_cast<char>((i * 7919) >> 3));
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before it is sent.
    std::ofstream(folder + "/up.bin", std::ios::binary) << data;
    // 2900 bytes with another beginning, so that the two files cannot be taken for one another.
    std::ofstream(folder + "/down.bin", std::ios::binary) << data.substr(100);
    SendFileOnShownChannel(p.a.st, folder + "/up.bin");
    ASSERT_TRUE(runUntil([&] { return Has(p.a.converse(), "*** YAPP transfer complete ***"); }, 600)) << p.a.converse();
    SendFileOnShownChannel(p.b.st, folder + "/down.bin");
    ASSERT_TRUE(runUntil([&] { return Has(p.b.converse(), "*** YAPP transfer complete ***"); }, 600)) << p.b.converse();
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    EXPECT_EQ(read(p.b.st.ProgramFolder + "/Received/up.bin"), data);
    EXPECT_EQ(read(p.a.st.ProgramFolder + "/Received/down.bin"), data.substr(100));

    // Unproto and the beacon reach the monitor across the modems.
    EXPECT_TRUE(UnprotoCommand(p.a.st, "CQ unproto over AGW"));
    EditBeaconInterval(p.a.st, "1");
    CmdBeaconToggleClick(p.a.st);
    ASSERT_TRUE(runUntil([&] {
        int unproto = 0, beacon = 0;
        for (const auto& line : p.b.monitor()) {
            // Each Has adds 0 or 1. The counts start from zero at every look, because the whole
            // monitor is read again each time.
            unproto += Has(line, "N0AAA > CQ [UI] unproto over AGW");
            beacon += Has(line, "N0AAA > ") && Has(line, "[UI]") && !Has(line, "unproto");
        }
        // UI frames are not acknowledged or resent, so the unproto line gets one chance on this
        // channel and must appear just once. The beacon may have been heard more than once by
        // then.
        return unproto == 1 && beacon >= 1;
    }, 120));
    CmdBeaconToggleClick(p.a.st);

    // The KISS station calls the mailbox of the AGW station and leaves a message.
    DisconnectChannel(p.a.st, 3);
    // Both ends have to be down before the next call, which uses channel 1 of the KISS station
    // again.
    ASSERT_TRUE(runUntil([&] { return !p.a.linkUp(3) && !p.b.linkUp(1); }, 120));
    ASSERT_TRUE(SetMailboxEnabled(p.a.st, true));
    p.b.type("C N0AAA-3");
    ASSERT_TRUE(runUntil([&] { return p.b.linkUp(1) && Has(p.b.converse(), "Command: "); }, 120));
    for (const char* line : {"T", "left over AGW", "/EX"}) {
        // Five seconds after each line let it cross before the next is typed; the longer wait
        // below leaves time for resends.
        p.b.type(line);
        p.run(5.0f);
    }
    ASSERT_TRUE(runUntil([&] { return Has(p.b.converse(), "*** Message saved ***"); }, 120)) << p.b.converse();
    EXPECT_TRUE(Has(read(p.a.st.ProgramFolder + "/PersonalMailbox/MSG0001.MSG"), "left over AGW"));
    // Without a lost frame the session would show nothing about recovery, so the channel must have
    // dropped at least one.
    EXPECT_GT(p.dropped, 0);
}

}  // namespace
}  // namespace harbor
