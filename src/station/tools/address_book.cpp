/*
 * Turns the text of the address book into entries and a list of problems, and finds and describes
 * single entries. ParseAddressBook goes through the text line by line and sorts what it meets into
 * comments, entries and steps; ParseTarget reads the right side of an entry, ParseStep and
 * ParseWait a step of the entry above. These helpers return an empty string on success, else the
 * reason, which the main loop files under the line's number. A bad step drops its whole entry
 * rather than leaving a script with a gap in it.
 */
#include "station/tools/address_book.h"

#include <algorithm>
#include <optional>

#include "ax25/address_line.h"
#include "core/text.h"
#include "core/utf8.h"

namespace harbor {

namespace {

constexpr std::string_view kEntryForm = "an entry reads NAME = CALL [VIA D1,D2] [CHANNEL 1..5|FREE]";
constexpr std::size_t kMaxName = 40;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Tabs pass, since they count as blanks. The cast matters where char is signed: the bytes of a
// UTF-8 letter would be negative there and pass for control characters below 0x20.
bool HasControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7F;
    });
}

// Folds ASCII letters only, byte for byte, so the result's length is also where the word ends in
// s; callers cut the line there.
std::string FirstWordLower(std::string_view s) {
    std::string w;
    for (char c : s) {
        if (IsBlank(c)) break;
        w += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return w;
}

// Six digits at most, so std::stoi in ParseWait cannot overflow. A longer number such as 1234567
// is not taken for seconds: unquoted it stays part of the wait text, after a quoted text it is
// refused.
bool AllDigits(std::string_view s) {
    return !s.empty() && s.size() <= 6 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "wait TEXT [SECONDS]" after the word: the text may be quoted, so that one
// ending in a number can still be waited for.
std::string ParseWait(std::string_view rest, BookStep& step) {
    std::string_view secondsWord;
    // The text ends at the second quote mark: "Connected to 90" in quotes is waited for whole,
    // with the default 60 seconds. A lone opening quote goes to the other branch and is kept as
    // text.
    if (rest.size() >= 2 && rest.front() == '"' && rest.find('"', 1) != std::string_view::npos) {
        const std::size_t close = rest.find('"', 1);
        step.text = std::string(rest.substr(1, close - 1));
        secondsWord = TrimBlanks(rest.substr(close + 1));
        if (!secondsWord.empty() && !AllDigits(secondsWord)) return "after a quoted wait text only the seconds may follow";
    } else {
        const std::size_t blank = rest.find_last_of(" \t");
        // Unquoted, a last word of digits is the time: Connected to 90 gives the text Connected to
        // and 90 seconds. With no blank, as in wait 90, the number itself is the text.
        if (blank != std::string_view::npos && AllDigits(rest.substr(blank + 1))) {
            secondsWord = rest.substr(blank + 1);
            rest = TrimBlanks(rest.substr(0, blank));
        }
        step.text = std::string(rest);
    }
    // BookScriptReceived counts on a text of at least one byte: each match then uses up some of
    // what was received.
    if (step.text.empty()) return "wait needs the text to wait for: wait TEXT [SECONDS]";
    if (!secondsWord.empty()) {
        const int s = std::stoi(std::string(secondsWord));
        if (s < 1 || s > kBookWaitMaxSeconds)
            return "a wait lasts 1 to " + std::to_string(kBookWaitMaxSeconds) + " seconds";
        step.seconds = s;
    }
    return {};
}

std::string ParseStep(std::string_view line, BookStep& step) {
    const std::string word = FirstWordLower(line);
    const std::string_view rest = TrimBlanks(line.substr(word.size()));
    if (word == "send") {
        step.kind = BookStep::Kind::Send;
        // An empty text is allowed here: Advance adds the carriage return, so a bare send sends an
        // empty line.
        step.text = std::string(rest);
        return {};
    }
    if (word == "wait") {
        step.kind = BookStep::Kind::Wait;
        return ParseWait(rest, step);
    }
    return "a step reads send TEXT or wait TEXT [SECONDS]";
}

// The right side of "NAME = ...": the address, then the channel.
std::string ParseTarget(std::string_view target, BookEntry& e) {
    // The views below point into this copy, so it has to live until the address is parsed.
    std::string spaced(target);
    std::replace(spaced.begin(), spaced.end(), '\t', ' ');
    std::string_view address = TrimBlanks(spaced);
    // The last two words may name the channel.
    const std::size_t lastBlank = address.find_last_of(' ');
    if (lastBlank != std::string_view::npos) {
        const std::string_view last = address.substr(lastBlank + 1);
        const std::string_view before = TrimBlanks(address.substr(0, lastBlank));
        const std::size_t keyBlank = before.find_last_of(' ');
        // For GB7BBS VIA MB7NOD CHANNEL 2, last is 2 and before ends in CHANNEL: e.channel becomes
        // 2 and GB7BBS VIA MB7NOD is left as the address. Without the key word the whole text is
        // the address and the channel stays 0, the next free one.
        const std::string key = Upper(keyBlank == std::string_view::npos ? before : before.substr(keyBlank + 1));
        if (key == "CHANNEL" || key == "CH") {
            const std::string value = Upper(last);
            if (value == "FREE") e.channel = 0;
            else if (value.size() == 1 && value[0] >= '1' && value[0] <= '5') e.channel = value[0] - '0';
            else return "the channel is 1 to 5 or FREE";
            address = keyBlank == std::string_view::npos ? std::string_view() : TrimBlanks(before.substr(0, keyBlank));
        }
    }
    if (address.empty()) return "no call after the name: " + std::string(kEntryForm);
    const AddressLine parsed = ParseAddressLine(address, false);
    if (!parsed.to) {
        if (parsed.problem.empty()) return std::string(kEntryForm);
        std::string why = parsed.problem;
        if (why.starts_with("*** ")) why.erase(0, 4);
        return why;
    }
    e.call = parsed.to->destination;
    e.path = parsed.to->path;
    return {};
}

}  // namespace

AddressBook ParseAddressBook(std::string_view file) {
    AddressBook book;
    // A UTF-8 byte order mark would otherwise become part of the first line and hide a leading #
    // or join the entry's name.
    if (file.starts_with("\xEF\xBB\xBF")) file.remove_prefix(3);
    bool cut = false;
    if (file.size() > kAddressBookMaxBytes) {
        file = file.substr(0, kAddressBookMaxBytes);
        // A line the limit cuts in two is not read at all.
        const std::size_t lastBreak = file.find_last_of('\n');
        file = lastBreak == std::string_view::npos ? std::string_view() : file.substr(0, lastBreak + 1);
        cut = true;
    }
    // The entry the step lines below belong to: its index, or none. A plain
    // index, since GCC's -O2 takes an optional's value here for unset.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t current = kNone;
    // Steps below an entry line that was named as bad are not named again.
    bool skipSteps = false;
    // Runs parallel to book.entries. A bad entry is marked rather than erased, so that the steps
    // still to come under it are checked and their problems named too.
    std::vector<bool> leftOut;
    int number = 0;
    auto problem = [&](std::string text) { book.problems.push_back({number, std::move(text)}); };
    std::size_t at = 0;
    while (at < file.size()) {
        const std::size_t end = std::min(file.find('\n', at), file.size());
        std::string_view line = file.substr(at, end - at);
        at = end + 1;
        ++number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::string_view text = TrimBlanks(line);
        if (text.empty() || text.front() == '#' || text.front() == ';') continue;
        const std::string word = FirstWordLower(text);
        const bool indented = IsBlank(line.front());
        // "send ..." and "wait ..." are steps, indented or not ("send = CALL" names an entry);
        // another indented line is a step only when it is no entry.
        const bool stepWord = (word == "send" || word == "wait") && !TrimBlanks(text.substr(word.size())).starts_with('=');
        const bool step = stepWord || (indented && text.find('=') == std::string_view::npos);
        std::string unreadable;
        if (line.size() > kAddressBookMaxLine) unreadable = "longer than " + std::to_string(kAddressBookMaxLine) + " characters";
        else if (!IsValidUtf8(line) || HasControl(line)) unreadable = "not plain UTF-8 text";
        if (!unreadable.empty()) {
            // An unreadable entry line ends the entry above it, and the steps below it are passed
            // over in silence. An unreadable step drops the entry it belongs to, or is named on
            // its own when no entry line has come yet.
            if (!step) {
                current = kNone;
                skipSteps = true;
            } else if (skipSteps) {
                continue;
            } else if (current != kNone) {
                unreadable += ": " + book.entries[current].name + " is left out";
                leftOut[current] = true;
            }
            problem(unreadable);
            continue;
        }
        if (step) {
            if (skipSteps) continue;
            // Reached only before the first entry line: after a refused one skipSteps is set, and
            // the step was passed over above.
            if (current == kNone) {
                problem("a step before any entry: " + std::string(kEntryForm) + ", steps below it");
                continue;
            }
            BookEntry& e = book.entries[current];
            BookStep s;
            if (std::string why = ParseStep(text, s); !why.empty()) {
                problem(why + ": " + e.name + " is left out");
                leftOut[current] = true;
            } else if (e.steps.size() == kAddressBookMaxSteps) {
                problem("more than " + std::to_string(kAddressBookMaxSteps) + " steps: " + e.name + " is left out");
                leftOut[current] = true;
            } else {
                e.steps.push_back(std::move(s));
            }
            continue;
        }
        // Refusal is assumed: each continue below leaves the steps that follow ignored, and only
        // an accepted entry sets both values again.
        current = kNone;
        skipSteps = true;
        const std::size_t eq = text.find('=');
        if (eq == std::string_view::npos) {
            problem(std::string(kEntryForm));
            continue;
        }
        BookEntry e;
        e.line = number;
        e.name = std::string(TrimBlanks(text.substr(0, eq)));
        // The limit counts code points, not bytes, so letters that take several bytes in UTF-8 do
        // not shorten it.
        if (e.name.empty() || CodePointCount(e.name) > kMaxName) {
            problem("a name of 1 to " + std::to_string(kMaxName) + " characters comes before the \"=\"");
            continue;
        }
        if (std::string why = ParseTarget(text.substr(eq + 1), e); !why.empty()) {
            problem(why + ": " + e.name + " is left out");
            continue;
        }
        const std::string upper = Upper(e.name);
        // Left-out entries do not hold their name, so a good second entry can replace a spoiled
        // first one.
        bool taken = false;
        for (std::size_t i = 0; i < book.entries.size(); ++i)
            taken = taken || (!leftOut[i] && Upper(book.entries[i].name) == upper);
        if (taken) {
            problem("a second entry named " + e.name + ": the first one is used");
            continue;
        }
        // Entries marked as left out count toward this limit too.
        if (book.entries.size() == kAddressBookMaxEntries) {
            problem("more than " + std::to_string(kAddressBookMaxEntries) + " entries: the rest is not read");
            break;
        }
        book.entries.push_back(std::move(e));
        leftOut.push_back(false);
        current = book.entries.size() - 1;
        skipSteps = false;
    }
    if (cut) {
        ++number;
        problem("the book is longer than " + std::to_string(kAddressBookMaxBytes / 1024) + " KiB: the rest is not read");
    }
    std::vector<BookEntry> kept;
    for (std::size_t i = 0; i < book.entries.size(); ++i)
        if (!leftOut[i]) kept.push_back(std::move(book.entries[i]));
    book.entries = std::move(kept);
    return book;
}

// The pointer leads into book and goes stale when the book is parsed anew. ParseAddressBook keeps
// one entry for a name, so the first match is the only one.
const BookEntry* FindBookEntry(const AddressBook& book, std::string_view name) {
    const std::string wanted = Upper(TrimBlanks(name));
    for (const BookEntry& e : book.entries)
        if (Upper(e.name) == wanted) return &e;
    return nullptr;
}

std::string BookEntryText(const BookEntry& e) {
    std::string text = e.name + " = " + AddressPathText({e.call, e.path});
    text += e.channel == 0 ? ", next free channel" : ", channel " + std::to_string(e.channel);
    if (!e.steps.empty()) text += ", " + std::to_string(e.steps.size()) + (e.steps.size() == 1 ? " step" : " steps");
    return text;
}

std::string BookProblemText(const BookProblem& p) { return "line " + std::to_string(p.line) + ": " + p.text; }

}  // namespace harbor
