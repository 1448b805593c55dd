#include "station/console/local_viewer.h"

#include "core/callsign.h"
#include "core/station_text.h"
#include "core/text.h"
#include "station/console/console_output.h"
#include "station/channel/links.h"
#include "station/station.h"

namespace harbor {

namespace {

void Drain(Station& st);

// The delete question's answer, on the viewer as it is now: a question
// withdrawn meanwhile (a line typed, the viewer left) is not answered.
void Answered(Station& st, mailbox::MessageNumber asked, BoxAnswer a) {
    // Later: the front end shows no box; the next typed line answers.
    if (a == BoxAnswer::Later) return;
    auto& viewer = *st.mailbox.viewer;
    if (!viewer.isOpen() || !viewer.question() || viewer.question()->number != asked) return;
    viewer.answer(a == BoxAnswer::Yes);
    Drain(st);
}

void Drain(Station& st) {
    auto& viewer = *st.mailbox.viewer;
    // The files keep the callers' bytes; each line is read as they wrote it
    // (UTF-8, or the fallback code page). The viewer's own words are ASCII.
    auto shown = [&st](std::string_view bytes) { return DecodeStationText(bytes, st.text.fallback); };
    for (const auto& out : viewer.takeOutputs()) {
        if (out.kind == mailbox::ViewerOutput::Kind::Print) {
            PrintConverse(st, shown(out.text));
            continue;
        }
        if (out.kind == mailbox::ViewerOutput::Kind::StationText) {
            PrintReceived(st, shown(out.text), shown(out.title));
            continue;
        }
        if (!viewer.question()) continue;
        st.io.messages.ask(out.text, out.title,
                           [&st, asked = viewer.question()->number](BoxAnswer a) { Answered(st, asked, a); });
    }
    st.input.LocalMailboxMode = viewer.isOpen();
    st.input.MailboxWaitEnter = viewer.waitingForEnter();
}

}  // namespace

void CmdLocalMailboxClick(Station& st) {
    if (SessionActive(st)) {
        st.io.messages.show("Disconnect before opening the local mailbox.", mailbox::kViewerTitle,
                            BoxIcon::Information);
        return;
    }
    const std::string owner =
        st.StationCallsign.empty() ? NormalCall(st.entries.callsign) : st.StationCallsign;
    st.mailbox.viewer->open(owner);
    Drain(st);
}

void ProcessLocalMailboxCommand(Station& st, std::string_view cmd) {
    auto& viewer = *st.mailbox.viewer;
    const std::string word = Upper(Trim(cmd));
    // These words count as an answer only while a question is open; otherwise "Y" goes to the
    // viewer as an ordinary command.
    if (viewer.question() && (word == "Y" || word == "YES" || word == "N" || word == "NO")) {
        viewer.answer(word[0] == 'Y');
    } else {
        viewer.command(cmd);
    }
    Drain(st);
}

}  // namespace harbor
