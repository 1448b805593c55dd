// The TNC settings dialog's work: the values it shows, and applying what the
// operator changed. Every field is checked first; then all take effect and
// are kept in the per-user store, or none does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/code_pages.h"
#include "core/send_text.h"
#include "setup/port_settings.h"

namespace harbor {

struct Station;

// One TNC port as the dialog lists it. Port 1's kind, address and radio
// port are the sound-modem fields (and the file set-up's serial files): its
// row carries its number, kind and name only.
struct PortRow {
    int number = 0;                   // 1..8
    PortType kind = PortType::KissTcp;
    std::string name;
    std::string host;                 // KISS over TCP and AGW
    std::string port;
    std::string device;               // a serial TNC
    std::string rate;
    int radioPort = 0;
    // Given on the command line: used for this run, never written to the store.
    bool forThisRun = false;
    bool operator==(const PortRow&) const = default;
};

struct TncSettingsForm {
    bool agw = false;                 // the sound-modem button opens AGW, else KISS over TCP
    std::string kissHost;
    std::string kissPort;
    std::string agwHost;
    std::string agwPort;
    int radioPort = 0;                // the modem's radio port, 0..15
    int maxFrame = 1;                 // 1..7, 1..127 with 2.2
    int pacLen = 0;                   // 32..256; 0: each channel's own
    int yappBlockSize = 256;          // 1..256: file bytes in a YAPP data packet
    bool answerOnFreeChannels = false;   // a caller while channel 1 is up takes a free channel
    std::string beaconText;           // lines as typed; empty: the standard text
    std::string beaconDestination;
    std::string beaconPath;           // "D1,D2"
    SendCharset send = SendCharset::Latin1;   // the bytes typed text goes out in
    CodePage fallback = CodePage::Latin1;     // a station's text that is not UTF-8
    std::vector<PortRow> ports;       // lowest first, port 1 among them
    bool version22 = false;           // AX.25 2.2: SABME, modulo 128, XID, SREJ; MaxFrame up to 127
};

TncSettingsForm ReadTncSettingsForm(const Station& st);
// The problems, one a line, when a field cannot be used (nothing changes);
// empty when everything took effect. An open TNC link keeps its address,
// protocol and radio port until it is next opened; a port taken off the
// list is closed first, the links on it ended and their panes told.
std::vector<std::string> ApplyTncSettingsForm(Station& st, const TncSettingsForm& form);
// The same for a form that showed `shown` when it opened: a field the operator
// left as shown keeps the station's present value, which another screen may
// have changed since.
std::vector<std::string> ApplyTncSettingsForm(Station& st, const TncSettingsForm& form, const TncSettingsForm& shown);

// A row for the lowest number the list does not hold, KISS over TCP on this
// machine; nothing when the list is full.
std::optional<PortRow> NewPortRow(const std::vector<PortRow>& rows);
// A row's kind changes; a TCP port number left at the other protocol's
// standard takes this one's.
void ChangePortKind(PortRow& row, PortType kind);
// "open", "opening", "reconnecting" or "closed"; empty for a port the
// station does not have (yet).
std::string PortState(const Station& st, int n);
// Opens port n when it is closed, else closes it; the refusal, if any.
std::optional<std::string> OpenOrClosePort(Station& st, int n);

}  // namespace harbor
