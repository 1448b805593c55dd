// File transfers by YAPP on the station's links: the link's information
// fields in, packets and pane text out, the progress window, and the
// "Send Mail by YAPP" button.
#pragma once

#include <optional>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/text.h"

namespace harbor {

struct Station;

void InitFileTransfers(Station& st);
// The link's in-sequence information field; false when it is not part of a
// transfer (it is text then).
bool TransferTakesData(Station& st, int n, std::uint8_t pid, ByteView info);
void TransferWindowOpen(Station& st, int n);
// Data packets of a send that the link has delivered go to the sender; true when there were any.
bool TransferDelivered(Station& st, int n);
void TransferLinkDown(Station& st, int n);
bool TransferActive(const Station& st, int n);
// Typed text for a link whose transfer runs is held and sent after it.
bool HoldTextDuringTransfer(Station& st, int n, std::string_view text);

// "Send Mail by YAPP": the shown channel's checks, then the file dialog.
void CmdSendYappClick(Station& st);
// The same with the file chosen already (the console's /send).
void SendFileOnShownChannel(Station& st, const std::string& path);
// A progress row's button: Cancel while the channel's transfer runs, else
// Close. Only that channel is touched.
void CmdCancelTransferClick(Station& st, int n);
// The transfer a Cancel without a row means (the console's /cancel): the
// shown pane's, else the only one running; 0 when none or several.
int TransferToCancel(const Station& st);
// The progress window's timer; a receive that has heard nothing for long ends.
void TransferTick(Station& st);
// At start: the part files of receives a crash cut short go.
void ClearStaleReceives(Station& st);
// Seconds until TransferTick has work (an ended row to hide).
std::optional<float> TransferDeadline(const Station& st);

// Where received files go: the "Terminal" setting, else "Received" in the
// program folder.
std::string ReceiveFolder(const Station& st);

}  // namespace harbor
