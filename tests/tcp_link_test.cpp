/*
 * Drives the TCP KISS link through the button click and the socket's connect, error, close and
 * data handlers, then checks captions, status, converse text and port state. The socket is an
 * in-memory one, so a test usually sets its state first and then calls the matching handler, as a
 * real event would arrive. Time passes only when a test runs the timer or advances the clock.
 * Tests that need a working link start from openTcp(), while those about opening click the button
 * themselves.
 */
#include <gtest/gtest.h>

#include "setup/settings_files.h"
#include "setup/store_settings.h"
#include "station/console/entries.h"
#include "station/transport/link_timer.h"
#include "station/transport/frame_out.h"
#include "station/transport/kiss_port.h"
#include "station/transport/tcp_link.h"
#include "support/test_station.h"

namespace harbor {
namespace {

class TcpLink : public testing::Test {
protected:
    void SetUp() override {
        t.load();
        // Lower case with a trailing space: the first test expects N0CALL back, so the clean-up of
        // the entry is covered too.
        EditCallsignBox(t.st, "n0call ");
    }
    std::string caption() { return t.mp.controls.button(ButtonId::SoundModemTnc).caption(); }
    bool serialShown() { return t.mp.controls.button(ButtonId::SerialTnc).visible(); }
    test::TestStation t;
};

TEST_F(TcpLink, OpensConnectsAndCloses) {
    CmdConnectTCPClick(t.st);
    EXPECT_EQ(t.st.StationCallsign, "N0CALL");
    EXPECT_EQ(caption(), "TCP ON");
    EXPECT_FALSE(serialShown());
    EXPECT_EQ(t.status(), "Opening TCP...");
    EXPECT_EQ(t.mp.controls.field(FieldId::PortDisplay).text(), "8100");
    // The port belongs to TCP from the click on, before the socket has connected.
    EXPECT_EQ(t.st.ports[1].active, PortKind::Tcp);

    t.mp.tcp.setState(TcpState::Connected);
    WskissConnect(t.st);
    EXPECT_EQ(t.status(), "TCP connected");
    EXPECT_EQ(t.converse(), "*** Opening TCP KISS port...\r\n\r\n*** TCP connected\r\n\r\ncmd:");

    // With no station connected the second click closes the link at once;
    // ButtonDisconnectsAConnectionBeforeClosingTheLink covers the other case.
    CmdConnectTCPClick(t.st);
    EXPECT_EQ(caption(), "TCP OFF");
    EXPECT_TRUE(serialShown());
    EXPECT_EQ(t.st.ports[1].active, PortKind::None);
    EXPECT_EQ(t.mp.tcp.state(), TcpState::Closed);
    EXPECT_NE(t.converse().find("*** TCP disconnected\r\n"), std::string::npos);
    EXPECT_EQ(t.status(), "Ready");
}

TEST_F(TcpLink, EmptyCallsignOpensNothing) {
    // Blanks alone count as no callsign.
    EditCallsignBox(t.st, "  ");
    CmdConnectTCPClick(t.st);
    ASSERT_EQ(t.mp.messages.shown.size(), 1u);
    EXPECT_EQ(t.mp.messages.shown[0].text, "Enter your callsign first.");
    EXPECT_EQ(t.mp.tcp.connectCalls, 0);
    EXPECT_FALSE(t.st.ports[1].tcp.TcpLinkOpen);
}

TEST_F(TcpLink, RefusedAttemptIsReportedAndClosed) {
    CmdConnectTCPClick(t.st);
    // This attempt never connected, so the failure is final: the port is given up and the buttons
    // go back. A link that was once up is retried instead, as
    // ALinkThatDropsIsTriedAgainUntilItIsBack shows.
    WskissError(t.st, "Connection refused");
    EXPECT_NE(t.converse().find("*** TCP connection failed: 127.0.0.1:8100: Connection refused\r\n"),
              std::string::npos);
    EXPECT_EQ(t.status(), "Ready");
    EXPECT_EQ(caption(), "TCP OFF");
    EXPECT_TRUE(serialShown());
    EXPECT_FALSE(t.st.ports[1].tcp.TcpLinkOpen);
    EXPECT_EQ(t.st.ports[1].active, PortKind::None);
}

TEST_F(TcpLink, UnansweredAttemptFailsAfterTenSeconds) {
    CmdConnectTCPClick(t.st);
    // 9.8 s is just short of the limit and 10.1 s just past it, so the test does not depend on the
    // exact tick.
    t.run(9.8f);
    EXPECT_EQ(caption(), "TCP ON");
    t.run(0.3f);
    EXPECT_EQ(caption(), "TCP OFF");
    EXPECT_NE(t.converse().find("*** TCP connection failed: "), std::string::npos);
}

TEST_F(TcpLink, ALinkThatDropsIsTriedAgainUntilItIsBack) {
    CmdConnectTCPClick(t.st);
    t.mp.tcp.setState(TcpState::Connected);
    WskissConnect(t.st);
    WskissError(t.st, "reset");   // left to the close event
    t.mp.tcp.setState(TcpState::Closed);
    WskissClose(t.st);
    EXPECT_EQ(caption(), "TCP ON") << "the operator still wants the link";
    EXPECT_EQ(t.status(), "TNC link lost - reconnecting");
    EXPECT_EQ(t.converse().find("TCP connection closed"), std::string::npos) << "no link was up";
    // Counted after the drop, so the checks below show that the first retry waits about ten
    // seconds rather than starting at once.
    const int before = t.mp.tcp.connectCalls;
    t.run(9.8f);
    EXPECT_EQ(t.mp.tcp.connectCalls, before);
    t.run(0.3f);
    EXPECT_EQ(t.mp.tcp.connectCalls, before + 1);
    // A refusal while reconnecting does not end the retries: another attempt follows within the
    // next 10.1 s, and no failure text is added.
    WskissError(t.st, "Connection refused");
    t.run(10.1f);
    EXPECT_EQ(t.mp.tcp.connectCalls, before + 2);
    EXPECT_EQ(t.converse().find("TCP connection failed"), std::string::npos) << "said once, not every 10 s";
    t.mp.tcp.setState(TcpState::Connected);
    WskissConnect(t.st);
    // Matching the end of the text also proves that nothing was printed between the lost notice
    // and the new connection.
    EXPECT_TRUE(t.converse().ends_with("*** TNC link lost - reconnecting\r\n\r\n*** TCP connected\r\n\r\ncmd:"))
        << t.converse();
    EXPECT_EQ(t.status(), "TCP connected");
}

TEST_F(TcpLink, TheButtonStopsReconnecting) {
    t.openTcp("N0CALL");
    t.mp.tcp.setState(TcpState::Closed);
    WskissClose(t.st);
    // The socket is already closed here, but the link is still wanted, so the click means stop
    // trying.
    CmdConnectTCPClick(t.st);
    EXPECT_EQ(caption(), "TCP OFF");
    const int before = t.mp.tcp.connectCalls;
    // At one attempt every ten seconds, 30 s would show a retry that had not been cancelled.
    t.run(30.0f);
    EXPECT_EQ(t.mp.tcp.connectCalls, before);
}

TEST_F(TcpLink, TheKissAddressComesFromTheStoreAndTheButtonSaysWhatItDoes) {
    t.mp.store.save(kStoreApp, "KissTcp", "Host", "192.168.1.5");
    t.mp.store.save(kStoreApp, "KissTcp", "Port", "8001");
    // SetUp has loaded once with the defaults, so the new address takes effect only through a
    // second load.
    t.load();
    EditCallsignBox(t.st, "N0CALL");
    EXPECT_NE(t.mp.controls.button(ButtonId::SoundModemTnc).toolTip().find("192.168.1.5:8001"), std::string::npos);
    CmdConnectTCPClick(t.st);
    EXPECT_EQ(t.mp.tcp.host(), "192.168.1.5");
    EXPECT_EQ(t.mp.tcp.remotePort(), 8001);
    EXPECT_NE(t.mp.controls.button(ButtonId::SoundModemTnc).toolTip().find("Close"), std::string::npos);
    WskissError(t.st, "Connection refused");
    EXPECT_NE(t.converse().find("*** TCP connection failed: 192.168.1.5:8001: Connection refused"), std::string::npos);
}

TEST(KissAddress, CommandLineAndStoredForms) {
    EXPECT_EQ(ParseTcpAddress("host:8100")->host, "host");
    // The brackets keep the colons of an IPv6 address apart from the one before the port, and are
    // not part of the host.
    EXPECT_EQ(ParseTcpAddress("[::1]:8001")->host, "::1");
    EXPECT_EQ(ParseTcpAddress("10.0.0.2:1")->port, 1);
    // In order: no port, an empty port, an empty host, a port below and one above 1 to 65535,
    // trailing letters, and a space in the host.
    for (const char* bad : {"host", "host:", ":8100", "host:0", "host:65536", "host:80x", "a b:1"})
        EXPECT_FALSE(ParseTcpAddress(bad).has_value()) << bad;
    MemorySettingsStore store;
    // An out-of-range port falls back to 8100, and the host, which is not stored, to its own
    // default.
    store.save(kStoreApp, "KissTcp", "Port", "99999");
    EXPECT_EQ(LoadKissAddress(store).port, 8100);
    EXPECT_EQ(LoadKissAddress(store).host, "127.0.0.1");
}

TEST_F(TcpLink, PeerCloseDuringAConnectionResetsIt) {
    t.openTcp("N0CALL");
    // 0x3F is SABM with the poll bit set, the AX.25 request to connect.
    t.receive(test::UFrame("N0CALL", "PEER", 0x3F, true));
    ASSERT_TRUE(t.linkUp());
    // Neither line is acknowledged. With one line-end character each they are 10 + 1 and 11 + 1
    // characters, the 23 reported below.
    t.type("first line");
    t.type("second line");
    WskissClose(t.st);
    EXPECT_FALSE(t.linkUp());
    // The text the far station never acknowledged is counted, not dropped in silence.
    EXPECT_NE(t.converse().find("\r\n*** TCP connection closed\r\n*** Link to PEER ended\r\n"
                                "*** 23 characters not sent\r\n\r\ncmd:"),
              std::string::npos)
        << t.converse();
    // The reconnect notice is not glued to the prompt.
    EXPECT_NE(t.converse().find("cmd:\r\n*** TNC link lost - reconnecting\r\n"), std::string::npos) << t.converse();
}

TEST_F(TcpLink, ButtonDisconnectsAConnectionBeforeClosingTheLink) {
    t.openTcp("N0CALL");
    t.receive(test::UFrame("N0CALL", "PEER", 0x3F, true));
    // Clears the answer to the connect request, so that only what the click sends is counted.
    t.takeSent();
    CmdConnectTCPClick(t.st);
    auto sent = t.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    // Byte 14 is the control field, after two addresses of 7 bytes each; 0x53 is DISC with the
    // poll bit set.
    EXPECT_EQ(sent[0][14], 0x53);
    // The first click only asks the far station to disconnect; the TNC link has to stay open to
    // carry that frame.
    EXPECT_TRUE(t.st.ports[1].tcp.TcpLinkOpen);
}

TEST_F(TcpLink, NothingIsSentWhileConnectingOrWithoutTransport) {
    Bytes ui = test::UiFrame("CQ", "N0CALL", "x");
    t.st.ports[1].sendFrame(ui);
    CmdConnectTCPClick(t.st);
    t.st.ports[1].sendFrame(ui);
    EXPECT_TRUE(t.mp.tcp.sent.empty());
    t.mp.tcp.setState(TcpState::Connected);
    WskissConnect(t.st);
    t.st.ports[1].sendFrame(ui);
    // Exactly one: the two earlier frames were dropped, not queued until the link came up.
    EXPECT_EQ(t.mp.tcp.sent.size(), 1u);
}

TEST_F(TcpLink, ReadLargerThanTheBufferCapLosesNoFrame) {
    t.openTcp("N0CALL");
    Bytes stream;
    int frames = 0;
    // Three times the cap, delivered in a single read below, so the handler has to work through it
    // without discarding the excess.
    while (stream.size() < 3u * kKissBufferCap) {
        Bytes k = test::Kiss(test::UiFrame("CQ", "TEST", "frame " + std::to_string(frames++)));
        stream.insert(stream.end(), k.begin(), k.end());
    }
    // The monitor must have room for every frame, or lines scrolled out would look like lost
    // frames.
    t.mp.monitor.setMaxLines(frames);
    WskissDataArrival(t.st, stream);
    ASSERT_EQ(t.monitor().size(), static_cast<std::size_t>(frames));
    EXPECT_EQ(t.monitor().back(), "TEST > CQ [UI] frame " + std::to_string(frames - 1));
}

TEST_F(TcpLink, SerialBytesAreCutOnlyAfterAQuietSpell) {
    // Set directly, without the opening steps, because only the timer's reading of serial bytes is
    // under test.
    t.st.ports[1].active = PortKind::Serial;
    t.mp.serial.open();
    Bytes frame = test::Kiss(test::UiFrame("CQ", "TEST", "slow"));
    // Bytes keep arriving every 30 ms: nothing may be cut while they stream.
    for (std::size_t i = 0; i < frame.size(); ++i) {
        t.mp.serial.input.push_back(frame[i]);
        t.mp.clock.advance(0.03f);
        LinkTimerTick(t.st);
        // The last byte is left out of the check because the frame is whole by then and may be
        // shown.
        if (i + 1 < frame.size()) {
            ASSERT_TRUE(t.monitor().empty()) << i;
        }
    }
    t.run(0.3f);
    ASSERT_EQ(t.monitor().size(), 1u);
    EXPECT_EQ(t.monitor()[0], "TEST > CQ [UI] slow");
}

}  // namespace
}  // namespace harbor

