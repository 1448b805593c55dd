/*
 * Answers with one line for each entry PortLines gives, and refuses arguments, so "/ports 2" gets
 * a box instead of the full list.
 */
#include "station/actions/port_actions.h"

#include "core/text.h"
#include "station/actions/operator_actions.h"
#include "station/transport/port_control.h"

namespace harbor {

void PortsAction(Station& st, std::string_view args, ActionReply& reply) {
    if (!Trim(args).empty()) {
        reply.box("/ports takes nothing after it");
        return;
    }
    for (const std::string& line : PortLines(st)) reply.info("PORTS", line);
}

}  // namespace harbor
