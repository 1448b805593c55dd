/*
 * Passes the operator's input to the mailbox viewer and carries what the viewer produces back to
 * the screen. Opening and each typed command both end in Drain, which prints text, puts questions
 * to the operator and then refreshes the two input flags from the viewer's state.
 */
#include "station/local_viewer.h"

#include "core/callsign.h"
#include "core/text.h"
#include "station/console_output.h"
#include "station/links.h"
#include "station/station.h"

namespace harbor {

namespace {

void Drain(Station& st) {
    auto& viewer = *st.mailbox.viewer;
    // A Yes/No question answered at once (a modal box) may bring more output.
    for (int guard = 0; guard < 4; ++guard) {
        auto outputs = viewer.takeOutputs();
        if (outputs.empty()) break;
        for (const auto& out : outputs) {
            if (out.kind == mailbox::ViewerOutput::Kind::Print) {
                PrintConverse(st, out.text);
                continue;
            }
            const BoxAnswer a = st.io.messages.show(out.text, out.title, BoxIcon::Question, BoxButtons::YesNo);
            // Later: the front end has no modal box; the next line answers.
            if (a != BoxAnswer::Later) viewer.answer(a == BoxAnswer::Yes);
        }
    }
    // Copied after the loop, because an answer given there may have changed the viewer's state.
    st.input.LocalMailboxMode = viewer.isOpen();
    st.input.MailboxWaitEnter = viewer.waitingForEnter();
}

}  // namespace

void CmdLocalMailboxClick(Station& st) {
    if (SessionActive(st)) {
        st.io.messages.show("Disconnect before opening the local mailbox.", mailbox::kViewerTitle,
                            BoxIcon::Information, BoxButtons::Ok);
        return;
    }
    const std::string owner =
        st.StationCallsign.empty() ? NormalCall(st.io.controls.field(FieldId::TxtCallsign).text()) : st.StationCallsign;
    st.mailbox.viewer->open(owner);
    Drain(st);
}

void ProcessLocalMailboxCommand(Station& st, std::string_view cmd) {
    auto& viewer = *st.mailbox.viewer;
    const std::string word = Upper(Trim(cmd));
    // Only the comparison uses the trimmed upper-case word, so " yes " counts as Yes. Other text
    // goes to the viewer as typed, even while a question is open.
    if (viewer.question() && (word == "Y" || word == "YES" || word == "N" || word == "NO")) {
        viewer.answer(word[0] == 'Y');
    } else {
        viewer.command(cmd);
    }
    Drain(st);
}

}  // namespace harbor
