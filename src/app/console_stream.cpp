#include "app/console_stream.h"

#include <cstdio>
#include <utility>

namespace harbor {

namespace {

enum class Tag { No, Maybe, Yes };

// Upper-case word of up to 12 letters (the console's longest is
// "TIMESTAMPS"), optionally " " and a digit, then ": "; or a backslash.
Tag Classify(std::string_view s) {
    if (s.empty()) return Tag::Maybe;
    if (s[0] == '\\') return Tag::Yes;
    std::size_t i = 0;
    while (i < s.size() && s[i] >= 'A' && s[i] <= 'Z' && i < 12) ++i;
    if (i == 0) return Tag::No;
    if (i == s.size()) return Tag::Maybe;
    if (s[i] == ' ') {
        if (++i == s.size()) return Tag::Maybe;
        if (s[i] < '0' || s[i] > '9') return Tag::No;
        if (++i == s.size()) return Tag::Maybe;
    }
    if (s[i] != ':') return Tag::No;
    if (++i == s.size()) return Tag::Maybe;
    return s[i] == ' ' ? Tag::Yes : Tag::No;
}

// How much of a line start is a received-line timestamp "HH:MM ": all six
// bytes, the part seen so far (-1), or none (0).
int StampLength(std::string_view s) {
    constexpr std::string_view kShape = "00:00 ";
    std::size_t i = 0;
    for (; i < kShape.size() && i < s.size(); ++i) {
        const bool digit = s[i] >= '0' && s[i] <= '9';
        if (kShape[i] == '0' ? !digit : s[i] != kShape[i]) return 0;
    }
    return i == kShape.size() ? static_cast<int>(i) : -1;
}

// The terminal's own messages start with "*" or are its "cmd:" prompt; a
// timestamp in front of a station's line does not hide them.
Tag ClassifyReceived(std::string_view s) {
    if (s.empty()) return Tag::Maybe;
    if (const int stamp = StampLength(s); stamp < 0) {
        return Tag::Maybe;
    } else if (stamp > 0) {
        const std::string_view rest = s.substr(static_cast<std::size_t>(stamp));
        if (rest.empty()) return Tag::Maybe;
        if (rest[0] == '*' || static_cast<unsigned char>(rest[0]) >= 0x80) return Tag::Yes;
        constexpr std::string_view kPrompt = "cmd:";
        std::size_t i = 0;
        while (i < rest.size() && i < kPrompt.size() && (rest[i] | 0x20) == kPrompt[i]) ++i;
        if (i == kPrompt.size()) return Tag::Yes;
        return i == rest.size() ? Tag::Maybe : Tag::No;
    }
    // Also a line led by a byte above ASCII: an invisible character (a UTF-8
    // BOM on the operator's terminal) could hide what follows it.
    if (s[0] == '*' || static_cast<unsigned char>(s[0]) >= 0x80) return Tag::Yes;
    constexpr std::string_view kPrompt = "cmd:";
    std::size_t i = 0;
    while (i < s.size() && i < kPrompt.size() && (s[i] | 0x20) == kPrompt[i]) ++i;
    if (i == kPrompt.size()) return Tag::Yes;
    if (i == s.size()) return Tag::Maybe;
    return Classify(s);
}

}  // namespace

bool LooksLikeOwnMessage(std::string_view line) {
    if (StampLength(line) > 0) line.remove_prefix(6);
    if (line.empty()) return false;
    if (line[0] == '*' || line[0] == '\\' || static_cast<unsigned char>(line[0]) >= 0x80) return true;
    constexpr std::string_view kPrompt = "cmd:";
    if (line.size() < kPrompt.size()) return false;
    for (std::size_t i = 0; i < kPrompt.size(); ++i)
        if ((line[i] | 0x20) != kPrompt[i]) return false;
    return true;
}

void AppendVisible(std::string& out, char c) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\t') || (b >= 0x7F && b < 0xA0)) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "<0x%02x>", b);
        out.append(hex);
    } else {
        out.push_back(c);
    }
}

