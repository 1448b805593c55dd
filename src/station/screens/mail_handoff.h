// The hand-off to the companion packet-mail program.
#pragma once

#include <string_view>

#include "platform/window_raiser.h"

namespace harbor {

struct Station;

inline constexpr std::string_view kMailWindowTitle = "HARBOR MAIL1";

// "Return to Packet Mail": the mail window comes to the front, or a warning says it is not there.
void CmdReturnToPacketMailClick(Station& st, WindowRaiser& raiser);

}  // namespace harbor
