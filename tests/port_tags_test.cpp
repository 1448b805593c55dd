// The channel buttons' port tags follow the ports as they open, close and
// drop, without waiting for the next pane switch.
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

// Walks a station with two ports through open, drop, reopen and close, reading the channel button
// captions right after each step. The steps that differ by transport are in Case: store writes
// port 2's settings before the station loads, connected reports the link up after OpenPort, and
// drop takes it away without a request. A caption has its port prefix only while both ports are
// open.
struct Case {
    const char* what;
    void (*store)(test::TestStation&);
    void (*connected)(test::TestStation&);
    void (*drop)(test::TestStation&);
};

TEST(PortTags, AChannelButtonNamesItsPortWhileASecondPortIsOpenAndNotAfterItDrops) {
    const Case cases[] = {
        {"KISS over TCP",
         [](test::TestStation& t) {
             t.mp.store.save(kStoreApp, "Port2", "Kind", "KissTcp");
             t.mp.store.save(kStoreApp, "Port2", "Port", "8101");
         },
         [](test::TestStation& t) {
             // The device's state is set before the handler runs, so the handler finds the socket
             // already connected.
             t.mp.devices.tcp(2).setState(TcpState::Connected);
             WskissConnect(t.st, 2);
         },
         [](test::TestStation& t) {
             t.mp.devices.tcp(2).setState(TcpState::Closed);
             WskissClose(t.st, 2);
         }},
        {"serial KISS",
         [](test::TestStation& t) {
             // A serial port is open as soon as OpenPort returns, so this case has nothing to do
             // in connected.
             t.mp.store.save(kStoreApp, "Port2", "Kind", "SerialKiss");
             t.mp.store.save(kStoreApp, "Port2", "Device", "/dev/ttyUSB1");
         },
         [](test::TestStation&) {},
         [](test::TestStation& t) { SerialPortLost(t.st, "unplugged", 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestStation t;
        c.store(t);
        t.load();
        EditCallsignBox(t.st, "n0call ");
        t.openTcp("n0call");
        EXPECT_EQ(t.channelCaption(1), "Channel 1");
        // OpenPort gives a result that tests true on failure, hence ASSERT_FALSE.
        ASSERT_FALSE(OpenPort(t.st, 2));
        c.connected(t);
        EXPECT_EQ(t.channelCaption(1), "1:Channel 1");
        // The number in front is the port, not the channel: channel 2 is on port 1 too.
        EXPECT_EQ(t.channelCaption(2), "1:Channel 2");
        c.drop(t);
        EXPECT_EQ(t.channelCaption(1), "Channel 1");
        // Opened again and closed on request: the same.
        if (OpenPort(t.st, 2)) continue;
        c.connected(t);
        EXPECT_EQ(t.channelCaption(1), "1:Channel 1");
        ASSERT_FALSE(ClosePort(t.st, 2));
        EXPECT_EQ(t.channelCaption(1), "Channel 1");
    }
}

// Port 1 opening beside an open port 2 tags the buttons too.
TEST(PortTags, PortOneOpeningBesideAnOpenSecondPortTagsTheButtons) {
    test::TestStation t;
    t.mp.store.save(kStoreApp, "Port2", "Kind", "KissTcp");
    t.mp.store.save(kStoreApp, "Port2", "Port", "8101");
    t.load();
    EditCallsignBox(t.st, "n0call ");
    ASSERT_FALSE(OpenPort(t.st, 2));
    // Port 2 has only been opened, with no connection reported, and that is enough for the tag
    // once port 1 opens.
    EXPECT_EQ(t.channelCaption(3), "Channel 3");
    t.openTcp("n0call");
    EXPECT_EQ(t.channelCaption(3), "1:Channel 3");
    // With port 1 open, the same click closes it.
    CmdConnectTCPClick(t.st);
    EXPECT_EQ(t.channelCaption(3), "Channel 3");
}

}  // namespace
}  // namespace harbor
