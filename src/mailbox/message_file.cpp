/*
 * Turns a message into the bytes of its file and back, and a message number into a file name and
 * back. FormatMessageFile strips control characters from the header values and gives the body
 * uniform line ends before it joins them. Both parsers split the bytes with SplitLines, look for
 * the first begin line and pass just the lines above it to TakeKeys, so body text that looks like
 * a key is not taken for one. The split lines are views into the caller's buffer, which must
 * outlive them.
 */
#include "mailbox/message_file.h"

#include <cstdio>
#include <initializer_list>
#include <limits>

#include "core/text.h"

namespace harbor::mailbox {

namespace {

constexpr std::string_view kPrefix = "MSG";
constexpr std::string_view kSuffix = ".MSG";

// Canon is applied to the line alone, so the marker has to be given in the form Canon returns.
bool IsLine(std::string_view line, std::string_view marker) { return Canon(line) == marker; }

struct Key {
    std::string_view name;
    std::string* field;
};

// Header lines set the field whose key they start with (exact case); the
// last one wins.
void TakeKeys(const std::vector<std::string_view>& lines, std::size_t end, std::initializer_list<Key> keys) {
    for (std::size_t i = 0; i < end; ++i)
        for (const Key& k : keys)
            if (lines[i].substr(0, k.name.size()) == k.name) {
                *k.field = std::string(lines[i].substr(k.name.size()));
                break;
            }
}

std::size_t FirstBegin(const std::vector<std::string_view>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (IsLine(lines[i], "MESSAGE-BEGIN")) return i;
    // "None" is the line count, so callers can use the result as the end of the headers: without a
    // begin line, the whole file is searched for keys.
    return lines.size();
}

std::string TwoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Every line end in the text becomes CR LF, so the file reads back the same.
std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out.append(kCrLf);
            // A CR LF pair gives one line end, not two: "a\r\n\nb" becomes a, CR LF, CR LF, b.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::string FormatDate(const Timestamp& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
    return buf;
}

std::string FormatTime(const Timestamp& t) {
    return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

std::string MessageFileName(MessageNumber n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "MSG%04lu.MSG", static_cast<unsigned long>(n));
    return buf;
}

bool MatchesMessagePattern(std::string_view name) {
    // The length test comes first: it keeps prefix and suffix from overlapping and the subtraction
    // below from wrapping. "MSG.MSG" passes with nothing between them.
    return name.size() >= kPrefix.size() + kSuffix.size() && name.substr(0, kPrefix.size()) == kPrefix &&
           name.substr(name.size() - kSuffix.size()) == kSuffix;
}

std::optional<MessageNumber> NumberOfFileName(std::string_view name) {
    if (!MatchesMessagePattern(name)) return std::nullopt;
    std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    // Ten digits are enough for 4294967295, the largest message number, and cannot overflow the
    // 64-bit sum, so the range test below sees the true value.
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value == 0 || value > std::numeric_limits<MessageNumber>::max()) return std::nullopt;
    auto n = static_cast<MessageNumber>(value);
    // MSG01.MSG is not the name of message 1: reading by number would miss it.
    if (MessageFileName(n) != name) return std::nullopt;
    return n;
}

std::string CleanField(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        // Where char is signed, bytes from 0x80 up would compare as negative and be dropped; the
        // cast keeps them.
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) out.push_back(c);
    }
    return out;
}

std::string FormatMessageFile(MessageNumber n, const NewMessage& message) {
    std::string out;
    out.reserve(message.text.size() + 160);
    auto line = [&out](std::string_view a, std::string_view b = {}) {
        out.append(a);
        out.append(b);
        out.append(kCrLf);
    };
    line("NUMBER=", std::to_string(n));
    line("FROM=", CleanField(message.from));
    line("TO=", CleanField(message.to));
    line("DATE=", CleanField(FormatDate(message.when)));
    line("TIME=", CleanField(FormatTime(message.when)));
    line("MESSAGE-BEGIN");
    // The line end added here is not part of the text. A text "a\r\n" is therefore stored as "a"
    // and an empty line, and ParseMessageFile joins the two back into "a\r\n".
    line(WithCrLf(message.text));
    line("MESSAGE-END");
    return out;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(text.substr(start, i - start));
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // A line end at the very end opens no further line: "a\r\n" gives one line, "a\r\n\r\n" gives
    // "a" and an empty one.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

ReadMessage ParseMessageFile(std::string_view file) {
    ReadMessage m;
    auto lines = SplitLines(file);
    std::size_t begin = FirstBegin(lines);
    TakeKeys(lines, begin, {{"FROM=", &m.from}, {"TO=", &m.to}, {"DATE=", &m.date}, {"TIME=", &m.time}});
    if (begin == lines.size()) return m;
    // The body ends at the last end line: a caller's own "MESSAGE-END" line
    // stays part of the text.
    std::size_t end = lines.size();
    // i stands one past the line tested, so the unsigned index cannot drop below zero and the
    // begin line itself is not tested.
    for (std::size_t i = lines.size(); i > begin + 1; --i)
        if (IsLine(lines[i - 1], "MESSAGE-END")) {
            end = i - 1;
            break;
        }
    for (std::size_t i = begin + 1; i < end; ++i) {
        // Line ends go between lines, so the text gets none at its end unless the last body line
        // is empty.
        if (i > begin + 1) m.text.append(kCrLf);
        m.text.append(lines[i]);
    }
    return m;
}

MessageKeys ParseMessageKeys(std::string_view file) {
    MessageKeys k;
    auto lines = SplitLines(file);
    std::size_t begin = FirstBegin(lines);
    TakeKeys(lines, begin, {{"NUMBER=", &k.number}, {"FROM=", &k.from}, {"DATE=", &k.date}, {"TIME=", &k.time}});
    return k;
}

}  // namespace harbor::mailbox
