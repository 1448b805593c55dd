#include "app/console_stream.h"

#include <cstdio>
#include <utility>

#include "core/utf8.h"

namespace harbor {

namespace {

// Maybe means that the bytes so far fit the start of a tag and more are needed to tell, so take
// goes on holding them.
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
        // A 0 in the shape stands for any digit. "12:" gives -1, "12:3 " gives 0 at its space, and
        // "99:99 " passes, as the hour and minute are not checked for range.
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
        // Behind a timestamp an upper-case tag word is not looked for: the line already begins
        // with the time, so it cannot pass for a tagged line.
        const std::string_view rest = s.substr(static_cast<std::size_t>(stamp));
        if (rest.empty()) return Tag::Maybe;
        if (rest[0] == '*' || static_cast<unsigned char>(rest[0]) >= 0x80) return Tag::Yes;
        constexpr std::string_view kPrompt = "cmd:";
        std::size_t i = 0;
        while (i < rest.size() && i < kPrompt.size() && (rest[i] | 0x20) == kPrompt[i]) ++i;
        if (i == kPrompt.size()) return Tag::Yes;
        return i == rest.size() ? Tag::Maybe : Tag::No;
    }
    // Also a line led by a character above ASCII: an invisible one (a BOM, a
    // zero-width space) could hide what follows it.
    if (s[0] == '*' || static_cast<unsigned char>(s[0]) >= 0x80) return Tag::Yes;
    constexpr std::string_view kPrompt = "cmd:";
    // The OR with 0x20 below turns C, M and D into lower case and leaves the colon (0x3A) as it
    // is.
    std::size_t i = 0;
    while (i < s.size() && i < kPrompt.size() && (s[i] | 0x20) == kPrompt[i]) ++i;
    if (i == kPrompt.size()) return Tag::Yes;
    if (i == s.size()) return Tag::Maybe;
    // "C" alone is held as a possible "cmd:"; "CH" no longer fits that and is judged as a tag word
    // here.
    return Classify(s);
}

}  // namespace

bool LooksLikeOwnMessage(std::string_view line) {
    // The line is complete, so a timestamp cut short (-1) is ordinary text and stays.
    if (StampLength(line) > 0) line.remove_prefix(6);
    if (line.empty()) return false;
    if (line[0] == '*' || line[0] == '\\' || static_cast<unsigned char>(line[0]) >= 0x80) return true;
    constexpr std::string_view kPrompt = "cmd:";
    if (line.size() < kPrompt.size()) return false;
    for (std::size_t i = 0; i < kPrompt.size(); ++i)
        if ((line[i] | 0x20) != kPrompt[i]) return false;
    return true;
}

void AppendVisible(std::string& out, std::string_view text, bool keepLineFeeds) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t run = i;
        while (run < text.size()) {
            const auto b = static_cast<unsigned char>(text[run]);
            if ((b >= 0x20 && b < 0x7F) || b == '\t') {
                ++run;
                continue;
            }
            if (b < 0x80) break;
            const CodePointAt c = NextCodePoint(text, run);
            if (!c.valid || c.cp < 0xA0) break;
            run += c.length;
        }
        out.append(text.substr(i, run - i));
        if (run == text.size()) break;
        if (keepLineFeeds && text[run] == '\n') {
            out.push_back('\n');
            i = run + 1;
            continue;
        }
        // A control character (C0, DEL, C1), or a byte that is no UTF-8.
        const CodePointAt c = NextCodePoint(text, run);
        char hex[16];
        std::snprintf(hex, sizeof hex, "<0x%02x>", static_cast<unsigned>(c.cp));
        out.append(hex);
        i = run + c.length;
    }
}

bool MayYetBeATag(std::string_view start) { return ClassifyReceived(start) == Tag::Maybe; }

std::string ConverseStream::feed(std::string_view converse, bool received) {
    std::string out;
    if (converse.empty()) return out;
    out.reserve(converse.size() + 8);
    if (received_ != received) {
        if (!held_.empty()) {
            // The terminal's own start is its own; a station's is judged: as a
            // whole line when the other text ends it, else as a tag it could be.
            if (!received_) out.append(releaseOwn());
            else out.append(judgeHeld(converse[0] == '\r' || converse[0] == '\n'));
        }
        // A character the other side left cut is not completed by this one.
        if (!cut_.empty()) {
            AppendVisible(out, std::exchange(cut_, {}));
            lineStart_ = false;
        }
    }
    received_ = received;
    std::string joined;
    if (!cut_.empty()) {
        joined = std::exchange(cut_, {});
        joined.append(converse);
        converse = joined;
    }
    // A character cut at the end waits for its rest: half of one is never written.
    const std::size_t end = converse.size() - IncompleteTailLength(converse);
    std::size_t i = 0;
    while (i < end) {
        if (!lineStart_ && !afterCr_) {
            // Inside a line: everything up to its end at once.
            std::size_t stop = converse.find_first_of("\r\n", i);
            if (stop == std::string_view::npos || stop > end) stop = end;
            if (stop > i) {
                skipBreak_ = false;
                AppendVisible(out, converse.substr(i, stop - i));
                i = stop;
                continue;
            }
        }
        const std::size_t length = NextCodePoint(converse, i).length;
        take(converse.substr(i, length), out);
        i += length;
    }
    cut_.assign(converse.substr(end));
    return out;
}

void ConverseStream::take(std::string_view ch, std::string& out) {
    const char c = ch[0];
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
        AppendVisible(out, ch);
        return;
    }
    if (held_.empty()) noticeLine_ = !received_ && c == '*';
    held_.append(ch);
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
    AppendVisible(out, held_);
    if (!held_.empty()) lineStart_ = false;
    held_.clear();
    return out;
}

std::string ConverseStream::releaseReceivedStart() { return received_ ? judgeHeld(false) : std::string(); }

std::string ConverseStream::endLine() {
    std::string out = judgeHeld(true);
    AppendVisible(out, std::exchange(cut_, {}));
    return out;
}

std::string ConverseStream::takeReceivedStart() {
    if (!received_) return {};
    return std::exchange(held_, {}) + std::exchange(cut_, {});
}

void ConverseStream::startLine() {
    lineStart_ = true;
    skipBreak_ = true;
}

}  // namespace harbor
