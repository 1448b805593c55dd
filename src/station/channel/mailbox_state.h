#pragma once

#include <memory>
#include <string>

#include "mailbox/caller_dialogue.h"
#include "mailbox/local_viewer.h"
#include "mailbox/message_store.h"

namespace harbor {

struct MailboxState {
    bool MailboxEnabled = false;
    std::string MailboxCallsign;
    // Made with the station; the store lives in the program folder.
    std::unique_ptr<mailbox::MessageStore> store;
    // The caller's dialogue keeps unsaved messages for the next save, so it
    // lives as long as the station.
    std::unique_ptr<mailbox::CallerDialogue> dialogue;
    std::unique_ptr<mailbox::LocalViewer> viewer;
};

}  // namespace harbor
