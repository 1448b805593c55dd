/*
 * Exercises several TNC ports on one terminal, each set up from its own section of the store. A
 * test stores values with put(), and only then calls load(), which reads them; after that it opens
 * ports and checks the devices, the converse text and the PortLines() list. Port 1 uses the
 * terminal's own socket and serial port, and the others get theirs by number. OpenPort() and
 * ClosePort() return a text when the port is already in the state asked for, while a missing
 * serial device is reported in a message box.
 */
#include <gtest/gtest.h>

#include "platform/memory_platform.h"
#include "setup/settings_files.h"
#include "station/console/entries.h"
#include "station/transport/port_control.h"
#include "station/transport/serial_link.h"
#include "station/transport/tcp_link.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::Kiss;
using test::Unkiss;
using test::UiFrame;

class TncPorts : public testing::Test {
protected:
    void put(std::string_view section, std::string_view key, std::string_view value) {
        t.mp.store.save(kStoreApp, section, key, value);
    }
    void load() {
        t.load();
        EditCallsignBox(t.st, "n0call ");
    }
    std::string lastBox() { return t.mp.messages.shown.empty() ? "" : t.mp.messages.shown.back().text; }
    test::TestStation t;
};

TEST_F(TncPorts, ASecondKissPortOpensItsOwnAddressAndEveryPortIsNamed) {
    put("Port2", "Kind", "KissTcp");
    put("Port2", "Host", "10.0.0.2");
    put("Port2", "Port", "8101");
    put("Port2", "Name", "HF");
    load();
    // An empty result means the request was taken, not that the link is up: the socket still has
    // to connect below.
    ASSERT_FALSE(OpenPort(t.st, 2));
    MemoryTcpClient& two = t.mp.devices.tcp(2);
    EXPECT_EQ(two.host(), "10.0.0.2");
    EXPECT_EQ(two.remotePort(), 8101);
    // Opening port 2 must leave port 1's socket alone.
    EXPECT_EQ(t.mp.tcp.connectCalls, 0);
    two.setState(TcpState::Connected);
    WskissConnect(t.st, 2);
    EXPECT_NE(t.converse().find("*** Port 2 (HF): Opening TCP KISS port...\r\n"), std::string::npos) << t.converse();
    EXPECT_NE(t.converse().find("*** Port 2 (HF): TCP connected\r\n"), std::string::npos) << t.converse();
    EXPECT_EQ(t.status(), "Port 2 (HF): TCP connected");

    // Port 1 is named too now that there are two.
    t.openTcp("n0call");
    EXPECT_NE(t.converse().find("*** Port 1: TCP connected\r\n"), std::string::npos) << t.converse();
    EXPECT_EQ(PortLines(t.st), (std::vector<std::string>{"1 KISS TCP 127.0.0.1:8100 radio 0 open",
                                                          "2 (HF) KISS TCP 10.0.0.2:8101 radio 0 open"}));
}

TEST_F(TncPorts, WithOnePortTheMessagesAreAsBefore) {
    load();
    t.openTcp("n0call");
    EXPECT_NE(t.converse().find("\r\n*** TCP connected\r\n"), std::string::npos) << t.converse();
    // The port prefix appears only when more than one port is set up.
    EXPECT_EQ(t.converse().find("Port 1"), std::string::npos) << t.converse();
    EXPECT_EQ(PortLines(t.st), std::vector<std::string>{"1 KISS TCP 127.0.0.1:8100 radio 0 open"});
}

TEST_F(TncPorts, PortOneIsListedAsWhatIsOpenOnIt) {
    // The sound-modem button would open AGW, but the KISS link is what is up.
    put("Agw", "Host", "10.0.0.9");
    put("Tnc", "Protocol", "AGW");
    load();
    // While closed, port 1 is listed as what the button would open. Only the host is stored, so
    // 8000 is the AGW default.
    EXPECT_EQ(PortLines(t.st), std::vector<std::string>{"1 AGW 10.0.0.9:8000 radio 0 closed"});
    // Opens KISS by name although AGW is the stored protocol; from then on the list follows the
    // open link.
    ASSERT_FALSE(ToggleTncLink(t.st, TncProtocol::Kiss));
    t.mp.tcp.setState(TcpState::Connected);
    WskissConnect(t.st);
    EXPECT_EQ(PortLines(t.st), std::vector<std::string>{"1 KISS TCP 127.0.0.1:8100 radio 0 open"});
}

