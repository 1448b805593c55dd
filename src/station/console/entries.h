// The main window's boxes the operator types into. Their values live here;
// front ends show them and report each edit, and the core never reads a
// widget back.
#pragma once

#include <string>
#include <string_view>

namespace harbor {

struct Station;

struct Entries {
    std::string callsign;
    // Minutes, as the window offers it at start.
    std::string beaconInterval = "1";
    // Where "Send Mail by YAPP" opens its file dialog.
    std::string yappSendFolder;
    // Where received files go, as the settings name it (shown only).
    std::string receiveFolder;
};

// The operator changed a box.
void EditCallsignBox(Station& st, std::string_view text);
void EditBeaconInterval(Station& st, std::string_view text);
void EditYappSendFolder(Station& st, std::string_view text);

// The terminal puts a value in a box: kept and shown.
void ShowCallsignBox(Station& st, std::string_view text);
void ShowYappSendFolder(Station& st, std::string_view text);
void ShowReceiveFolder(Station& st, std::string_view text);

}  // namespace harbor
