#include "station/personal_mailbox.h"

#include "core/callsign.h"
#include "core/text.h"
#include "station/station.h"

namespace harbor {

void LoadMailboxSettings(Station& st) {
    const std::string call = st.io.controls.field(FieldId::TxtCallsign).text();
    std::string base = IsValidCallsign(call) ? BaseCall(call) : std::string();
    st.mailbox.MailboxCallsign = base.empty() ? std::string() : base + "-3";
    // Callers are not accepted until messages can be stored: a mailbox that
    // takes a message it cannot keep would lose it.
    st.mailbox.MailboxEnabled = false;
}

void MailboxSendGreeting(Station&) {}
void HandleMailboxLine(Station&, std::string_view) {}

}  // namespace harbor
