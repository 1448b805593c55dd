// The address book: a plain text file in the program folder that the operator
// edits by hand. Each entry names a station, the way to it and the channel,
// and optionally what to send and wait for once the link is up:
//
//   # a comment
//   BBS  = GB7BBS VIA MB7NOD CHANNEL 2
//   NODE = MB7NOD CHANNEL FREE
//       send C GB7BBS
//       wait Connected to 90
//       send LM
//
// Read forgivingly: any case for the words, tabs or spaces, CR LF or LF; a
// bad line is named with its line number and the rest is still used.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace harbor {

inline constexpr std::string_view kAddressBookFile = "AddressBook.txt";
// Read no further: a hand-made book is a few kilobytes.
inline constexpr std::size_t kAddressBookMaxBytes = 64 * 1024;
inline constexpr std::size_t kAddressBookMaxLine = 512;
inline constexpr std::size_t kAddressBookMaxEntries = 500;
inline constexpr std::size_t kAddressBookMaxSteps = 64;
inline constexpr int kBookWaitDefaultSeconds = 60;
inline constexpr int kBookWaitMaxSeconds = 3600;

struct BookStep {
    enum class Kind { Send, Wait };
    Kind kind = Kind::Send;
    // UTF-8 as written in the file: sent in the send charset; a wait's text
    // is looked for ignoring ASCII case.
    std::string text;
    int seconds = kBookWaitDefaultSeconds;
};

struct BookEntry {
    std::string name;
    std::string call;
    std::vector<std::string> path;
    // 1..5; 0: the next free channel.
    int channel = 0;
    std::vector<BookStep> steps;
    int line = 0;
};

struct BookProblem {
    int line = 0;
    std::string text;
};

struct AddressBook {
    std::vector<BookEntry> entries;
    // One for each bad line, in file order ("line 7: ..." when shown).
    std::vector<BookProblem> problems;
};

AddressBook ParseAddressBook(std::string_view file);
// By name, ignoring case and the spaces around it; nullptr when none.
const BookEntry* FindBookEntry(const AddressBook& book, std::string_view name);
// "BBS = GB7BBS via MB7NOD, channel 2, 3 steps": one line of the list.
std::string BookEntryText(const BookEntry& e);
// "line 7: ...".
std::string BookProblemText(const BookProblem& p);

}  // namespace harbor
