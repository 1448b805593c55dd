// The operator's own view of the mailbox: L lists, Rn reads, Dn deletes
// after a Yes/No question, B leaves.
//
// A machine with no I/O. The station drives it:
//   open(stationCall)   the "Personal Mailbox" button, when the link is down;
//   command(line)       each line the operator enters while isOpen();
//   answer(yes)         the operator's answer to the delete question.
// After each input it drains takeOutputs(): Print text is appended to the
// converse box as it is; AskYesNo asks the question (title "Personal
// Mailbox", question icon, Yes and No) without waiting for it: the answer
// comes back later through answer(). A line entered while the question is
// open withdraws it (as No), so a late answer deletes nothing.
// When command() leaves the viewer closed, the station prints its prompt.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mailbox/message_store.h"

namespace harbor::mailbox {

struct ViewerOutput {
    // StationText: a stored message's body, written by the caller in `title`;
    // shown as that station's text, never as the terminal's own.
    enum class Kind { Print, StationText, AskYesNo };
    Kind kind;
    std::string text;
    std::string title;
    bool operator==(const ViewerOutput&) const = default;
};

struct DeleteQuestion {
    MessageNumber number;
    std::string text;
};

inline constexpr std::string_view kViewerTitle = "Personal Mailbox";

class LocalViewer {
public:
    explicit LocalViewer(MessageStore& store);

    void open(std::string_view stationCall);
    void command(std::string_view line);
    void answer(bool yes);

    std::vector<ViewerOutput> takeOutputs();

    bool isOpen() const { return open_; }                // LocalMailboxMode
    bool waitingForEnter() const { return waitEnter_; }  // MailboxWaitEnter
    const std::optional<DeleteQuestion>& question() const { return question_; }

private:
    void list();
    void show(MessageNumber n);
    void print(std::string text);
    void printLine(std::string_view text);  // CR LF + text + CR LF
    void read(std::string_view rest);
    void remove(std::string_view rest);

    MessageStore& store_;
    std::string owner_;
    bool open_ = false;
    bool waitEnter_ = false;
    std::optional<DeleteQuestion> question_;
    std::vector<ViewerOutput> out_;
};

}  // namespace harbor::mailbox
