// One terminal: every piece of link, pane and console state, and the platform
// services it talks through. Two stations can live side by side in a test.
#pragma once

#include <string>

#include "ax25/primary_session.h"
#include "channels/channel_table.h"
#include "channels/pane_state.h"
#include "console/beacon_state.h"
#include "console/display_settings.h"
#include "console/input_state.h"
#include "kiss/kiss_receiver.h"
#include "kiss/tcp_link_state.h"
#include "mailbox/mailbox_state.h"
#include "platform/platform.h"
#include "yapp/yapp_state.h"

namespace harbor {

struct Station {
    Station(Platform& platform, std::string programFolder)
        : io(platform), ProgramFolder(std::move(programFolder)) {
        KissResetBuffer(kiss);
    }

    Platform& io;
    std::string ProgramFolder;

    std::string StationCallsign;
    std::string ActiveTransport;   // "TCP", "SERIAL" or empty

    KissState kiss;
    TcpLinkState tcp;
    PrimarySession primary;
    YappState yapp;
    ChannelTable channels;
    PaneState panes;
    InputState input;
    DisplaySettings display;
    BeaconState beacon;
    MailboxState mailbox;

    float Now() const { return io.clock.secondsSinceMidnight(); }
};

}  // namespace harbor
