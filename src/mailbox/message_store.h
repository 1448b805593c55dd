// The mailbox's messages on disk: one file per message in "PersonalMailbox"
// under the program folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mailbox/message_file.h"
#include "platform/file_system.h"

namespace harbor::mailbox {

// The program folder with "PersonalMailbox" joined to it.
std::string MailboxFolder(std::string_view programFolder);

// Bounds on what is read back, so that a stray huge file costs little.
inline constexpr std::size_t kReadLimit = 1 << 20;
inline constexpr std::size_t kKeysLimit = 64 * 1024;

class MessageStore {
public:
    MessageStore(FileSystem& fs, std::string_view programFolder);

    const std::string& folder() const { return folder_; }
    std::string pathOf(MessageNumber n) const;

    // The lowest number from 1 whose name nothing in the folder holds.
    // Zero when every number is taken.
    MessageNumber nextNumber() const;

    struct Saved {
        bool ok = false;
        MessageNumber number = 0;
        std::string error;  // why not, for the operator
    };
    // Creates the folder when needed and stores the message under the next
    // number. The file appears whole or not at all: it is written under a
    // temporary name and renamed; a failure leaves no file and no number used.
    Saved save(const NewMessage& message);

    struct Listed {
        std::string fileName;
        std::optional<MessageNumber> number;  // from the name, when it is one we write
        std::string numberText;               // what the list shows
        MessageKeys keys;
    };
    // Files named "MSG*.MSG": numbered names by number, then the others by
    // name. The number shown is the one R and D take, so it comes from the
    // name; only a name without one falls back to the NUMBER= key.
    std::vector<Listed> list() const;

    enum class Found { Yes, No, Unreadable };
    struct Read {
        Found found = Found::No;
        ReadMessage message;
        bool cut = false;  // the file is longer than kReadLimit
        std::string error;
    };
    Read read(MessageNumber n) const;

    bool exists(MessageNumber n) const;

    struct Removed {
        bool ok = false;
        std::string error;
    };
    Removed remove(MessageNumber n);

private:
    bool taken(const std::string& path) const;

    FileSystem& fs_;
    std::string folder_;
};

}  // namespace harbor::mailbox
