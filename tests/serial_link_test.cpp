/*
 * Drives the serial TNC link from end to end on a test station: settings files name the port,
 * rate, flow control and mode, a button click opens or closes the link, and bytes put into the
 * port's input are taken by the receive event. In KISS mode those bytes become frames for the
 * monitor and the channels; in NORMAL mode they are shown as text and typed lines go out to the
 * TNC. The checks read back the written bytes, message boxes, captions and pane text. Time has to
 * be advanced with run() before a received KISS frame shows any effect.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "setup/settings_files.h"
#include "setup/serial_settings.h"
#include "station/channel/panes.h"
#include "station/console/entries.h"
#include "station/transport/link_timer.h"
#include "station/transport/serial_link.h"
#include "station/transport/tcp_link.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::Hex;
using test::Kiss;
using test::UFrame;
using test::UiFrame;
using test::Unkiss;

// Starts each test with a callsign and a full set of valid settings, the port still closed, so
// that a test changes just the setting it is about.
class SerialLink : public testing::Test {
protected:
    // Also called directly by the refusal test, once per case, to put the files back. It leaves
    // the port's state, the boxes and the button caption alone.
    void SetUp() override {
        t.load();
        EditCallsignBox(t.st, "n0call ");
        files.writeLine(kPortFile, "COM3");
        files.writeLine(kBaudFile, "9600");
        files.writeLine(kHandshakeFile, "NONE");
        files.writeLine(kSerialModeFile, "KISS");
    }
    Button& button() { return t.mp.controls.button(ButtonId::SerialTnc); }
    // The sound modem button stands for the TCP side: it is hidden while the serial link is open
    // and comes back when it closes.
    bool tcpShown() { return t.mp.controls.button(ButtonId::SoundModemTnc).visible(); }
    std::string lastBox() { return t.mp.messages.shown.empty() ? "" : t.mp.messages.shown.back().text; }
    // Takes the written bytes and leaves the buffer empty, so a second call returns just the
    // frames sent since the first. Calling it without using the result discards what was sent so
    // far.
    std::vector<Bytes> sentFrames() { return Unkiss(std::exchange(t.mp.serial.written, {})); }
    void open(const std::string& mode = "KISS") {
        files.writeLine(kSerialModeFile, mode);
        CmdConnectSerialClick(t.st);
        // ASSERT_TRUE needs a void function and on failure returns from open() alone, so the
        // calling test runs on. The last box's text says why the port was refused.
        ASSERT_TRUE(t.mp.serial.isOpen()) << lastBox();
    }
    // Bytes from the TNC, taken by the port's receive event.
    void fromTnc(std::string_view bytes) {
        auto b = ToBytes(bytes);
        // Appended, not assigned: input not yet taken stays ahead of the new bytes, in order.
        t.mp.serial.input.insert(t.mp.serial.input.end(), b.begin(), b.end());
        SerialReceiveEvent(t.st);
    }
    void fromTnc(const Bytes& bytes) { fromTnc(ToText(bytes)); }
    // Declared before files, whose initialiser reads t.fs and the program folder; members are
    // built in this order.
    test::TestStation t;
    SettingsFiles files{t.fs, t.st.ProgramFolder};
};

TEST_F(SerialLink, OpensThePortTheFilesNameWithTheirRateAndFlowControl) {
    struct Case {
        std::string port, handshake;   // handshake "-": no file
        std::string device;
        Handshake flow;
        bool rts;
        std::string shown;
    };
    // A bare "7" gains the COM prefix, and "COM 7.6" opens COM8, so the fraction is not simply cut
    // off. A device path keeps its case and loses just the outer spaces. With no handshake file
    // the flow control is RTS/CTS.
    const std::vector<Case> cases = {
        {"com7", "hardware", "COM7", Handshake::RtsCts, true, "COM7 @ 9600"},
        {"7", "-", "COM7", Handshake::RtsCts, true, "COM7 @ 9600"},
        {"COM2", "xon/xoff", "COM2", Handshake::XonXoff, false, "COM2 @ 9600"},
        {"COM 7.6", " RTS/CTS ", "COM8", Handshake::RtsCts, true, "COM8 @ 9600"},
        {" /dev/ttyUSB0 ", "none", "/dev/ttyUSB0", Handshake::None, false, "/dev/ttyUSB0 @ 9600"},
    };
    for (const auto& c : cases) {
        // A station of its own for each case: the fixture's SetUp has already written a handshake
        // file, and the second case needs none.
        test::TestStation s;
        s.load();
        SettingsFiles f(s.fs, s.st.ProgramFolder);
        f.writeLine(kPortFile, c.port);
        f.writeLine(kBaudFile, " 9600 ");
        if (c.handshake != "-") f.writeLine(kHandshakeFile, c.handshake);
        EditCallsignBox(s.st, "n0call");
        CmdConnectSerialClick(s.st);
        auto& port = s.mp.serial;
        ASSERT_TRUE(port.isOpen()) << c.port;
        EXPECT_EQ(port.device, c.device) << c.port;
        // The rate from the file without its spaces, then no parity, 8 data bits and 1 stop bit.
        EXPECT_EQ(port.settings, "9600,N,8,1");
        EXPECT_EQ(port.handshake, c.flow) << c.port;
        EXPECT_EQ(port.rts, c.rts) << c.port;
        EXPECT_TRUE(port.dtr);
        EXPECT_EQ(port.threshold, 1);
        EXPECT_EQ(s.mp.controls.field(FieldId::PortDisplay).text(), c.shown);
        EXPECT_EQ(s.status(), "Serial " + c.shown + " Open");
        EXPECT_EQ(s.converse(), "*** Serial " + c.shown + " open\r\n\r\ncmd:");
        EXPECT_EQ(s.mp.controls.button(ButtonId::SerialTnc).caption(), "Serial ON");
        EXPECT_FALSE(s.mp.controls.button(ButtonId::SoundModemTnc).visible());
        EXPECT_EQ(s.st.ports[1].active, PortKind::Serial);
        EXPECT_EQ(s.st.StationCallsign, "N0CALL");
    }
}

TEST_F(SerialLink, EveryRefusalIsABoxAndLeavesTheLinkClosed) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::string box;
        BoxIcon icon;
    };
    const std::string folder = t.st.ProgramFolder;
    // Each arrange step spoils one setting of an otherwise valid set. An empty handshake file is
    // refused, unlike a missing one, which means RTS/CTS. A device path is named as written in the
    // box, with no COM number.
    const std::vector<Case> cases = {
        {"no call", [&] { EditCallsignBox(t.st, " "); }, "Enter your callsign first.",
         BoxIcon::Information},
        {"no port file", [&] { std::filesystem::remove(files.path(kPortFile)); },
         "PortNumber.txt not found at:\r\n" + folder + "/PortNumber.txt", BoxIcon::Critical},
        {"empty port", [&] { files.writeLine(kPortFile, "  "); }, "No COM port has been selected.",
         BoxIcon::Warning},
        {"no number", [&] { files.writeLine(kPortFile, "COMX"); }, "Invalid COM port: COMX", BoxIcon::Critical},
        {"negative", [&] { files.writeLine(kPortFile, "-3"); }, "Invalid COM port: -3", BoxIcon::Critical},
        {"beyond 16 bits", [&] { files.writeLine(kPortFile, "COM70000"); }, "Invalid COM port: COM70000",
         BoxIcon::Critical},
        {"absent port", [&] { t.mp.serial.available = false; },
         "COM3 is not available.\r\nTNC may be powered off or disconnected.", BoxIcon::Critical},
        {"absent device", [&] { files.writeLine(kPortFile, "/dev/ttyACM0"); t.mp.serial.available = false; },
         "/dev/ttyACM0 is not available.\r\nTNC may be powered off or disconnected.", BoxIcon::Critical},
        {"no rate file", [&] { std::filesystem::remove(files.path(kBaudFile)); },
         "BaudNumber.txt not found at:\r\n" + folder + "/BaudNumber.txt\r\n\r\nPlease select a baud rate first.",
         BoxIcon::Critical},
        {"empty rate", [&] { files.writeLine(kBaudFile, ""); },
         "No baud rate has been selected.\r\nPlease select a baud rate first.", BoxIcon::Warning},
        {"empty handshake", [&] { files.writeLine(kHandshakeFile, ""); }, "Unknown handshake setting: ",
         BoxIcon::Warning},
        {"other handshake", [&] { files.writeLine(kHandshakeFile, "fast"); }, "Unknown handshake setting: fast",
         BoxIcon::Warning},
        {"open fails", [&] { t.mp.serial.openError = "Permission denied"; },
         "Serial connect error: Permission denied", BoxIcon::Critical},
    };
    for (const auto& c : cases) {
        // The reset comes before arrange(), or it would overwrite the setting the case has just
        // spoiled. The port, box list and caption are reset by hand because SetUp does not touch
        // them.
        SetUp();
        t.mp.serial.available = true;
        t.mp.serial.openError.reset();
        t.mp.messages.shown.clear();
        button().setCaption("Connect Serial TNC");
        c.arrange();
        CmdConnectSerialClick(t.st);
        // Exactly one box: a refusal ends the attempt, with no further complaint after it.
        ASSERT_EQ(t.mp.messages.shown.size(), 1u) << c.name;
        EXPECT_EQ(lastBox(), c.box) << c.name;
        EXPECT_EQ(t.mp.messages.shown.back().icon, c.icon) << c.name;
        EXPECT_EQ(t.mp.messages.shown.back().title, "HARBOR Terminal");
        EXPECT_FALSE(t.mp.serial.isOpen()) << c.name;
        EXPECT_EQ(t.st.ports[1].active, PortKind::None) << c.name;
        EXPECT_TRUE(tcpShown()) << c.name;
        EXPECT_EQ(button().caption(), "Connect Serial TNC") << c.name;
    }
}

TEST_F(SerialLink, KissModeCarriesFramesBothWays) {
    open("kiss");
    fromTnc(Kiss(UiFrame("CQ", "N0CALL-7", "hello over the serial line")));
    EXPECT_TRUE(t.monitor().empty());   // cut once the line has been quiet
    t.run(0.2);
    ASSERT_EQ(t.monitor().size(), 1u);
    EXPECT_NE(t.monitor()[0].find("hello over the serial line"), std::string::npos);

    t.type("C N0CALL-2");
    auto sent = sentFrames();
    ASSERT_EQ(sent.size(), 1u);
    // AX.25 addresses carry each character shifted left one bit: "N" is 4E, sent as 9C. E4 is SSID
    // 2 with the command bit set, 61 is SSID 0 with the bit that ends the address field, and 3F is
    // SABM with the poll bit.
    EXPECT_EQ(Hex(sent[0]), "9C 60 86 82 98 98 E4 9C 60 86 82 98 98 61 3F");
    // 0x73 is UA with the final bit, the answer that brings the link up.
    fromTnc(Kiss(UFrame("N0CALL", "N0CALL-2", 0x73, false)));
    t.run(0.2);
    EXPECT_TRUE(t.linkUp());
}

TEST_F(SerialLink, ModeFileDecidesBetweenKissAndPlainText) {
    // Missing, empty or unknown: KISS.
    for (std::string mode : {"-", "", "other", "Kiss", "normal", " NORMAL "}) {
        test::TestStation s;
        s.load();
        SettingsFiles f(s.fs, s.st.ProgramFolder);
        f.writeLine(kPortFile, "COM1");
        f.writeLine(kBaudFile, "1200");
        if (mode != "-") f.writeLine(kSerialModeFile, mode);
        EditCallsignBox(s.st, "N0CALL");
        CmdConnectSerialClick(s.st);
        s.mp.serial.input = ToBytes("OK\r\n");
        SerialReceiveEvent(s.st);
        s.run(0.2);
        const bool plain = Canon(mode) == "NORMAL";
        EXPECT_EQ(s.converse().ends_with("cmd:OK\r\n"), plain) << mode;
        // Empty in both modes: "OK" is text in plain mode, and in KISS mode it makes no frame.
        EXPECT_TRUE(s.monitor().empty()) << mode;
    }
}

TEST_F(SerialLink, PlainTextModeIsATerminalOnTheTnc) {
    open("NORMAL");
    fromTnc("\r\nFAKE TNC\r\ncmd:");
    EXPECT_TRUE(t.converse().ends_with("cmd:\r\nFAKE TNC\r\ncmd:"));
    // A prompt copied along with the line is removed, as are the outer spaces; the case is kept
    // and a carriage return ends the line.
    t.type("cmd:  mycall n0call-1  ");
    EXPECT_EQ(ToText(t.mp.serial.written), "mycall n0call-1\r");
    // The timer's poll shows what the receive event has not taken.
    t.mp.serial.input = ToBytes("\r\nMYCALL was NOCALL\xB0");
    t.run(0.1);
    EXPECT_TRUE(t.converse().ends_with("MYCALL was NOCALL\u00B0")) << "its Latin-1 byte read as the character";
    EXPECT_TRUE(t.monitor().empty());
    // No local commands here: "C" goes to the TNC as well.
    t.mp.serial.written.clear();
    t.type("C N0CALL-2");
    EXPECT_EQ(ToText(t.mp.serial.written), "C N0CALL-2\r");
    // A line typed after the port has gone is dropped.
    t.mp.serial.close();
    t.type("lost");
    // The buffer was not cleared, so the unchanged earlier line proves that nothing was added.
    EXPECT_EQ(ToText(t.mp.serial.written), "C N0CALL-2\r");
}

TEST_F(SerialLink, PlainTextModeShowsTheTncExactlyAroundAHalfTypedLine) {
    open("NORMAL");
    fromTnc("\r\ncmd:");
    const std::string before = t.converse();
    t.typeOnly("mycall n0");  // typed, ENTER not pressed
    // Each piece is a read of its own, so line ends, prompts and spaces must survive wherever the
    // reads happen to split.
    for (std::string_view piece : {"\r\n", "cmd:", "  two spaces  ", "\r\n", "*** CONNECTED to W1AW\r\n", "half"})
        fromTnc(piece);
    // Everything received lands in order above the typed part, which stays last in the pane.
    EXPECT_EQ(t.converse(), before + "\r\n" + "cmd:" + "  two spaces  \r\n*** CONNECTED to W1AW\r\nhalf" + "mycall n0");
    EXPECT_EQ(t.mp.converse.input(), "mycall n0") << "the typed part stays the operator's";
    EXPECT_TRUE(t.mp.serial.written.empty()) << "nothing is sent before ENTER";
}

TEST_F(SerialLink, PlainTextModeCtrlCAndManualDisconnectReachTheTnc) {
    open("NORMAL");
    t.mp.serial.written.clear();
    const std::string before = t.converse();
    t.ctrlC();
    EXPECT_EQ(t.mp.serial.written, Bytes{0x03});
    EXPECT_EQ(t.converse(), before) << "the TNC's own prompt answers, not the terminal's";
    t.mp.serial.written.clear();
    CmdDisconnectClick(t.st);
    // The Ctrl-C byte goes first so that a TNC in converse mode takes the D as a command, not as
    // text for the far station.
    EXPECT_EQ(ToText(t.mp.serial.written), std::string("\x03") + "D\r");
    // The next typed line still goes to the TNC, not to the terminal's commands.
    t.mp.serial.written.clear();
    t.type("MYCALL");
    EXPECT_EQ(ToText(t.mp.serial.written), "MYCALL\r");
}

TEST_F(SerialLink, ClosingWaitsForThePrimaryConnectionToBeReleased) {
    open();
    t.type("C N0CALL-2");
    fromTnc(Kiss(UFrame("N0CALL", "N0CALL-2", 0x73, false)));
    t.run(0.2);
    ASSERT_TRUE(t.linkUp());
    // Drops the connect request, so that the single frame counted below is the one caused by the
    // click.
    sentFrames();
    // With the link up, the first click just asks the far station to disconnect; port and caption
    // stay as they are until a later click.
    CmdConnectSerialClick(t.st);
    auto sent = sentFrames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].back(), 0x53);   // DISC
    EXPECT_TRUE(t.mp.serial.isOpen());
    EXPECT_EQ(button().caption(), "Serial ON");

    // The UA now answers the DISC, which releases the connection and lets the next click close the
    // port.
    fromTnc(Kiss(UFrame("N0CALL", "N0CALL-2", 0x73, false)));
    t.run(0.2);
    CmdConnectSerialClick(t.st);
    EXPECT_FALSE(t.mp.serial.isOpen());
    EXPECT_EQ(button().caption(), "Serial OFF");
    EXPECT_TRUE(tcpShown());
    EXPECT_EQ(t.st.ports[1].active, PortKind::None);
    EXPECT_EQ(t.status(), "Ready");
    EXPECT_TRUE(t.converse().ends_with("*** Serial port closed\r\n"));
}

TEST_F(SerialLink, ALostPortEndsEveryLinkAndClosesTheLink) {
    open();
    t.type("C N0CALL-2");
    fromTnc(Kiss(UFrame("N0CALL", "N0CALL-2", 0x73, false)));
    t.run(0.2);
    ASSERT_TRUE(t.linkUp());

    // Unlike a click, a loss cannot wait for a UA: the link is down and the port closed as soon as
    // the call returns.
    SerialPortLost(t.st, "No such device");
    EXPECT_FALSE(t.mp.serial.isOpen());
    EXPECT_NE(t.converse().find("*** Serial port lost: No such device\r\n"), std::string::npos);
    EXPECT_FALSE(t.linkUp());
    EXPECT_EQ(button().caption(), "Serial OFF");
    EXPECT_TRUE(tcpShown());
    EXPECT_EQ(t.st.ports[1].active, PortKind::None);
    EXPECT_EQ(t.status(), "Ready");
    t.type("C N0CALL-2");
    EXPECT_TRUE(t.converse().ends_with("*** Open TCP or Serial first\r\n\r\ncmd:"));

    // Said once: a second report of the same loss changes nothing.
    const std::string before = t.converse();
    SerialPortLost(t.st, "No such device");
    EXPECT_EQ(t.converse(), before);
    // The button opens it again.
    CmdConnectSerialClick(t.st);
    EXPECT_TRUE(t.mp.serial.isOpen());
}

TEST_F(SerialLink, FailedWritesAreSaidOncePerBurst) {
    open("NORMAL");
    t.mp.serial.writeError = SerialError{12, "Input/output error"};
    t.type("one");
    t.type("two");
    // Searches on from one past each hit. The position is an index, so it stays valid although the
    // pane text is fetched anew each time.
    auto count = [&](std::string_view what) {
        std::size_t n = 0;
        for (auto at = t.converse().find(what); at != std::string::npos; at = t.converse().find(what, at + 1)) ++n;
        return n;
    };
    // Two lines failed, one message: the second failure belongs to the same burst.
    EXPECT_EQ(count("*** Serial write failed: Input/output error\r\n"), 1u);
    t.mp.serial.writeError.reset();
    t.type("three");
    // Just the new line: "one" and "two" are not sent again once writing works. This success also
    // ends the burst, so the failure of "four" is reported and the count reaches 2.
    EXPECT_EQ(ToText(t.mp.serial.written), "three\r");
    t.mp.serial.writeError = SerialError{12, "Input/output error"};
    t.type("four");
    EXPECT_EQ(count("*** Serial write failed: Input/output error\r\n"), 2u);

    // Bytes that do not go out for 5 s.
    t.mp.serial.writeError.reset();
    t.type("five");
    t.mp.serial.pending = 40;
    // 4 s is still under the limit; the next 2 s make 6 and bring the message, and 10 s more with
    // the same 40 bytes waiting must not repeat it.
    t.run(4.0);
    EXPECT_EQ(count("*** Serial write not completed"), 0u);
    t.run(2.0);
    t.run(10.0);
    EXPECT_EQ(count("*** Serial write not completed: 40 bytes are waiting to go out to the TNC\r\n"), 1u);
}

// With a second port open, closing the serial TNC on port 1 names it in the
// pane of each link it ends, as every other port message does.
TEST_F(SerialLink, ClosingItBesideASecondPortNamesPortOneInThePanes) {
    open();
    PortSetup hf;
    hf.kind = PortType::KissTcp;
    t.st.ports.add(2, hf);
    // Port 2 is brought up by hand: the link is switched on, the socket is marked connected, then
    // the connect handler runs.
    ToggleTncLink(t.st, TncProtocol::Kiss, 2);
    t.mp.devices.tcp(2).setState(TcpState::Connected);
    WskissConnect(t.st, 2);
    // The 2 here is a channel, not a port: the call typed in pane 2 is answered over the serial
    // line on port 1.
    SelectPane(t.st, 2);
    t.type("C PEER");
    fromTnc(Kiss(UFrame("N0CALL", "PEER", 0x73, false)));
    t.run(0.2f);
    ASSERT_TRUE(t.linkUp(2));
    // One click is enough here: the link on channel 2 does not hold the port open as the primary
    // connection does, but ends at once with a notice in its own pane.
    CmdConnectSerialClick(t.st);
    EXPECT_FALSE(t.linkUp(2));
    const std::string pane = test::PaneText(t, 2);
    EXPECT_NE(pane.find("*** Port 1: Serial port closed"), std::string::npos) << pane;
}

}  // namespace
}  // namespace harbor