namespace {
bool Plain(unsigned char b) { return (b >= 0x20 && b < 0x7F) || b >= 0xA0 || b == '\t'; }
}  // namespace

void AppendVisibleText(std::string& out, std::string_view text, bool keepLineFeeds) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t run = i;
        while (run < text.size() && Plain(static_cast<unsigned char>(text[run]))) ++run;
        out.append(text.substr(i, run - i));
        if (run == text.size()) break;
        if (keepLineFeeds && text[run] == '\n') out.push_back('\n');
        else AppendVisible(out, text[run]);
        i = run + 1;
    }
}

bool MayYetBeATag(std::string_view start) { return ClassifyReceived(start) == Tag::Maybe; }

std::string ConverseStream::feed(std::string_view converse, bool received) {
    std::string out;
    if (converse.empty()) return out;
    out.reserve(converse.size() + 8);
    if (!held_.empty() && received_ != received) {
        // The terminal's own start is its own; a station's is judged: as a
        // whole line when the other text ends it, else as a tag it could be.
        if (!received_) out.append(releaseOwn());
        else out.append(judgeHeld(converse[0] == '\r' || converse[0] == '\n'));
    }
    received_ = received;
    for (char c : converse) take(c, out);
    return out;
}

void ConverseStream::take(char c, std::string& out) {
    if (afterCr_ && c == '\n') {
        afterCr_ = false;
        return;
    }
    afterCr_ = c == '\r';
    if (c == '\r' || c == '\n') {
        lineEnd(out);
        return;
    }
    skipBreak_ = false;
    if (!lineStart_) {
        AppendVisible(out, c);
        return;
    }
    if (held_.empty()) noticeLine_ = !received_ && c == '*';
    held_.push_back(c);
    switch (received_ ? ClassifyReceived(held_) : Classify(held_)) {
    case Tag::Maybe: return;
    case Tag::Yes: out.push_back('\\'); break;
    case Tag::No: break;
    }
    out.append(writeHeld());
}

void ConverseStream::lineEnd(std::string& out) {
    const bool empty = atLineStart();
    if (empty && skipBreak_) {
        // Written already: the console broke the line, or it was the
        // operator's own.
        skipBreak_ = false;
        return;
    }
    skipBreak_ = false;
    // The prompt's CR LF under a notice would be an empty line on its own.
    if (empty && !received_ && afterNotice_) return;
    afterNotice_ = !empty && noticeLine_;
    noticeLine_ = false;
    out.append(judgeHeld(true));
    out.push_back('\n');
    lineStart_ = true;
}

std::string ConverseStream::judgeHeld(bool whole) {
    if (held_.empty()) return {};
    // A whole line "STATUS:" reads as "STATUS: " with nothing after it.
    const std::string judged = whole ? held_ + " " : held_;
    const Tag tag = received_ ? ClassifyReceived(judged) : Classify(judged);
    const bool escape = whole ? tag == Tag::Yes : tag != Tag::No;
    std::string out = escape ? "\\" : "";
    out.append(writeHeld());
    return out;
}

std::string ConverseStream::releaseOwn() { return received_ ? std::string() : writeHeld(); }

std::string ConverseStream::writeHeld() {
    std::string out;
    for (char c : held_) AppendVisible(out, c);
    if (!held_.empty()) lineStart_ = false;
    held_.clear();
    return out;
}

std::string ConverseStream::releaseReceivedStart() { return received_ ? judgeHeld(false) : std::string(); }

std::string ConverseStream::endLine() { return judgeHeld(true); }

std::string ConverseStream::takeReceivedStart() {
    if (!received_) return {};
    return std::exchange(held_, {});
}

void ConverseStream::startLine() {
    lineStart_ = true;
    skipBreak_ = true;
}

}  // namespace harbor
