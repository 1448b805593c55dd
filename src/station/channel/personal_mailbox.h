// The personal mailbox that callers reach on the operator's base call with
// SSID 3, and the setting that switches it on.
#pragma once

#include <string_view>

namespace harbor {

struct Station;

void InitMailbox(Station& st);
void LoadMailboxSettings(Station& st);
// Writes the per-user switch and applies it at once.
bool SetMailboxEnabled(Station& st, bool on);
// Channel 1 accepted a caller on the mailbox call: the dialogue takes the link.
void StartMailboxSession(Station& st);

}  // namespace harbor
