/*
 * Launches the external modem program named in a settings file and shows on the panel whether a
 * process of that name runs. A click reads the stored path, checks the file, searches the running
 * process names and starts the program only if none matches. Success leaves the start button
 * disabled and writes that state to a file, which the next start-up reads back. A reset enables
 * the button and overwrites the file, but stops no process. No process handle is kept, so each
 * status check goes by name afresh.
 */
#include "station/screens/sound_modem.h"

#include "core/text.h"
#include "setup/settings_files.h"
#include "station/console/console_output.h"
#include "station/station.h"

namespace harbor {

namespace {

constexpr std::string_view kModemFile = "soundmodempacket.DAT";
constexpr std::string_view kButtonFile = "buttonstates.dat";
constexpr std::string_view kTitle = "Sound Modem";

struct Modem {
    std::string path;
    std::string fileName;  // with its extension
    std::string folder;
    std::string display;   // without a final ".exe"
};

// Only '/' separates folders. "/opt/dw/direwolf.exe" gives fileName "direwolf.exe", folder
// "/opt/dw" and display "direwolf"; a bare "direwolf" gets the folder "."; "/direwolf" has its cut
// at 0 and keeps one character, so its folder is "/" and not empty.
Modem Split(const std::string& path) {
    Modem m;
    m.path = path;
    const auto cut = path.find_last_of('/');
    m.fileName = cut == std::string::npos ? path : path.substr(cut + 1);
    m.folder = cut == std::string::npos ? std::string(".") : path.substr(0, cut == 0 ? 1 : cut);
    m.display = m.fileName;
    if (Upper(m.display).ends_with(".EXE")) m.display.resize(m.display.size() - 4);
    return m;
}

// The stored path, or nothing when no modem is chosen.
std::optional<std::string> ChosenPath(const Station& st, bool& fileExists) {
    SettingsFiles files(st.io.files, st.ProgramFolder);
    // Set before the first return, so a caller that gets nothing back can still tell a missing
    // file from a file that names no modem.
    fileExists = files.exists(kModemFile);
    if (!fileExists) return std::nullopt;
    std::string path = Trim(files.readField(kModemFile).value_or(""));
    // An unreadable field has become "" by now, so it counts as no choice, as do blanks alone and
    // the word "blank" in any case.
    if (path.empty() || Upper(path) == "BLANK") return std::nullopt;
    return path;
}

void Show(Station& st, const std::string& text) { SetShown(st, ShownValue::SoundModem, text); }

void Warn(Station& st, const std::string& text, std::string_view title = kTitle) {
    st.io.messages.show(text, title, BoxIcon::Warning);
}

// The Dire Wolf program reads direwolf.conf from its working folder.
bool IsDireWolf(const std::string& fileName) {
    const std::string u = Upper(fileName);
    return u == "DIREWOLF" || u == "DIREWOLF.EXE";
}

}  // namespace

bool IsProcessRunning(const Station& st, const std::string& fileName) {
    std::string want = Upper(Trim(fileName));
    // A blank name is refused here; otherwise it would equal a listed process whose own name is
    // blank.
    if (want.empty()) return false;
    // Some lists give names without the extension: "direwolf.exe" is looked for as both
    // "DIREWOLF.EXE" and "DIREWOLF". The whole name has to match, not a part of it.
    const std::string bare = want.ends_with(".EXE") ? want.substr(0, want.size() - 4) : want;
    for (const auto& name : st.io.programs.runningNames()) {
        const std::string u = Upper(Trim(name));
        if (u == want || u == bare) return true;
    }
    return false;
}

void ShowSoundModemStatus(Station& st) {
    bool exists = false;
    const auto path = ChosenPath(st, exists);
    if (!path) {
        Show(st, "Not Selected");
        return;
    }
    const Modem m = Split(*path);
    Show(st, IsProcessRunning(st, m.fileName) ? Upper(m.display) : "Not Running");
}

void CmdSoundModemClick(Station& st) {
    bool exists = false;
    const auto path = ChosenPath(st, exists);
    if (!exists) {
        Show(st, "NOT SELECTED");
        Warn(st, "Sound modem has not been selected.\r\nPlease select the sound modem program first.");
        return;
    }
    if (!path) {
        Show(st, "NOT SELECTED");
        Warn(st, "No sound modem program has been selected.");
        return;
    }
    // The file is checked before the process list, so a modem whose file has gone is reported as
    // not found even while it runs.
    if (!st.io.files.isFile(*path)) {
        Show(st, "PROGRAM NOT FOUND");
        Warn(st, "The selected sound modem could not be found:\r\n\r\n" + *path +
                     "\r\n\r\nPlease select the modem program again.");
        return;
    }
    const Modem m = Split(*path);
    if (IsProcessRunning(st, m.fileName)) {
        Show(st, Upper(m.display));
        st.io.messages.show(m.display + " is already running.", kTitle, BoxIcon::Information);
    } else {
        Show(st, "STARTING " + Upper(m.display) + "...");
        const std::string log = st.ProgramFolder + "/soundmodem.log";
        // A value here is the failure's text; an empty optional means the start went through.
        if (auto failed = st.io.programs.start(m.path, m.folder, log)) {
            if (IsDireWolf(m.fileName)) {
                Show(st, "DIREWOLF FAILED");
                Warn(st, "Failed to launch Dire Wolf.\r\n\r\nCheck the path or configuration.\r\n\r\n" + *failed,
                     "Dire Wolf");
            } else {
                // Could not be started: the button stays armed.
                Show(st, "MODEM ERROR");
                st.io.messages.show("Error: " + *failed, kTitle, BoxIcon::Critical);
                return;
            }
        } else {
            // The new process may not be in the list yet; the text then stays at "STARTING" until
            // something shows the status again.
            Show(st, IsProcessRunning(st, m.fileName) ? Upper(m.display) : "STARTING " + Upper(m.display) + "...");
        }
    }
    // Reached for a modem that already ran as well as for one just started, so the button is
    // disabled either way.
    st.io.controls.button(ButtonId::StartSoundModem).setEnabled(false);
    SettingsFiles files(st.io.files, st.ProgramFolder);
    // TerminalLoad reads this back as a truth value. If the write fails the button is still
    // disabled for this session, but the next start will not know of it.
    if (!files.writeLine(kButtonFile, "False")) {
        Show(st, "MODEM ERROR");
        st.io.messages.show("Error: cannot write " + files.path(kButtonFile) + ": " + st.io.files.lastError(), kTitle,
                            BoxIcon::Critical);
    }
}

void CmdResetSoundModemClick(Station& st) {
    // The answer arrives through the callback, which holds the station by reference, so the
    // station must outlive the open question.
    st.io.messages.ask("Do you want to reset Soundmodem?", "Reset Confirmation", [&st](BoxAnswer a) {
        if (a == BoxAnswer::Yes) ResetSoundModem(st);
    });
}

void ResetSoundModem(Station& st) {
    // Enabled before the file is written, so a failed write still leaves the button usable in this
    // session.
    st.io.controls.button(ButtonId::StartSoundModem).setEnabled(true);
    SettingsFiles files(st.io.files, st.ProgramFolder);
    if (!files.writeLine(kButtonFile, "#TRUE#"))
        st.io.messages.show("Error: cannot write " + files.path(kButtonFile) + ": " + st.io.files.lastError(), kTitle,
                            BoxIcon::Critical);
}

}  // namespace harbor
