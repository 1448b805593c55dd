#include "mailbox/caller_dialogue.h"

#include <optional>

#include "core/station_text.h"
#include "core/text.h"
#include "core/utf8.h"

namespace harbor::mailbox {

namespace {

// What is said back of an unknown command: a short excerpt with control
// characters left out, so a caller cannot make us transmit its long lines or
// terminal sequences under our call. A caller writing UTF-8 gets its
// characters back whole: there the bytes 80..9F are parts of letters.
std::string EchoOf(std::string_view line) {
    constexpr std::size_t kMax = 40;
    const bool utf8 = IsMultibyteUtf8(line);
    std::string out;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < line.size();) {
        const CodePointAt c = utf8 ? NextCodePoint(line, i) : CodePointAt{static_cast<unsigned char>(line[i]), 1, true};
        const std::string_view character = line.substr(i, c.length);
        i += c.length;
        if (c.cp < 0x20 || (c.cp >= 0x7F && c.cp < 0xA0)) continue;
        if (shown++ == kMax) return out + "...";
        out.append(character);
    }
    return out;
}


using State = PersonalMailboxState;
using Input = CallerDialogue::Input;
using Action = CallerDialogue::Action;

struct Row {
    std::optional<State> from;  // none: in every state
    Input input;
    Action action;
    State to;
};

// Lines after B are read as in the menu: T, ? and B move on, an empty or
// unknown line leaves the farewell pending. The disconnect waits until
// everything sent has been acknowledged.
constexpr Row kTable[] = {
    {std::nullopt, Input::Connected, Action::Greet, State::Menu},
    {std::nullopt, Input::LinkDown, Action::Drop, State::Idle},

    {State::Menu, Input::EmptyLine, Action::CommandPrompt, State::Menu},
    {State::Menu, Input::T, Action::StartEntry, State::Entry},
    {State::Menu, Input::B, Action::Farewell, State::Farewell},
    {State::Menu, Input::Help, Action::ShowHelp, State::Help},
    {State::Menu, Input::Other, Action::Unknown, State::Menu},

    {State::Farewell, Input::EmptyLine, Action::CommandPrompt, State::Farewell},
    {State::Farewell, Input::T, Action::StartEntry, State::Entry},
    {State::Farewell, Input::B, Action::Farewell, State::Farewell},
    {State::Farewell, Input::Help, Action::ShowHelp, State::Help},
    {State::Farewell, Input::Other, Action::Unknown, State::Farewell},
    {State::Farewell, Input::AllAcknowledged, Action::Disconnect, State::Menu},

    {State::Help, Input::EmptyLine, Action::Menu, State::Menu},
    {State::Help, Input::T, Action::PressEnter, State::Help},
    {State::Help, Input::B, Action::PressEnter, State::Help},
    {State::Help, Input::Help, Action::PressEnter, State::Help},
    {State::Help, Input::Other, Action::PressEnter, State::Help},

    {State::Entry, Input::End, Action::Finish, State::Menu},
    {State::Entry, Input::Text, Action::AddLine, State::Entry},
    {State::Entry, Input::TooLong, Action::CutAndSave, State::Cut},

    {State::Cut, Input::End, Action::Menu, State::Menu},
    {State::Cut, Input::Text, Action::Discard, State::Cut},
};

const Row* Find(State state, Input input) {
    for (const Row& row : kTable)
        if (row.input == input && (!row.from || *row.from == state)) return &row;
    return nullptr;
}

constexpr std::string_view kMenu = "\r\nCommands:- T,B,?\r\nCommand: ";
constexpr std::string_view kHelp =
    "\r\nPERSONAL MAILBOX COMMANDS\r\n-------------------------\r\n"
    "T - Leave a text message\r\nB - Bye / Disconnect\r\n? - Show command help\r\n\r\n"
    "Press ENTER to return to menu.\r\n";
constexpr std::string_view kCutNote = "[Message cut: longer than 65536 characters]";

std::string Framed(std::string_view text) { return "\r\n" + std::string(text) + "\r\n"; }

// A caller's line as a menu command: a prompt the caller's terminal sent back
// ("Command: T") counts as the command after it.
std::string MenuLine(std::string_view raw) {
    std::string line = Trim(raw);
    if (StartsWithNoCase(line, "COMMAND:")) line = Trim(std::string_view(line).substr(8));
    return line;
}

// A caller's line of message text: the "> " prompt sent back is not text.
// A text line that happens to start with "Command:" keeps it.
std::string EntryLine(std::string_view raw) {
    std::string line = Trim(raw);
    if (!line.empty() && line.front() == '>') line = Trim(std::string_view(line).substr(1));
    return line;
}

// Cuts at most `size` characters without leaving half of a CR LF.
std::string CutText(std::string text, std::size_t size) {
    if (text.size() <= size) return text;
    text.resize(size);
    // Between characters: half of one would make the last line read as 8-bit.
    text.resize(text.size() - CutCharacterLength(text));
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

}  // namespace

std::string MailboxCallsignFor(std::string_view stationCall) {
    std::string base = BaseCall(stationCall);
    return base.empty() ? std::string() : base + "-3";
}

CallerDialogue::CallerDialogue(MessageStore& store) : store_(store) {}

std::vector<DialogueOutput> CallerDialogue::takeOutputs() {
    std::vector<DialogueOutput> out;
    out.swap(out_);
    return out;
}

void CallerDialogue::toCaller(std::string text) { out_.push_back({DialogueOutput::Kind::ToCaller, std::move(text)}); }

void CallerDialogue::toOperator(std::string text) {
    out_.push_back({DialogueOutput::Kind::Operator, std::move(text)});
}

void CallerDialogue::connected(const SessionCalls& calls) {
    calls_ = calls;
    dispatch(Input::Connected, {});
}

void CallerDialogue::allAcknowledged() { dispatch(Input::AllAcknowledged, {}); }

void CallerDialogue::linkDown() { dispatch(Input::LinkDown, {}); }

void CallerDialogue::received(std::string_view info, const Timestamp& now) {
    if (!active()) return;
    for (char c : info) {
        // CR LF is one line end, also when the LF comes in the next field.
        if (c == '\n' && afterCr_) {
            afterCr_ = false;
            continue;
        }
        afterCr_ = c == '\r';
        if (c == '\r' || c == '\n') {
            std::string done;
            done.swap(pending_);
            line(done, now);
            continue;
        }
        if (c == '\0') continue;
        pending_.push_back(c);
        // A sender that never ends its line must not fill the memory.
        if (pending_.size() > kMaxMessageText) {
            std::string done;
            done.swap(pending_);
            line(done, now);
        }
    }
}

void CallerDialogue::line(std::string_view raw, const Timestamp& now) {
    Input input;
    if (state_ == State::Entry || state_ == State::Cut) {
        line_ = EntryLine(raw);
        if (Upper(line_) == "/EX") {
            input = Input::End;
        } else {
            std::size_t grown = text_.size() + (text_.empty() ? 0 : 2) + line_.size();
            input = state_ == State::Entry && grown > kMaxMessageText ? Input::TooLong : Input::Text;
        }
    } else {
        line_ = MenuLine(raw);
        std::string command = Upper(line_);
        if (line_.empty()) input = Input::EmptyLine;
        else if (command == "T") input = Input::T;
        else if (command == "B") input = Input::B;
        else if (command == "?") input = Input::Help;
        else input = Input::Other;
    }
    dispatch(input, now);
}

void CallerDialogue::dispatch(Input input, const Timestamp& now) {
    const Row* row = Find(state_, input);
    if (!row) return;
    // The state moves first: actions that end in the menu prompt ask for it.
    state_ = row->to;
    run(row->action, now);
}

void CallerDialogue::run(Action action, const Timestamp& now) {
    std::string caller = CleanField(calls_.caller);
    switch (action) {
    case Action::Greet:
        text_.clear();
        pending_.clear();
        afterCr_ = false;
        toOperator("\r\n*** Personal Mailbox connection from " + caller + "\r\n");
        out_.push_back({DialogueOutput::Kind::Status, "Personal Mailbox: " + caller});
        toCaller("\r\n*** " + CleanField(calls_.mailbox) + " PERSONAL MAILBOX ***\r\n\r\nOwner: " +
                 CleanField(calls_.station) + "\r\n" + std::string(kMenu));
        break;
    case Action::CommandPrompt:
        toCaller("\r\nCommand: ");
        break;
    case Action::StartEntry:
        text_.clear();
        toCaller("\r\nEnter your message.\r\nEnter /EX on a new line when finished.\r\n\r\n> ");
        break;
    case Action::Farewell:
        toCaller("\r\n73 from " + CleanField(calls_.mailbox) + "\r\nDisconnecting...\r\n");
        break;
    case Action::ShowHelp:
        toCaller(std::string(kHelp));
        break;
    case Action::Unknown:
        toCaller(Framed("Unknown command: " + EchoOf(line_)));
        toCaller(std::string(kMenu));
        break;
    case Action::PressEnter:
        toCaller(Framed("Press ENTER to return to menu."));
        break;
    case Action::Menu:
        toCaller(std::string(kMenu));
        break;
    case Action::AddLine:
        // Empty lines before the first text line add nothing.
        if (!text_.empty()) text_.append(kCrLf);
        text_.append(line_);
        toCaller("> ");
        break;
    case Action::Finish: {
        std::string text;
        text.swap(text_);
        if (Trim(text).empty()) toCaller(Framed("*** Message was empty - not saved ***"));
        else if (store(std::move(text), now)) toCaller(Framed("*** Message saved ***"));
        else toCaller(Framed("*** Message could not be saved ***"));
        toCaller(std::string(kMenu));
        break;
    }
    case Action::CutAndSave: {
        std::string text = text_;
        if (!text.empty()) text.append(kCrLf);
        text = CutText(text + line_, kMaxMessageText);
        text.append(kCrLf);
        text.append(kCutNote);
        text_.clear();
        toCaller(Framed("*** Message too long - cut at 65536 characters ***"));
        toCaller(Framed(store(std::move(text), now) ? "*** Message saved ***" : "*** Message could not be saved ***"));
        toCaller(Framed("The rest is ignored. Enter /EX to return to the menu."));
        break;
    }
    case Action::Discard:
        break;
    case Action::Disconnect:
        out_.push_back({DialogueOutput::Kind::Disconnect, {}});
        break;
    case Action::Drop:
        // A message without its /EX was not finished: it is not stored.
        text_.clear();
        pending_.clear();
        afterCr_ = false;
        calls_ = {};
        break;
    }
}

bool CallerDialogue::store(std::string text, const Timestamp& now) {
    // Kept messages go first, so numbers follow the order they were left in.
    // The first that fails again stops the round: the rest would fail alike.
    while (!kept_.empty()) {
        const NewMessage& kept = kept_.front();
        auto saved = store_.save(kept);
        if (!saved.ok) break;
        toOperator("\r\n*** Mailbox: message " + std::to_string(saved.number) + " from " + CleanField(kept.from) +
                   " saved (kept since " + FormatDate(kept.when) + " " + FormatTime(kept.when) + ")\r\n");
        kept_.erase(kept_.begin());
    }
    NewMessage message{calls_.caller, calls_.station, now, std::move(text)};
    auto saved = store_.save(message);
    std::string caller = CleanField(calls_.caller);
    if (saved.ok) {
        toOperator("\r\n*** Mailbox: message " + std::to_string(saved.number) + " from " + caller + " saved\r\n");
        return true;
    }
    std::string note = "\r\n*** Mailbox: message from " + caller + " could not be saved: " + saved.error;
    // Callers must not be able to fill the memory while the disk is broken.
    if (kept_.size() < kMaxKept) kept_.push_back(std::move(message));
    else note += " (not kept: " + std::to_string(kMaxKept) + " unsaved messages already wait)";
    toOperator(note + "\r\n");
    return false;
}

}  // namespace harbor::mailbox
