// The personal mailbox that callers reach on the operator's base call with SSID 3.
#pragma once

#include <string_view>

namespace harbor {

struct Station;

void LoadMailboxSettings(Station& st);
void MailboxSendGreeting(Station& st);
void HandleMailboxLine(Station& st, std::string_view text);

}  // namespace harbor