namespace harbor {
namespace {

// A TNC with several radios: the store's radio port goes in the high nibble
// of every data frame sent, and only that radio's frames are heard.
TEST(KissRadioPort, FramesGoOutOnTheChosenPortAndOnlyItsFramesAreHeard) {
    test::TestStation t;
    t.mp.store.save(kStoreApp, "Tnc", "RadioPort", "2");
    t.load();
    t.openTcp("N0AAA");
    t.type("C N0BBB");
    ASSERT_FALSE(t.mp.tcp.sent.empty());
    const Bytes& sabm = t.mp.tcp.sent.back();
    ASSERT_GE(sabm.size(), 2u);
    // Byte 0 is the frame delimiter and byte 1 the KISS type: radio port in the high nibble,
    // command in the low one, so port 2 with data command 0 gives 0x20.
    EXPECT_EQ(sabm[1], 0x20) << "data, port 2";

    auto heard = [&](std::uint8_t command, const std::string& text) {
        Bytes kiss = test::Kiss(test::UiFrame("CQ", "W1AW", text));
        // Replaces the type byte, so the same kind of frame seems to come from another radio.
        kiss[1] = command;
        WskissDataArrival(t.st, kiss);
        // The monitor keeps earlier lines, so each call needs a text of its own.
        for (const auto& line : t.monitor())
            if (line.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(heard(0x20, "on our radio"));
    EXPECT_FALSE(heard(0x00, "on radio zero"));
    EXPECT_FALSE(heard(0x10, "on radio one"));
}

}  // namespace
}  // namespace harbor
