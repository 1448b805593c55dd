/*
 * Joins the mailbox dialogue to the link on channel 1. Link events are handed to the dialogue,
 * which queues its answers as outputs; Drain then carries them out on the link, the pane and the
 * status. Each call into the dialogue is therefore followed by a Drain. InitMailbox has to run
 * before a session starts, since the dialogue is used without a null check.
 */
#include "station/channel/personal_mailbox.h"

#include <cstdio>
#include <cmath>

#include "ax25/link.h"
#include "core/callsign.h"
#include "core/text.h"
#include "setup/settings_files.h"
#include "station/console/console_output.h"
#include "station/channel/file_transfer.h"
#include "station/channel/links.h"
#include "station/channel/panes.h"
#include "station/station.h"

namespace harbor {

namespace {

constexpr std::string_view kSection = "PersonalMailbox";
constexpr std::string_view kKey = "Enabled";

mailbox::Timestamp Now(const Station& st) {
    mailbox::Timestamp t;
    const std::string date = st.io.clock.isoDate();
    // A date that does not parse fully is reset to the default, so no half-read date remains; the
    // time below is filled in either way.
    if (std::sscanf(date.c_str(), "%d-%d-%d", &t.year, &t.month, &t.day) != 3) t = {};
    const auto secs = static_cast<long>(std::floor(st.Now()));
    // Seconds to clock time: 45296 gives 12:34:56, and the remainder by 24 wraps longer counts.
    t.hour = static_cast<int>(secs / 3600 % 24);
    t.minute = static_cast<int>(secs / 60 % 60);
    t.second = static_cast<int>(secs % 60);
    return t;
}

void Drain(Station& st) {
    Link& link = st.channels[1].link;
    // Outputs are handled in the order queued, so text placed before a Disconnect reaches the link
    // first.
    for (auto& out : st.mailbox.dialogue->takeOutputs()) {
        switch (out.kind) {
        case mailbox::DialogueOutput::Kind::ToCaller:
            // A transfer owns the link: the text follows it.
            if (!HoldTextDuringTransfer(st, 1, out.text)) link.send(st.Now(), out.text);
            break;
        case mailbox::DialogueOutput::Kind::Operator: PrintToChannel(st, 1, out.text); break;
        case mailbox::DialogueOutput::Kind::Status:
            // Kept with the channel as well, so that ShowChannelStatus can show it again when the
            // operator returns to this pane.
            st.channels[1].status = out.text;
            if (st.panes.ActiveChannel == 1) SetStatus(st, out.text);
            break;
        case mailbox::DialogueOutput::Kind::Disconnect: link.disconnect(st.Now()); break;
        }
    }
}

// The caller's text goes to the dialogue, never to the screen.
class MailboxSession : public LinkSession {
public:
    void onData(Station& st, Channel&, std::uint8_t pid, ByteView info) override {
        // Frames with another protocol id are dropped before they can be read as the caller's
        // typing.
        if (pid != kPidNoLayer3 && pid != kPidEscape) return;
        st.mailbox.dialogue->received(ToText(info), Now(st));
        Drain(st);
    }
    void onWindowOpen(Station& st, Channel&) override {
        st.mailbox.dialogue->allAcknowledged();
        Drain(st);
    }
    void onLinkDown(Station& st, Channel&) override {
        st.mailbox.dialogue->linkDown();
        Drain(st);
    }
};

}  // namespace

void InitMailbox(Station& st) {
    // The store comes first because the dialogue and the viewer are built on it.
    st.mailbox.store = std::make_unique<mailbox::MessageStore>(st.io.files, st.ProgramFolder);
    st.mailbox.dialogue = std::make_unique<mailbox::CallerDialogue>(*st.mailbox.store);
    st.mailbox.viewer = std::make_unique<mailbox::LocalViewer>(*st.mailbox.store);
}

namespace {
// The mailbox's call, or empty when there is none to answer on: an operator
// whose own call has SSID 3 takes every caller on it.
std::string MailboxCall(const std::string& call) {
    if (!IsValidCallsign(call)) return {};
    std::string box = mailbox::MailboxCallsignFor(call);
    return SameCall(box, call) ? std::string() : box;
}
}  // namespace

void LoadMailboxSettings(Station& st) {
    const std::string& call = st.entries.callsign;
    st.mailbox.MailboxCallsign = MailboxCall(call);
    // Case and surrounding blanks do not matter, but anything other than "yes", a missing entry
    // included, leaves the mailbox off.
    st.mailbox.MailboxEnabled = Upper(Trim(st.io.store.get(kStoreApp, kSection, kKey, "No"))) == "YES";
}

bool SetMailboxEnabled(Station& st, bool on) {
    st.io.store.save(kStoreApp, kSection, kKey, on ? "Yes" : "No");
    // Read back from the store, so if the save did not take, the old value stays in force and the
    // result is false.
    LoadMailboxSettings(st);
    const std::string& call = st.entries.callsign;
    if (on && IsValidCallsign(call) && MailboxCall(call).empty())
        PrintConverse(st, "*** The mailbox cannot answer: its call is your own callsign " + NormalCall(call) +
                              "; callers to it get an ordinary connection\r\n");
    return st.mailbox.MailboxEnabled == on;
}

void StartMailboxSession(Station& st) {
    const Link& link = st.channels[1].link;
    // The session is in place before the dialogue starts, and the Drain sends what it opens with
    // instead of leaving it until the next link event.
    st.channels[1].session = std::make_unique<MailboxSession>();
    st.mailbox.dialogue->connected({link.RemoteCall(), st.StationCallsign, link.LocalCall()});
    Drain(st);
}

}  // namespace harbor
