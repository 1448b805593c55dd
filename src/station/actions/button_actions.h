// What the window's buttons and keys do, as operator actions: the TNC links,
// the beacon, panes, transfers, the sound modem, the mailbox viewer.
#pragma once

#include <string_view>

namespace harbor {

// These handlers share one signature so that the action table can hold them as plain function
// pointers and call them alike. Control comes from RunOperatorAction, which finds the row by name
// and passes the trimmed rest of the line. Station and ActionReply are only used by reference
// here, so forward declarations are enough.
struct Station;
class ActionReply;

void CallAction(Station& st, std::string_view args, ActionReply& reply);
void KissTcpAction(Station& st, std::string_view args, ActionReply& reply);
void AgwAction(Station& st, std::string_view args, ActionReply& reply);
void TncAction(Station& st, std::string_view args, ActionReply& reply);
void SerialAction(Station& st, std::string_view args, ActionReply& reply);
void SetKissAction(Station& st, std::string_view args, ActionReply& reply);
// Takes four words in a fixed order: port, rate, handshake, mode.
void SerialSetupAction(Station& st, std::string_view args, ActionReply& reply);
void BeaconAction(Station& st, std::string_view args, ActionReply& reply);
void DisconnectAction(Station& st, std::string_view args, ActionReply& reply);
void CommandModeAction(Station& st, std::string_view args, ActionReply& reply);
void PaneAction(Station& st, std::string_view args, ActionReply& reply);
void SendFileAction(Station& st, std::string_view args, ActionReply& reply);
void ChooseFileAction(Station& st, std::string_view args, ActionReply& reply);
// Empty args leave the choice of transfer to the station; otherwise a single digit 1 to 5 names
// the channel.
void CancelAction(Station& st, std::string_view args, ActionReply& reply);
void SoundModemAction(Station& st, std::string_view args, ActionReply& reply);
void SoundModemResetAction(Station& st, std::string_view args, ActionReply& reply);
void MailboxAction(Station& st, std::string_view args, ActionReply& reply);
void ClearAction(Station& st, std::string_view args, ActionReply& reply);
// The confirmation names the destination, its path and the port used.
void UnprotoAction(Station& st, std::string_view args, ActionReply& reply);
void HeardAction(Station& st, std::string_view args, ActionReply& reply);

}  // namespace harbor
