/*
 * Asks the raiser for the mail window by its title and warns when that reports failure.
 */
#include "station/screens/mail_handoff.h"

#include <string>

#include "station/station.h"

namespace harbor {

void CmdReturnToPacketMailClick(Station& st, WindowRaiser& raiser) {
    if (raiser.raiseWindowTitled(std::string(kMailWindowTitle))) return;
    st.io.messages.show("HARBOR Packet Mail window not found.", kAppTitle, BoxIcon::Warning);
}

}  // namespace harbor
