#include "mailbox/local_viewer.h"

#include "core/station_text.h"
#include "core/text.h"

namespace harbor::mailbox {

namespace {

constexpr std::string_view kRule30 = "------------------------------";
constexpr std::string_view kRule24 = "------------------------";

// Text shorter than the prefix is no problem, as substr() stops at its end. The rest is trimmed
// again, so "COMMAND: R5" becomes "R5".
std::string WithoutPrefix(std::string text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) == prefix) return Trim(std::string_view(text).substr(prefix.size()));
    return text;
}

// Only digits, one to nine of them.
std::optional<MessageNumber> NumberText(std::string_view text) {
    // Nine digits keep the value at 999999999 or less, so the sum below stays within 32 bits.
    // Leading zeros are accepted: "007" gives 7.
    if (text.empty() || text.size() > 9) return std::nullopt;
    MessageNumber n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<MessageNumber>(c - '0');
    }
    return n;
}

}  // namespace

LocalViewer::LocalViewer(MessageStore& store) : store_(store) {}

std::vector<ViewerOutput> LocalViewer::takeOutputs() {
    std::vector<ViewerOutput> out;
    out.swap(out_);
    return out;
}

void LocalViewer::print(std::string text) { out_.push_back({ViewerOutput::Kind::Print, std::move(text), {}}); }

void LocalViewer::printLine(std::string_view text) { print("\r\n" + std::string(text) + "\r\n"); }

void LocalViewer::open(std::string_view stationCall) {
    owner_ = std::string(stationCall);
    open_ = true;
    waitEnter_ = false;
    // A question left from an earlier opening is dropped, so its answer cannot delete anything
    // now.
    question_.reset();
    list();
}

void LocalViewer::list() {
    std::string text = "\r\n*** LOCAL PERSONAL MAILBOX ***\r\nOwner: " + owner_ + "\r\n" + std::string(kRule30) + "\r\n";
    auto messages = store_.list();
    for (auto& m : messages)
        text += m.numberText + "  From: " + m.keys.from + "  " + m.keys.date + " " + m.keys.time + "\r\n";
    if (messages.empty()) text += "No personal messages.\r\n";
    text +=
        "\r\nL  - List messages\r\nRn - Read message\r\nDn - Delete message\r\nB  - Return to Terminal\r\n"
        "\r\nCommand: ";
    print(std::move(text));
}

void LocalViewer::show(MessageNumber n) {
    std::string head = "\r\n\r\nMessage " + std::to_string(n);
    auto r = store_.read(n);
    switch (r.found) {
    case MessageStore::Found::No:
        print(head + " not found.\r\n\r\n");
        return;
    case MessageStore::Found::Unreadable:
        print(head + " could not be read: " + r.error + "\r\n\r\n");
        return;
    case MessageStore::Found::Yes:
        break;
    }
    const auto& m = r.message;
    print(head + "\r\n" + std::string(kRule24) + "\r\nFrom: " + m.from + "\r\nTo:   " + m.to + "\r\nDate: " + m.date +
          " " + m.time + "\r\n" + std::string(kRule24) + "\r\n\r\n");
    std::string body = m.text;
    // A file cut at the read limit may end inside a UTF-8 character: that
    // half goes with the rest, or the whole last line would read as 8-bit.
    if (r.cut) body.resize(body.size() - CutCharacterLength(body));
    out_.push_back({ViewerOutput::Kind::StationText, body + "\r\n", m.from.empty() ? std::string("?") : m.from});
    std::string tail;
    if (r.cut) tail += "[Only the first " + std::to_string(kReadLimit) + " bytes of this file are shown]\r\n";
    print(tail + "\r\n");
}

void LocalViewer::command(std::string_view typed) {
    if (!open_) return;
    // Typing on instead of answering withdraws the question.
    question_.reset();
    // Canon() has already upper-cased the line, so the prefixes match however they were typed:
    // "Command: r5" is read as "R5".
    std::string line = WithoutPrefix(WithoutPrefix(Canon(typed), "COMMAND:"), "CMD:");

    if (waitEnter_) {
        // While ENTER is awaited even L and B are refused; an empty line brings the list back.
        if (!line.empty()) {
            printLine("Press ENTER to return to menu.");
            return;
        }
        waitEnter_ = false;
        list();
        return;
    }
    if (line.empty()) return;
    if (line == "L") {
        list();
    } else if (line == "B") {
        open_ = false;
        printLine("Returning to Terminal.");
    } else if (line.front() == 'R') {
        read(std::string_view(line).substr(1));
    } else if (line.front() == 'D') {
        remove(std::string_view(line).substr(1));
    } else {
        printLine("Unknown mailbox command: " + line);
    }
}

void LocalViewer::read(std::string_view rest) {
    if (rest.empty()) return printLine("Enter R followed by a number.");
    // The rest must be digits alone: "R5" works, while "R 5" fails on the space and "R0" on the
    // zero check.
    auto n = NumberText(rest);
    if (!n || *n == 0) return printLine("Invalid message number.");
    show(*n);
    // Set even when show() found no message, so the operator can read the notice before the list
    // returns.
    waitEnter_ = true;
    printLine("Press ENTER to return to menu.");
}

void LocalViewer::remove(std::string_view rest) {
    if (rest.empty()) return printLine("Enter D followed by a number.");
    auto n = NumberText(rest);
    if (!n || *n == 0) return printLine("Invalid message number.");
    std::string number = std::to_string(*n);
    // Checked before asking, so no question is put for a missing message. It may still vanish
    // before the answer, which answer() reports from the result of the store's remove().
    if (!store_.exists(*n)) return printLine("Message " + number + " not found.");
    question_ = DeleteQuestion{*n, "Delete message " + number + "?"};
    out_.push_back({ViewerOutput::Kind::AskYesNo, question_->text, std::string(kViewerTitle)});
}

void LocalViewer::answer(bool yes) {
    if (!question_) return;
    // The number is copied first because reset() destroys the question. Clearing it before the
    // deletion means a second answer does nothing.
    MessageNumber n = question_->number;
    question_.reset();
    if (!yes) return;
    std::string number = std::to_string(n);
    auto removed = store_.remove(n);
    // After a failure the list is not printed again, so the error stays the last thing shown.
    if (!removed.ok) return printLine("Unable to delete message " + number + ": " + removed.error);
    printLine("Message " + number + " deleted.");
    list();
}

}  // namespace harbor::mailbox
