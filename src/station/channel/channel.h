// One converse channel: its link, what consumes the link's fields, and its
// pane. Channel 1 differs only by its role.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "ax25/link.h"
#include "panes/pane_document.h"
#include "core/station_text.h"
#include "station/channel/link_session.h"
#include "yapp/yapp_progress.h"
#include "yapp/yapp_session.h"

namespace harbor {

inline constexpr int kChannelCount = 5;

// What channel 1 does that the others do not.
struct ChannelRole {
    // Calls to the station's call (and the mailbox call) are taken here.
    bool takesCalls = false;
    // A caller on the mailbox call gets the mailbox dialogue instead of the pane.
    bool mailbox = false;
    // Link notices set apart by a blank line, each end followed by the
    // prompt; otherwise no prompt after the operator's own release. Every
    // channel's notices are in the terminal's own colour.
    bool promptedNotices = false;
};

// What a pane holds; the shown one's text lives in the converse box instead.
struct Pane {
    // The link is up: the button is green and captioned with the far call.
    bool connected = false;
    std::string caption;
    PaneDocument text;
    // The next typed line is a local command.
    bool commandMode = false;
    // A station's line that its last frame left unfinished: that station's
    // next frame goes on with it while the pane still ends with exactly that text.
    struct OpenLine {
        std::string from;
        std::string tail;
    };
    std::optional<OpenLine> openLine;
    // Lines typed here, newest last (at most 100), and the one shown while
    // Up and Down walk them (size() = none).
    std::deque<std::string> history;
    std::size_t historyAt = 0;
    // What was being typed when Up first left it; Down past the newest
    // line brings it back.
    std::string draft;
    // The TNC port a connect typed here goes out on; a link keeps its own.
    int port = 1;
};

struct Channel {
    int number = 0;
    ChannelRole role;
    // The TNC port its link goes out on (and a caller came in on).
    int port = 1;
    Link link;
    // File transfer sees the link's fields first; the rest go to the session.
    std::unique_ptr<YappSession> transfer;
    // The pane's converse text, or the mailbox dialogue for a mailbox caller.
    std::unique_ptr<LinkSession> session;
    // The progress window's row of this channel's transfer.
    YappProgress progress;
    // The operator cancelled a transfer that ends the link: DISC once the
    // cancel has been acknowledged.
    bool releaseWhenSent = false;
    // Text typed while a transfer owns the link; it follows the transfer.
    std::string heldText;
    // For each data packet of a send on the link: the link's queuedTotal()
    // once it was queued. It has arrived when acknowledged() reaches it.
    std::deque<std::uint64_t> deliveryMarks;
    // What the link's session says of it in the status box (the mailbox
    // names its caller); empty: the link's state says it.
    std::string status;
    // The station's text as characters: a UTF-8 character its frames cut in
    // two waits here for the rest.
    StationTextJoiner received;
    Pane pane;
};

// The five channels, numbered 1..5 as their panes, and the monitor's pane (0).
class ChannelTable {
public:
    ChannelTable();
    Channel& operator[](int n) { return channels_[Index(n)]; }
    const Channel& operator[](int n) const { return channels_[Index(n)]; }
    Pane& pane(int n) { return n == 0 ? monitorPane_ : (*this)[n].pane; }
    const Pane& pane(int n) const { return n == 0 ? monitorPane_ : (*this)[n].pane; }
    static bool Valid(int n) { return n >= 1 && n <= kChannelCount; }

    auto begin() { return channels_.begin(); }
    auto end() { return channels_.end(); }
    auto begin() const { return channels_.begin(); }
    auto end() const { return channels_.end(); }

private:
    static std::size_t Index(int n) { return static_cast<std::size_t>(n - 1); }
    std::array<Channel, kChannelCount> channels_;
    Pane monitorPane_;
};

// Lowest channel whose link on `port` is up, being made or being ended with
// exactly these calls (remote = the frame's source, local = its destination);
// 0 for none.
int FindChannelByCalls(const ChannelTable& table, std::string_view remote, std::string_view local, int port = 1);

}  // namespace harbor
