// One terminal: every piece of link, pane and console state, and the platform
// services it talks through. Two stations can live side by side in a test.
#pragma once

#include <array>
#include <functional>
#include <string_view>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "station/tools/alerts.h"
#include "station/tools/address_book_state.h"
#include "station/tools/beacon_state.h"
#include "station/tools/heard_list.h"
#include "station/tools/macro_state.h"
#include "station/tools/unproto_state.h"
#include "setup/display_settings.h"
#include "setup/store_settings.h"
#include "station/console/input_state.h"
#include "station/channel/call_attempts.h"
#include "station/channel/channel.h"
#include "station/console/entries.h"
#include "station/channel/mailbox_state.h"
#include "station/channel/pane_state.h"
#include "station/console/shown_pane.h"
#include "station/console/shown_values.h"
#include "setup/text_settings.h"
#include "setup/tnc_settings.h"
#include "station/transport/tnc_port.h"

namespace harbor {

struct Station {
    Station(Platform& platform, std::string programFolder);

    Platform& io;
    // The shown pane: what the station wrote and the operator typed, kept
    // here and drawn by io.converse.
    ShownPane converse;
    std::string ProgramFolder;

    std::string StationCallsign;
    // The monitor shows every frame in detail, ours included.
    bool MonitorDetail = false;
    // Where each link's converse text is kept, one file per call and day; empty: nowhere.
    std::string SessionLogFolder;
    bool SessionLogFailed = false;
    // Input that came in one piece is being handled: typed text is cut into
    // frames once it is all queued (see InputBatch).
    int InputBatches = 0;
    bool DrainWanted = false;
    // Text that lands in a pane while another is shown (the console prints
    // it); `received` when a station sent it rather than the terminal.
    std::function<void(int pane, std::string_view text, bool received)> onHiddenPaneText;
    // True while a station's text is being put in the converse box, so a
    // front end can tell it from the terminal's own lines.
    bool ShowingReceivedText = false;

    // The TNC ports; port 1 is the one the main window's buttons open.
    PortList ports;
    // What the sound-modem button opens, and the modem's radio port.
    TncSettings tnc;
    ChannelTable channels;
    PaneState panes;
    Entries entries;
    InputState input;
    DisplaySettings display;
    // How a station's bytes are read and typed text is sent.
    TextSettings text;
    ShownValues shown;
    // The operator's window and frame size, applied to every channel's link.
    LinkSettings linkSettings;
    BeaconState beacon;
    MailboxState mailbox;
    // Callers turned away while channel 1 was busy, each attempt told once.
    CallAttempts refusedCallers;
    HeardList heard;
    UnprotoState unproto;
    // Which events call the operator, and the front end that hears them.
    AlertState alerts;
    MacroState macros;
    AddressBookState addressBook;

    float Now() const { return io.clock.secondsSinceMidnight(); }
};

}  // namespace harbor
