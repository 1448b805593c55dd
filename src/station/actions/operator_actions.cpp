/*
 * Keeps the table of operator actions and everything that works from it: lookup by name, running a
 * typed line, and the help text. A line is split at its first space, the name is looked up without
 * regard to case, and the row's function receives the trimmed rest. The table is constant and
 * lives as long as the program, so pointers and spans into it stay valid. A new row is picked up
 * by lookup and help without further changes.
 */
#include "station/actions/operator_actions.h"

#include <algorithm>
#include <iterator>

#include "core/text.h"
#include "station/actions/button_actions.h"
#include "station/actions/setting_actions.h"
// ---- headers of rows added by features ----
#include "station/actions/book_actions.h"
#include "station/actions/macro_actions.h"
#include "station/actions/pane_port_actions.h"
#include "station/actions/port_actions.h"

namespace harbor {

namespace {

// In the order /help lists them.
constexpr OperatorAction kActions[] = {
    {"call", "CALL", "set the station callsign box", &CallAction},
    {"tcp", "",
     "open or close the link to the sound modem's KISS TCP port (the window's\n"
     "\"Connect SOUND MODEM TNC\" while [Tnc] Protocol is KISS, the default)",
     &KissTcpAction},
    {"agw", "",
     "open or close the link to the sound modem's AGW port (--agw HOST:PORT,\n"
     "else [Agw] Host and Port, else 127.0.0.1:8000)",
     &AgwAction},
    {"tnc", "", "press \"Connect SOUND MODEM TNC\": the link [Tnc] Protocol names, KISS or AGW", &TncAction},
    {"beacon", "[N]", "press the beacon button (N: set the interval in minutes first)", &BeaconAction},
    {"disconnect", "", "press \"Manual Disconnect\"", &DisconnectAction},
    {"cmd", "", "Ctrl+C: the next line is a local command", &CommandModeAction},
    {"pane", "N",
     "show pane N (0 monitor, 1..5 channels); text for the others\n"
     "is printed on lines starting \"CH n: \"",
     &PaneAction},
    {"detail", "on|off", "the monitor shows every frame in detail, ours included", &DetailAction},
    {"send", "PATH", "\"Send Mail by YAPP\" on the shown channel with that file", &SendFileAction},
    {"yapp", "", "press \"Send Mail by YAPP\": the file is chosen, then sent on the shown channel", &ChooseFileAction},
    {"cancel", "[N]",
     "Cancel in the progress window: channel N's transfer; without N the shown\n"
     "pane's, or the only one running",
     &CancelAction},
    {"clear", "", "press \"Clear Converse and Monitor\"", &ClearAction},
    {"soundmodem", "", "press \"  Sound Modem\": start the modem program chosen in the file set-up",
     &SoundModemAction},
    {"soundmodem-reset", "", "press \"Reset Soundmodem\" and answer Yes", &SoundModemResetAction},
    {"mailbox", "", "press \"Personal Mailbox\" (L, Rn, Dn, B; a delete is confirmed by Y or N)", &MailboxAction},
    {"mailbox-enable", "yes|no", "callers may leave messages on your call with SSID 3", &MailboxEnableAction},
    {"link", "",
     "show the link settings; /link maxframe N (1..7 I frames in flight),\n"
     "/link paclen N (32..256 bytes a frame), /link yappblock N (1..256 file bytes\n"
     "a YAPP data packet; 250 for QtTermTCP) set and keep them\n"
     "/link answer yes|no: a caller while channel 1 is up takes a free channel 2..5\n"
     "/link version 2.0|2.2: 2.2 calls with SABME, then SABM; MaxFrame 1..127",
     &LinkAction},
    {"serial", "", "press \"Connect Serial TNC\" (port, rate and mode from the settings files)", &SerialAction},
    {"setkiss", "MODEL", "press \"Set TNC to KISS\" for MODEL as the list names it (Kenwood TM-D700)",
     &SetKissAction},
    {"serial-setup", "PORT RATE HANDSHAKE MODE",
     "\"Start\" of the serial set-up screen (/serial-setup /dev/ttyUSB0 9600 NONE KISS)", &SerialSetupAction},
    {"unproto", "[N:]DEST [VIA D1[,D2...]] TEXT",
     "send TEXT as a UI frame to DEST (CQ, a call), through up to 8 digipeaters,\n"
     "on TNC port N (1 without)",
     &UnprotoAction},
    {"heard", "", "the stations heard, newest first: last time, frames, last path", &HeardAction},
    {"timestamps", "on|off", "received lines start with the time (HH:MM); kept for the next start",
     &TimestampsAction},
    {"charset", "",
     "show how text is sent and read; /charset send utf-8|latin-1 (the bytes\n"
     "typed text goes out as), /charset fallback latin-1|cp1252|cp437 (how a\n"
     "station's text that is not UTF-8 is read) set and keep them",
     &CharsetAction},
    // ---- rows added by features ----
    {"macro", "N", "run macro F1..F12 (N 1..12) or Shift+F1..F12 (N S1..S12)", &MacroAction},
    {"book", "[NAME]", "the address book's entries (AddressBook.txt);\n/book NAME connects and runs its steps",
     &BookAction},
    {"port", "[N [open|close]]",
     "the shown pane's TNC port; /port N: its connects go out on port N (C N:CALL\n"
     "picks one for a single connect); /port N open|close opens or closes port N",
     &PanePortAction},
    {"beacon-ports", "[LIST]", "the TNC ports the beacon goes out on (1 unless set); /beacon-ports 1,2\nsets and keeps them",
     &BeaconPortsAction},
    {"macros", "", "the macros set, each on one line (\\n between its lines)", &MacrosAction},
    {"ports", "",
     "the TNC ports: number and name, kind, address, radio port, open or closed\n"
     "([Port1]..[Port8] in the settings; --kiss and --agw again add ports for a run)",
     &PortsAction},
};

// Removes a single leading slash, so "//call" keeps one and matches no row. The result is a view
// into the caller's text and must not outlive it.
std::string_view WithoutSlash(std::string_view name) {
    if (name.starts_with('/')) name.remove_prefix(1);
    return name;
}

// The help column; a name and arguments wider than it push the help over.
constexpr std::size_t kHelpColumn = 17;
// The widest line on which a long entry and the first line of its help may still stand side by
// side.
constexpr std::size_t kHelpWidth = 96;

}  // namespace

// The span refers to the table itself; nothing is copied.
std::span<const OperatorAction> OperatorActions() { return kActions; }

// Gives a pointer into the table, or null when the name is empty or unknown, so callers must test
// it.
const OperatorAction* FindOperatorAction(std::string_view name) {
    const std::string wanted = Upper(WithoutSlash(name));
    if (wanted.empty()) return nullptr;
    // Both names are upper-cased, so "/Beacon", "beacon" and "BEACON" find the same row. The first
    // match wins, which means that a second row with the same name could not be reached.
    const auto found = std::find_if(std::begin(kActions), std::end(kActions),
                                    [&](const OperatorAction& a) { return Upper(a.name) == wanted; });
    return found == std::end(kActions) ? nullptr : &*found;
}

// The result says whether the name was found, not whether the action succeeded: a handler that
// refuses its arguments still gives true and explains itself through the reply.
bool RunOperatorAction(Station& st, std::string_view line, ActionReply& reply) {
    const std::string_view rest = WithoutSlash(line);
    // Only a space ends the name. "/port 2 open" has it at index 4 once the slash is gone, giving
    // "port" and "2 open"; a tab would become part of the name.
    const auto space = rest.find(' ');
    // With no space the position is npos, and substr then takes the whole line as the name.
    const std::string_view name = rest.substr(0, space);
    // The arguments are held in a local string that lives through the call below. Handlers see a
    // view of it and must copy what they want to keep.
    const std::string args = space == std::string_view::npos ? std::string() : Trim(rest.substr(space + 1));
    const OperatorAction* action = FindOperatorAction(name);
    if (!action) {
        // A bare "/" or a space right after the slash also ends here, with an empty name.
        reply.box("Unknown command /" + Upper(name) + " (try /help)");
        return false;
    }
    action->run(st, args, reply);
    return true;
}

std::string OperatorActionHelp() {
    std::string out;
    const std::string indent(kHelpColumn, ' ');
    for (const OperatorAction& a : kActions) {
        std::string entry = "  /" + std::string(a.name);
        if (!a.args.empty()) entry += " " + std::string(a.args);
        // Only the first line of help counts for the width test, since later lines start at the
        // indent anyway. Without a line break this is the whole help.
        const std::string_view first = a.help.substr(0, a.help.find('\n'));
        // Three layouts. "  /call CALL" is 12 characters and is padded to 17. "
        // /soundmodem-reset" is 19, and with two spaces and 39 of help makes 60, so it stays on
        // one line. "  /serial-setup" with its arguments is 40, and its 79 of help would make 121,
        // over 96, so the help starts on the next line. An entry of exactly 17 is not padded, as
        // it would touch its help.
        if (entry.size() < kHelpColumn) entry.resize(kHelpColumn, ' ');
        else if (entry.size() + 2 + first.size() <= kHelpWidth) entry += "  ";
        else entry += "\n" + indent;
        // Copied one character at a time so that the indent follows each line break and
        // continuation lines start in the help column.
        for (char c : a.help) {
            entry.push_back(c);
            if (c == '\n') entry += indent;
        }
        out += entry + "\n";
    }
    return out;
}

}  // namespace harbor
