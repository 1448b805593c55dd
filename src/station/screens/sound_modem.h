// The sound-modem panel: start the modem program once, show whether it runs,
// and re-arm the start button.
#pragma once

#include <string>

namespace harbor {

struct Station;

// The window's start-up check of the modem named in the settings.
void ShowSoundModemStatus(Station& st);
// "  Sound Modem".
void CmdSoundModemClick(Station& st);
// "Reset Soundmodem".
void CmdResetSoundModemClick(Station& st);
// The reset itself, once confirmed.
void ResetSoundModem(Station& st);

// Whether a process runs whose executable has this file name (any case;
// "x.exe" also matches "x").
bool IsProcessRunning(const Station& st, const std::string& fileName);

}  // namespace harbor
