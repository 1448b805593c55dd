/*
 * Asks before a restart, then finds the program to start from the path saved in the program
 * folder. CmdRestartClick only returns that path, so starting it is left to the caller.
 */
#include "station/restart.h"

#include "core/text.h"
#include "setup/settings_files.h"
#include "station/station.h"

namespace harbor {

namespace {
constexpr std::string_view kTitle = "Restart Terminal";

void Warn(Station& st, const std::string& text) {
    st.io.messages.show(text, kTitle, BoxIcon::Warning, BoxButtons::Ok);
}
}  // namespace

std::optional<std::string> CmdRestartClick(Station& st) {
    if (st.io.messages.show("This will close and restart the Terminal.\r\n\r\nAny active packet connection will be "
                            "disconnected.\r\n\r\nContinue?",
                            kTitle, BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
        return std::nullopt;
    SettingsFiles files(st.io.files, st.ProgramFolder);
    // Read only after Yes, so a No touches no file.
    const auto line = files.readLine("Terminalprogram.DAT");
    if (!line) {
        Warn(st, "terminalprogram.dat was not found.\r\n\r\nPlease select the Terminal program first.");
        return std::nullopt;
    }
    // Quotes go before trimming, so spaces just inside them are removed too.
    std::string path = Trim(ReplaceAll(*line, "\"", ""));
    if (path.empty() || !st.io.files.isFile(path)) {
        Warn(st, "The Terminal program could not be found.\r\n\r\nSaved location:\r\n" + path);
        return std::nullopt;
    }
    return path;
}

void ShowPortOnEnter(Station& st) {
    SettingsFiles files(st.io.files, st.ProgramFolder);
    const std::string line = files.readLine("PortNumber.txt").value_or("");
    // A missing file and a blank line both give "No Port Open"; a line "7" gives "Port: 7".
    st.io.controls.field(FieldId::Text2).setText(Trim(line).empty() ? "No Port Open" : "Port: " + line);
}

}  // namespace harbor
