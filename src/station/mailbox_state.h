/*
 * Mailbox values kept together; the mailbox starts switched off.
 */
#pragma once

#include <string>

namespace harbor {

struct MailboxState {
    bool MailboxEnabled = false;
    std::string MailboxCallsign;
    int PersonalMailboxState = 0;
    std::string MailboxMessageText;
};

}  // namespace harbor
