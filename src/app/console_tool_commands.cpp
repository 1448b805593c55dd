/*
 * Matches the command name exactly, hands the work to the station's functions and reports through
 * `tagged`, one newline-ended line at a time. False means the name matched none of them and
 * nothing was done; a matched command returns true even when it was refused or failed.
 */
#include "app/console_tool_commands.h"

#include "core/text.h"
#include "station/console/console_output.h"
#include "station/station.h"
#include "station/tools/heard_list.h"
#include "station/tools/unproto.h"

namespace harbor {

bool ToolConsoleCommand(Station& st, const std::string& name, const std::string& arg,
                        const std::function<void(std::string_view)>& tagged) {
    if (name == "/UNPROTO") {
        if (UnprotoCommand(st, arg)) {
            // Reached only after UnprotoCommand returned true; the argument is parsed again just
            // to name the address path in the report.
            const AddressLine p = ParseAddressLine(arg, true);
            tagged("UNPROTO: sent to " + AddressPathText(*p.to) + "\n");
        }
    } else if (name == "/HEARD") {
        const auto lines = HeardLines(st.heard);
        if (lines.empty()) tagged("HEARD: no station heard yet\n");
        for (const auto& line : lines) tagged("HEARD: " + line + "\n");
    } else if (name == "/TIMESTAMPS") {
        const std::string on = Upper(arg);
        if (on != "ON" && on != "OFF") tagged("BOX: Use /timestamps on or /timestamps off\n");
        else if (!SetTimestamps(st, on == "ON")) tagged("BOX: The timestamps setting could not be kept\n");
        else tagged(std::string("TIMESTAMPS: ") + (on == "ON" ? "on" : "off") + "\n");
    } else {
        return false;
    }
    return true;
}

}  // namespace harbor