TEST_F(TncPorts, ASerialPortBeyondTheFirstOpensItsDeviceAndCarriesFrames) {
    // The kind is read in any case.
    put("Port3", "Kind", "serialkiss");
    put("Port3", "Device", "/dev/ttyUSB1");
    put("Port3", "Rate", "19200");
    put("Port3", "RadioPort", "2");
    // Port 1's serial files do not reach port 3.
    SettingsFiles files(t.fs, t.st.ProgramFolder);
    // Values unlike port 3's own, so a rate of 1200 or an RTS/CTS handshake on its device would
    // show that port 1's files had leaked in.
    files.writeLine(kPortFile, "COM3");
    files.writeLine(kBaudFile, "1200");
    files.writeLine(kHandshakeFile, "RTS/CTS");
    files.writeLine(kSerialModeFile, "NORMAL");
    load();
    ASSERT_FALSE(OpenPort(t.st, 3));
    MemorySerialPort& dev = t.mp.devices.serial(3);
    ASSERT_TRUE(dev.isOpen()) << lastBox();
    EXPECT_EQ(dev.device, "/dev/ttyUSB1");
    EXPECT_EQ(dev.settings, "19200,N,8,1");
    EXPECT_EQ(dev.handshake, Handshake::None);
    EXPECT_FALSE(t.mp.serial.isOpen());
    EXPECT_NE(t.converse().find("*** Port 3: Serial /dev/ttyUSB1 @ 19200 open\r\n"), std::string::npos)
        << t.converse();
    // Opening an open port changes nothing and returns the reason; closing a closed one below does
    // the same.
    EXPECT_EQ(OpenPort(t.st, 3).value_or(""), "Port 3 is open");

    const Bytes ui = UiFrame("CQ", "N0CALL", "hello");
    t.st.ports.sink(3).sendFrame(ui);
    // The exchange takes the written bytes and leaves the buffer empty, and decoding them must
    // give back the very frame that was sent.
    const auto frames = Unkiss(std::exchange(dev.written, {}));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], ui);
    EXPECT_TRUE(t.mp.serial.written.empty());

    ASSERT_FALSE(ClosePort(t.st, 3));
    EXPECT_FALSE(dev.isOpen());
    EXPECT_NE(t.converse().find("*** Port 3: Serial port closed\r\n"), std::string::npos) << t.converse();
    EXPECT_EQ(ClosePort(t.st, 3).value_or(""), "Port 3 is closed");
}

TEST_F(TncPorts, ASerialPortWithoutADeviceIsRefusedWithABox) {
    put("Port2", "Kind", "SerialText");
    load();
    // No text comes back even though the port does not open, so the outcome has to be read from
    // the device and the box.
    ASSERT_FALSE(OpenPort(t.st, 2));
    EXPECT_FALSE(t.mp.devices.serial(2).isOpen());
    EXPECT_EQ(lastBox(), "Port 2: No serial device has been chosen.");
    // Index 1 is port 2, since the list starts with port 1.
    EXPECT_EQ(PortLines(t.st)[1], "2 serial text (no device) closed");
}

TEST_F(TncPorts, StoredProblemsAreShownOnceAtLoad) {
    put("Port2", "Kind", "Packet");
    // 99 does not fit the KISS radio number, a nibble from 0 to 15.
    put("Port2", "RadioPort", "99");
    load();
    const std::string text = t.converse();
    EXPECT_NE(text.find("*** The stored Port2 Kind \"Packet\" cannot be used - KissTcp is used\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("*** The stored Port2 RadioPort \"99\" cannot be used - 0 is used\r\n"), std::string::npos);
    // The first and the last hit are the same one, so the problem was said once.
    EXPECT_EQ(text.find("Packet"), text.rfind("Packet"));
}

TEST_F(TncPorts, APortOneSectionSetsWhatTheButtonOpens) {
    // Port1's own values win over this older section: the click goes to 8002 over AGW, not to 8100
    // over KISS.
    put("KissTcp", "Port", "8100");
    put("Port1", "Kind", "Agw");
    put("Port1", "Host", "10.9.9.9");
    put("Port1", "Port", "8002");
    put("Port1", "RadioPort", "1");
    load();
    CmdConnectTCPClick(t.st);
    EXPECT_EQ(t.mp.tcp.host(), "10.9.9.9");
    EXPECT_EQ(t.mp.tcp.remotePort(), 8002);
    EXPECT_NE(t.converse().find("*** Opening AGW port...\r\n"), std::string::npos) << t.converse();
}

}  // namespace
}  // namespace harbor
