/*
 * Asks before a restart and continues from the answer's callback, which looks up the saved program
 * and hands its path on. The actual restart belongs to the function the caller supplies. The port
 * display is separate and reads its own file.
 */
#include "station/screens/restart.h"

#include <optional>
#include <utility>

#include "core/text.h"
#include "setup/settings_files.h"
#include "station/station.h"

namespace harbor {

namespace {
constexpr std::string_view kTitle = "Restart Terminal";

void Warn(Station& st, const std::string& text) {
    st.io.messages.show(text, kTitle, BoxIcon::Warning);
}

// The program to start, read when the operator has said Yes: the file may
// have changed while the question was open.
std::optional<std::string> RestartProgram(Station& st) {
    SettingsFiles files(st.io.files, st.ProgramFolder);
    const auto line = files.readLine("Terminalprogram.DAT");
    if (!line) {
        Warn(st, "terminalprogram.dat was not found.\r\n\r\nPlease select the Terminal program first.");
        return std::nullopt;
    }
    // Quotes go before trimming, so spaces just inside them are removed as well.
    std::string path = Trim(ReplaceAll(*line, "\"", ""));
    if (path.empty() || !st.io.files.isFile(path)) {
        Warn(st, "The Terminal program could not be found.\r\n\r\nSaved location:\r\n" + path);
        return std::nullopt;
    }
    return path;
}

}  // namespace

// The callback holds the station by reference, so the station must still exist when the answer
// comes. `restart` is moved into the callback because the parameter itself ends with this call.
void CmdRestartClick(Station& st, std::function<void(const std::string& program)> restart) {
    st.io.messages.ask("This will close and restart the Terminal.\r\n\r\nAny active packet connection will be "
                       "disconnected.\r\n\r\nContinue?",
                       kTitle, [&st, restart = std::move(restart)](BoxAnswer a) {
                           if (a != BoxAnswer::Yes) return;
                           // An empty `restart` is skipped, since calling an empty std::function
                           // throws.
                           if (auto path = RestartProgram(st); path && restart) restart(*path);
                       });
}

void ShowPortOnEnter(Station& st) {
    SettingsFiles files(st.io.files, st.ProgramFolder);
    const std::string line = files.readLine("PortNumber.txt").value_or("");
    // A missing file reads as a blank line, and both show "No Port Open".
    st.io.controls.field(FieldId::PortDisplay).setText(Trim(line).empty() ? "No Port Open" : "Port: " + line);
}

}  // namespace harbor
