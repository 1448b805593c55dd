#include "station/local_viewer.h"

#include "station/station.h"

namespace harbor {

// The viewer never takes the keyboard until it exists, so this is never reached.
void ProcessLocalMailboxCommand(Station& st, std::string_view) { st.input.LocalMailboxMode = false; }

}  // namespace harbor
