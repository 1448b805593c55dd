// Operator actions that show or change a setting: the monitor's detail, the
// link and text settings, timestamps, the mailbox switch.
#pragma once

#include <string_view>

namespace harbor {

struct Station;
class ActionReply;

void DetailAction(Station& st, std::string_view args, ActionReply& reply);
void MailboxEnableAction(Station& st, std::string_view args, ActionReply& reply);
void LinkAction(Station& st, std::string_view args, ActionReply& reply);
void TimestampsAction(Station& st, std::string_view args, ActionReply& reply);
void CharsetAction(Station& st, std::string_view args, ActionReply& reply);
// "/beacon-ports": the TNC ports the beacon goes out on; "/beacon-ports 1,2" sets and keeps them.
void BeaconPortsAction(Station& st, std::string_view args, ActionReply& reply);

}  // namespace harbor
