/*
 * Carries out the three serial commands on the station and tells by its result whether the name
 * was one of them, so that the caller can try its other commands. Refusals are written as BOX
 * lines through `tagged` and still count as handled. The set-up command saves its words first and
 * shows the new port only after that succeeded.
 */
#include "app/console_serial_commands.h"

#include <sstream>
#include <vector>

#include "core/text.h"
#include "setup/serial_settings.h"
#include "setup/settings_files.h"
#include "station/transport/serial_link.h"
#include "station/station.h"
#include "station/transport/tnc_setup.h"

namespace harbor {

namespace {

// The list entry the word names, in the list's spelling; empty for none,
// as a list with nothing selected.
std::string Choice(const std::vector<std::string>& list, const std::string& word) {
    // Upper and lower case are equal here: the word "none" finds an entry "NONE" and gives back
    // "NONE".
    for (const auto& entry : list)
        if (Upper(entry) == Upper(word)) return entry;
    return {};
}

void SerialSetup(Station& st, const std::string& arg, const std::function<void(std::string_view)>& tagged) {
    std::istringstream words(arg);
    std::string port, rate, handshake, mode;
    // Words are split at white space. Missing ones stay empty and are passed on that way; words
    // after the fourth are ignored.
    words >> port >> rate >> handshake >> mode;
    SettingsFiles files(st.io.files, st.ProgramFolder);
    if (auto refused = SaveSerialChoice(files, {port, rate, Choice(HandshakeChoices(), handshake),
                                                Choice(SerialModeChoices(), mode)})) {
        tagged("BOX: " + *refused + "\n");
        return;
    }
    const std::string shown = port + " @ " + rate;
    st.io.controls.field(FieldId::PortDisplay).setText(shown);
    tagged("PORT: " + shown + "\n");
}

}  // namespace

bool SerialConsoleCommand(Station& st, const std::string& name, const std::string& arg,
                          const std::function<void(std::string_view)>& tagged) {
    // Names are compared in upper case, so the caller must have converted them, as
    // ConsoleTerminal::command does.
    if (name == "/SERIAL") {
        // The window hides the button while the TCP link is open.
        if (!st.io.controls.button(ButtonId::SerialTnc).visible())
            tagged("BOX: The serial link opens while the TCP link is closed (/tcp closes it)\n");
        else
            CmdConnectSerialClick(st);
    } else if (name == "/SETKISS") {
        // The last argument is false for a bare /setkiss.
        CmdsetkissClick(st, arg, !arg.empty());
    } else if (name == "/SERIAL-SETUP") {
        SerialSetup(st, arg, tagged);
    } else {
        return false;
    }
    return true;
}

}  // namespace harbor
