// The TNC settings dialog's work: the values it shows, and applying what the
// operator changed. Every field is checked first; then all take effect and
// are kept in the per-user store, or none does.
#pragma once

#include <string>
#include <vector>

#include "core/code_pages.h"
#include "core/send_text.h"

namespace harbor {

struct Station;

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
    bool version22 = false;           // AX.25 2.2: SABME, modulo 128, XID, SREJ; MaxFrame up to 127
};

TncSettingsForm ReadTncSettingsForm(const Station& st);
// The problems, one a line, when a field cannot be used (nothing changes);
// empty when everything took effect. An open TNC link keeps its address,
// protocol and radio port until it is next opened.
std::vector<std::string> ApplyTncSettingsForm(Station& st, const TncSettingsForm& form);
// The same for a form that showed `shown` when it opened: a field the operator
// left as shown keeps the station's present value, which another screen may
// have changed since.
std::vector<std::string> ApplyTncSettingsForm(Station& st, const TncSettingsForm& form, const TncSettingsForm& shown);

}  // namespace harbor
