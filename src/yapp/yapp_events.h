// What the transfer machines tell their caller, and what differs between the
// primary connection (channel 1) and channels 2..5.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/code_pages.h"
#include "core/send_text.h"

namespace harbor {

struct YappEvent {
    enum class Kind {
        Text,         // text for the channel's pane, exactly as given (CR LF included)
        StationText,  // the far station's own text that shared a field with a packet: its bytes, for the session
        Box,          // a message box instead (a refused start on channels 2..5)
        Started,      // progress window: direction, name, size
        Progress,     // bytes of size done
        Completed,    // name
        Cancelled,    // by either side; name, bytes, size
        Failed,       // ended by an error (write, read, limits, refusal); name, bytes, size
        Interrupted,  // the link went down; name, bytes, size
    };
    enum class Icon { Exclamation, Information };

    Kind kind = Kind::Text;
    std::string text;       // Text, Box
    Icon icon = Icon::Exclamation;  // Box
    std::string direction;  // Started: "Receiving", "Sending - Channel 3", ...
    std::string name;
    std::uint64_t bytes = 0;
    std::uint64_t size = 0;  // 0: not announced
};

struct YappPolicy {
    int channel = 1;
    // Channels take only a field of exactly 05 01 as SI; the primary
    // connection takes one that begins with it and ignores the rest.
    bool siWholeField = false;
    // Channels answer an SI during a receive with RR again.
    bool answerRepeatedSi = false;
    // The primary connection prints "*** YAPP receiving:" and
    // "*** YAPP sending:" when a transfer starts; channels print nothing.
    bool announceStart = true;
    // Channels refuse a send with message boxes, the primary connection in its pane.
    bool refusalsInBoxes = false;
    // Channels move the progress window as a data packet's pieces arrive.
    bool progressWithinPacket = false;
    // For the caller: the operator's Cancel also ends the primary connection.
    bool disconnectOnCancel = true;
    std::string sendCompleteText;
    std::string operatorCancelText;

    // Largest information field handed out; data packets go out in pieces of this.
    std::size_t maxField = 128;
    // A received file may not grow beyond this.
    std::uint64_t maxFileBytes = 64ull << 20;
};

// How file names read and go out, asked when a transfer starts: a received
// name that is no UTF-8 is read in the fallback code page; a sent name goes
// in the send charset when it can hold it.
struct YappCharsets {
    CodePage fallback = CodePage::Latin1;
    SendCharset send = SendCharset::Latin1;
};

YappPolicy PrimaryYappPolicy();
YappPolicy ChannelYappPolicy(int channel);

// "Receiving" on channel 1, "Receiving - Channel 3" on a further channel.
std::string YappDirection(const YappPolicy& policy, const std::string& direction);

// A refused start: the pane text as given ("*** ... CR LF"), or on channels
// a message box with the same words without "*** " and CR LF.
YappEvent YappRefusal(const YappPolicy& policy, std::string paneText,
                      YappEvent::Icon icon = YappEvent::Icon::Exclamation);

// Swallowed after our CN while the peer's answer has not come, at most; a
// receiver adds what the sender announced and has not yet delivered.
inline constexpr std::size_t kYappCancelSwallow = 4096;

}  // namespace harbor
