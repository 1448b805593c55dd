// What the station keeps of its address book: the file as last read, and the
// connect script running on each channel.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "station/channel/channel.h"
#include "station/tools/address_book.h"

namespace harbor {

// An entry's steps on its channel, from the connect until the last step.
struct BookScript {
    std::string name;
    std::vector<BookStep> steps;
    std::size_t next = 0;
    bool linkUp = false;
    // The running wait's start; none while no wait runs.
    std::optional<float> waitingSince;
    // The station's text since the wait began, no longer than the text waited for.
    std::string seen;
};

struct AddressBookState {
    // The file's bytes as last read: its problems are told once, until it changes.
    std::optional<std::string> readText;
    AddressBook book;
    std::array<std::optional<BookScript>, kChannelCount + 1> scripts;
};

}  // namespace harbor
