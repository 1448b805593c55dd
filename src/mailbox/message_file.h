// One mailbox message as a file: its name, its bytes, and the two ways the
// bytes are read back (the reader for one message, the lister for the list).
// Pure text functions; the store puts them on the file system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harbor::mailbox {

using MessageNumber = std::uint32_t;

// Local date and time of day, as the station's clock gives them. The mailbox
// reads no clock; it only formats what it is handed.
struct Timestamp {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

std::string FormatDate(const Timestamp& t);  // yyyy-mm-dd
std::string FormatTime(const Timestamp& t);  // hh:nn:ss

// "MSG0001.MSG", "MSG10000.MSG": at least four digits.
std::string MessageFileName(MessageNumber n);
// The number of a name that MessageFileName would give, else nothing.
std::optional<MessageNumber> NumberOfFileName(std::string_view name);
// "MSG*.MSG", the names the lister takes.
bool MatchesMessagePattern(std::string_view name);

// What a new file records.
struct NewMessage {
    std::string from;
    std::string to;
    Timestamp when;
    std::string text;  // lines joined by CR LF, none at the end
};

// The bytes of the file for message n: NUMBER=, FROM=, TO=, DATE=, TIME=,
// MESSAGE-BEGIN, the text's lines, MESSAGE-END, each line ended by CR LF.
std::string FormatMessageFile(MessageNumber n, const NewMessage& message);

// A message as the reader sees it.
struct ReadMessage {
    std::string from;
    std::string to;
    std::string date;
    std::string time;
    std::string text;  // lines joined by CR LF
};
// Keys come from the lines before the first MESSAGE-BEGIN; the body runs from
// there to the last MESSAGE-END line (or the end of the file).
ReadMessage ParseMessageFile(std::string_view file);

// The keys the lister shows, from the lines before the first MESSAGE-BEGIN;
// the last line of each key wins. Missing keys are empty.
struct MessageKeys {
    std::string number;
    std::string from;
    std::string date;
    std::string time;
};
MessageKeys ParseMessageKeys(std::string_view file);

// Lines of a text: each ends at CR LF, a lone CR or a lone LF; a last line
// without an end counts when it is not empty.
std::vector<std::string_view> SplitLines(std::string_view text);

// A key's value as it may stand on its own line: control characters removed,
// so that no value can end its line early or add a line of its own.
std::string CleanField(std::string_view value);

}  // namespace harbor::mailbox
