/*
 * Connects to address book entries and runs their steps over the link. ConnectBookEntry checks the
 * entry, puts a script in the channel's slot and starts the connection; the script rests until
 * BookScriptLinkUp. From then on Advance sends lines until it meets a wait, BookScriptReceived
 * moves past the wait when its text arrives, and BookScriptTick stops a script that has waited too
 * long. While waitingSince is set, next stays on the wait step, which the received, tick and
 * deadline code rely on.
 */
#include "station/tools/address_book_script.h"

#include "ax25/address_line.h"
#include "ax25/link.h"
#include "core/callsign.h"
#include "core/elapsed.h"
#include "core/text.h"
#include "station/channel/links.h"
#include "station/channel/panes.h"
#include "station/console/console_output.h"
#include "station/station.h"
#include "station/tools/address_book.h"
#include "station/tools/heard_connect.h"
#include "station/transport/serial_link.h"

namespace harbor {

namespace {

void Notice(Station& st, int n, const std::string& text) { PrintToChannel(st, n, "*** " + text + "\r\n"); }

// The scripts act while the glue hands out the links' events: a line sent
// then is queued, and the glue's own round sends it.
class QueuedSends {
public:
    explicit QueuedSends(Station& st) : st_(st) { ++st_.InputBatches; }
    // DrainWanted stays set: the glue's round goes on while a link has frames.
    ~QueuedSends() { --st_.InputBatches; }
    QueuedSends(const QueuedSends&) = delete;
    QueuedSends& operator=(const QueuedSends&) = delete;

private:
    Station& st_;
};

void Stop(Station& st, int n, const std::string& why) {
    auto& script = st.addressBook.scripts[static_cast<std::size_t>(n)];
    if (!script) return;
    // Copied first, because reset destroys the script that holds the name.
    const std::string name = script->name;
    script.reset();
    Notice(st, n, name + ": " + why + ": the script stops");
}

// Runs the steps from the next one until a wait, or to the end.
void Advance(Station& st, int n) {
    // With the steps send A, wait B, send C, the first call sends A and stops with next at 1. Once
    // B has arrived the second call starts at 2, sends C and finds next equal to the size, 3.
    auto& script = st.addressBook.scripts[static_cast<std::size_t>(n)];
    // script refers to the slot itself, so a Stop inside the loop empties it and ends the loop.
    while (script && !script->waitingSince) {
        if (script->next == script->steps.size()) {
            const std::string name = script->name;
            script.reset();
            Notice(st, n, name + ": script done");
            return;
        }
        const BookStep& step = script->steps[script->next];
        if (step.kind == BookStep::Kind::Wait) {
            script->waitingSince = st.Now();
            script->seen.clear();
            return;
        }
        ++script->next;
        // As if typed: in the send charset, refused whole when it cannot hold it.
        if (!SendChannelText(st, n, step.text + "\r")) Stop(st, n, "a line could not be sent");
    }
}

// The pointer holds only until the script is reset; Stop and Advance can do that, so ask again
// after calling them.
BookScript* ScriptOn(Station& st, int n) {
    if (!ChannelTable::Valid(n)) return nullptr;
    auto& script = st.addressBook.scripts[static_cast<std::size_t>(n)];
    return script ? &*script : nullptr;
}

}  // namespace

std::string AddressBookPath(const Station& st) { return st.ProgramFolder + "/" + std::string(kAddressBookFile); }

const AddressBook& CurrentAddressBook(Station& st) {
    const std::string path = AddressBookPath(st);
    std::string text;
    if (st.io.files.isFile(path)) {
        auto reader = st.io.files.openRead(path);
        if (!reader) {
            if (st.addressBook.readText)
                PrintConverse(st, "*** " + std::string(kAddressBookFile) + " cannot be read: " + st.io.files.lastError() + "\r\n");
            // Forgetting the text keeps a repeated failure quiet and makes the next successful
            // read parse afresh; meanwhile the last book stays in use.
            st.addressBook.readText.reset();
            return st.addressBook.book;
        }
        // One byte past the limit tells the parser the file goes on.
        text = reader->read(kAddressBookMaxBytes + 1);
    }
    // Unchanged text is not parsed again, so its problems are not printed at each call. A missing
    // file counts as empty text.
    if (st.addressBook.readText == text) return st.addressBook.book;
    st.addressBook.readText = text;
    st.addressBook.book = ParseAddressBook(text);
    for (const BookProblem& p : st.addressBook.book.problems)
        PrintConverse(st, "*** " + std::string(kAddressBookFile) + ", " + BookProblemText(p) + "\r\n");
    return st.addressBook.book;
}

int ConnectBookEntry(Station& st, std::string_view name) {
    const AddressBook& book = CurrentAddressBook(st);
    const BookEntry* found = FindBookEntry(book, name);
    if (!found) {
        PrintConverse(st, "*** No entry " + QuotedValue(Trim(name)) + " in " + std::string(kAddressBookFile) + "\r\n");
        return 0;
    }
    // A copy, so the work below does not hang on the stored book, which CurrentAddressBook
    // replaces when the file changes.
    const BookEntry e = *found;
    if (st.ports.openCount() == 0 || PlainTextTerminal(st)) {
        PrintConverse(st, "*** Open TCP or Serial first\r\n");
        return 0;
    }
    if (st.StationCallsign.empty()) {
        PrintConverse(st, "*** Set your callsign first\r\n");
        return 0;
    }
    for (const Channel& c : st.channels) {
        if (!c.link.InUse() || !SameCall(c.link.RemoteCall(), e.call)) continue;
        // A second link with the same calls would take the first one's frames.
        SelectPane(st, c.number);
        PrintConverse(st, "*** " + c.link.RemoteCall() + " is already on channel " + std::to_string(c.number) + "\r\n");
        return 0;
    }
    const int n = e.channel != 0 ? e.channel : FreeConnectChannel(st);
    if (n == 0) {
        PrintConverse(st, "*** No free channel to connect to " + e.call + ": channels 1 to 5 are in use\r\n");
        return 0;
    }
    if (ChannelLink(st, n).InUse()) {
        PrintConverse(st, "*** Channel " + std::to_string(n) + " is in use: " + e.name + " is not connected\r\n");
        return 0;
    }
    if (n != st.panes.ActiveChannel) SelectPane(st, n);
    PrintConverse(st, "\r\n*** Connecting to " + AddressPathText({e.call, e.path}) + " (" + e.name + ")...\r\n");
    auto& script = st.addressBook.scripts[static_cast<std::size_t>(n)];
    // The slot is filled before connecting, so that the link's events find the script. An entry
    // without steps leaves it empty, and a refused connection empties it without a notice.
    script.reset();
    if (!e.steps.empty()) {
        script.emplace();
        script->name = e.name;
        script->steps = e.steps;
    }
    if (!ConnectChannel(st, n, e.call, e.path)) {
        script.reset();
        return 0;
    }
    return n;
}

std::string BookScriptOn(const Station& st, int n) {
    if (!ChannelTable::Valid(n)) return {};
    const auto& script = st.addressBook.scripts[static_cast<std::size_t>(n)];
    return script ? script->name : std::string();
}

void BookScriptLinkUp(Station& st, int n) {
    BookScript* script = ScriptOn(st, n);
    // linkUp lets the steps start only once, and tells BookScriptLinkDown which reason to give.
    if (!script || script->linkUp) return;
    script->linkUp = true;
    QueuedSends queued(st);
    Advance(st, n);
}

void BookScriptReceived(Station& st, int n, std::string_view text) {
    BookScript* script = ScriptOn(st, n);
    if (!script || !script->waitingSince) return;
    const std::string& wanted = script->steps[script->next].text;
    script->seen.append(text);
    const std::size_t at = FindNoCase(script->seen, wanted);
    // For the 12 bytes of Connected to, the last 11 received are kept, enough to match words split
    // over two frames while seen stays short.
    if (at == std::string::npos) {
        // Only a start of the words can still be completed by the next frame.
        if (script->seen.size() >= wanted.size()) script->seen.erase(0, script->seen.size() - wanted.size() + 1);
        return;
    }
    // What came after the words may be what the next wait looks for.
    std::string rest = script->seen.substr(at + wanted.size());
    // rest is copied out before this, because Advance clears seen at the next wait and may remove
    // the script altogether.
    ++script->next;
    script->waitingSince.reset();
    QueuedSends queued(st);
    Advance(st, n);
    // Sends between the two waits do not matter: rest is still searched. Each round uses up one
    // wait step and at least one byte, so the recursion ends.
    if (BookScript* again = ScriptOn(st, n); again && again->waitingSince && !rest.empty())
        BookScriptReceived(st, n, rest);
}

void BookScriptLinkDown(Station& st, int n) {
    BookScript* script = ScriptOn(st, n);
    if (!script) return;
    Stop(st, n, script->linkUp ? "the link ended" : "no link");
}

void BookScriptTick(Station& st) {
    for (int n = 1; n <= kChannelCount; ++n) {
        BookScript* script = ScriptOn(st, n);
        if (!script || !script->waitingSince) continue;
        const BookStep& step = script->steps[script->next];
        // A wait of 90 seconds stops at 90 elapsed, not after. The reason is built from step
        // before Stop removes the script that holds it.
        if (ElapsedSeconds(*script->waitingSince, st.Now()) < static_cast<float>(step.seconds)) continue;
        Stop(st, n, "no " + QuotedValue(step.text) + " within " + std::to_string(step.seconds) + " s");
    }
}

// Seconds until the next wait runs out, not below 0; nothing when no script waits. Waits of 90 and
// 60 seconds begun 50 and 10 seconds ago have 40 and 50 left, so 40 is returned.
std::optional<float> BookScriptDeadline(const Station& st) {
    std::optional<float> soonest;
    for (const auto& script : st.addressBook.scripts) {
        if (!script || !script->waitingSince) continue;
        const float left = static_cast<float>(script->steps[script->next].seconds) -
                           ElapsedSeconds(*script->waitingSince, st.Now());
        const float due = left > 0.0f ? left : 0.0f;
        if (!soonest || due < *soonest) soonest = due;
    }
    return soonest;
}

}  // namespace harbor
