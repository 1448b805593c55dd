#include "station/station_callsign.h"

#include "core/callsign.h"
#include "station/station.h"

namespace harbor {

std::optional<std::string> TakeStationCallsign(Station& st) {
    const std::string typed = Canon(st.entries.callsign);
    if (typed.empty()) return std::string("Enter your callsign first.");
    // Only a call an AX.25 address can carry goes on the air.
    if (!IsValidCallsign(typed)) return std::string(kInvalidCallsignBox);
    st.StationCallsign = NormalCall(typed);
    return std::nullopt;
}

}  // namespace harbor
