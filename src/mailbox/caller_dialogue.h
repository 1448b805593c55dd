// The dialogue a station gets when it connects to the operator's mailbox
// call: greeting, the commands T (leave a message), B (bye) and ? (help),
// message entry ended by /EX.
//
// A machine with no I/O and no clock. The station drives it:
//   connected(calls)          after answering the caller's SABM with UA
//                             (again on a repeated SABM: the dialogue restarts);
//   received(info, now)       with each in-sequence information field, raw bytes
//                             as they came; lines are cut here, at CR, LF or
//                             CR LF, and may span fields;
//   allAcknowledged()         when the link has nothing unacknowledged and
//                             nothing waiting, after every ToCaller text taken
//                             so far has been handed to the link;
//   linkDown()                when the connection has ended, however.
// After each input it drains takeOutputs() in order: ToCaller text goes to the
// link's send queue as it is, Operator text to the converse box (already with
// its CR LF), Status to the status box, Disconnect starts the link's disconnect.
//
// The dialogue object lives as long as the station: a message that could not
// be stored is kept here and stored with the next message that can be.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mailbox/message_file.h"
#include "mailbox/message_store.h"

namespace harbor::mailbox {

// Text of one message beyond this is not kept; the message is stored cut.
inline constexpr std::size_t kMaxMessageText = 64 * 1024;
// Unsaved messages kept for a later save; past this a new one is dropped.
inline constexpr std::size_t kMaxKept = 64;

// The call the mailbox answers: the base of the station call with "-3";
// empty when the station call is empty.
std::string MailboxCallsignFor(std::string_view stationCall);

struct SessionCalls {
    std::string caller;   // the station that connected
    std::string station;  // the operator's own call: "Owner:", TO=
    std::string mailbox;  // the call the caller connected to
};

struct DialogueOutput {
    enum class Kind { ToCaller, Operator, Status, Disconnect };
    Kind kind;
    std::string text;
    bool operator==(const DialogueOutput&) const = default;
};

// 0..3 are the dialogue's states; Cut (after a message too long, until /EX)
// and Idle (no session) are the machine's own.
enum class PersonalMailboxState { Menu = 0, Entry = 1, Help = 2, Farewell = 3, Cut = 4, Idle = 5 };

class CallerDialogue {
public:
    explicit CallerDialogue(MessageStore& store);

    void connected(const SessionCalls& calls);
    void received(std::string_view info, const Timestamp& now);
    void allAcknowledged();
    void linkDown();

    std::vector<DialogueOutput> takeOutputs();

    PersonalMailboxState state() const { return state_; }
    bool active() const { return state_ != PersonalMailboxState::Idle; }
    // MailboxMessageText: the message being entered, lines joined by CR LF.
    const std::string& messageText() const { return text_; }
    // Messages that could not be stored and wait for the next save.
    std::size_t keptCount() const { return kept_.size(); }

    enum class Input { Connected, EmptyLine, T, B, Help, Other, End, Text, TooLong, AllAcknowledged, LinkDown };
    enum class Action {
        Greet,
        CommandPrompt,
        StartEntry,
        Farewell,
        ShowHelp,
        Unknown,
        PressEnter,
        Menu,
        AddLine,
        Finish,
        CutAndSave,
        Discard,
        Disconnect,
        Drop,
    };

private:
    void line(std::string_view raw, const Timestamp& now);
    void dispatch(Input input, const Timestamp& now);
    void run(Action action, const Timestamp& now);
    // Stores text for the caller (kept messages first); true when stored.
    bool store(std::string text, const Timestamp& now);
    void toCaller(std::string text);
    void toOperator(std::string text);

    MessageStore& store_;
    PersonalMailboxState state_ = PersonalMailboxState::Idle;
    SessionCalls calls_;
    std::string text_;
    std::string line_;     // the line being acted on, prefixes removed
    std::string pending_;  // received text not yet ended by a line end
    bool afterCr_ = false;
    std::vector<NewMessage> kept_;
    std::vector<DialogueOutput> out_;
};

}  // namespace harbor::mailbox
