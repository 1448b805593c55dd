/*
 * Backs the set-up screen: the constructor loads the stored values into the object, the methods
 * act on the operator's picks, and returnToTerminal writes what is left and brings the main window
 * up to date. Folders, program paths, callsigns and colours go to their files or the store as soon
 * as they are picked; text size, font family, mailbox switch and link limits wait for
 * returnToTerminal. A picked callsign takes both routes: selectCallsign writes "stationc.txt", and
 * returnToTerminal reads that file back into the callsign box. Failures are told in message boxes,
 * and the callsign list and the stored paths change in memory only after their file was written.
 */
#include "station/screens/file_setup.h"

#include <string>

#include "core/callsign.h"
#include "core/text.h"
#include "platform/file_system.h"
#include "platform/message_boxes.h"
#include "platform/settings_store.h"
#include "setup/settings_files.h"
#include "setup/store_settings.h"
#include "station/channel/links.h"
#include "station/channel/personal_mailbox.h"
#include "station/screens/sound_modem.h"
#include "station/console/entries.h"
#include "station/station.h"
#include "station/screens/terminal_window.h"

namespace harbor {

namespace {

// What a failed file write reports where an error number is shown: the
// classic "Path/File access error".
constexpr std::string_view kFileAccessError = "75";
constexpr std::string_view kStoreRefused = "the settings store cannot be written";

// Puts exactly one slash between the parts when the folder does not end in several: "/a" and "b"
// give "/a/b", and so do "/a/" and "b". An empty name leaves the folder with its closing slash,
// which programFolderWithSlash() relies on.
std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

// Splits at CR, LF or CR LF, trims each piece and drops the blank ones, so "A\r\n\r\n B" gives "A"
// and "B". Positions in the result are therefore not line numbers of the file.
std::vector<std::string> ListedLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The bound takes in size() itself: after a closing line break start equals size(), the last
    // piece is empty and is dropped, and the break below ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string line = Trim(text.substr(start, end - start));
        if (!line.empty()) lines.push_back(std::move(line));
        if (end == text.size()) break;
        // CR LF counts as one break and steps over two characters. compare() shortens its range at
        // the end of the text, so a lone CR in last place is handled too.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

// What colourChosen needs for one colour: the key it is stored under, and the start and title of
// the warning when the store refuses it.
struct ColourKey {
    std::string_view key;
    std::string_view errorPrefix;
    std::string_view title;
};

// Indexed by the Colour enum, as colours_ is, so the order must stay back, text, receive,
// transmit.
constexpr ColourKey kColourKeys[] = {
    {"BackColor", "Color selection error: ", "Terminal Colors"},
    {"TextColor", "Color selection error: 0 - ", "Terminal Colors"},
    {"ReceiveColor", "Receive color error 0: ", "Receive Color"},
    {"TransmitColor", "Transmit color error 0: ", "Transmit Color"},
};

// What differs between the two program groups in enter(): the settings file written, the word used
// in messages, and the box title.
struct ProgramTexts {
    std::string_view file, what, title;
};

}  // namespace

// The operator's choice travels as an index into this list, and the entries are turned into
// numbers with std::stof, so each must stay numeric. The list is built once, and the returned
// reference stays good until the program ends.
const std::vector<std::string>& FontSizeChoices() {
    // 7 points: 80 columns of a fixed-width family fit the pane at 1024x768.
    static const std::vector<std::string> choices = {"7", "8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24"};
    return choices;
}

// A missing "CallSign.txt" leaves the list empty without a message. Besides filling this object,
// the constructor also sets the station's text size from the store; the panes are not touched
// until returnToTerminal.
FileSetup::FileSetup(Station& st) : st_(st) {
    SettingsFiles files(st.io.files, st.ProgramFolder);
    if (auto text = files.readAll("CallSign.txt")) callsigns_ = ListedLines(*text);

    const DisplaySettings d = LoadDisplaySettings(st.io.store);
    // Same order as the Colour enum, because colour() and colourChosen() index this array with it.
    colours_ = {d.ConverseBackColor, d.ConverseTextColor, d.ConverseReceiveColor, d.ConverseTransmitColor};
    st.display.ConverseFontSize = d.ConverseFontSize;
    fontFamily_ = d.ConverseFontFamily;
    // The sizes offered are whole numbers, which a float holds exactly, so == is enough here. A
    // stored 12 finds index 6; a stored 13 finds none and sizeChoice_ stays empty.
    const auto& sizes = FontSizeChoices();
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (std::stof(sizes[i]) == d.ConverseFontSize) {
            sizeChoice_ = i;
            break;
        }
    mailboxTicked_ = LoadMailboxEnabled(st.io.store);
    // Both copies start equal. setLink() changes link_ alone, so a later difference between the
    // two marks a value the operator edited.
    link_ = linkShown_ = LoadLinkSettings(st.io.store);
}

std::string FileSetup::programFolderWithSlash() const { return JoinPath(st_.ProgramFolder, ""); }

// The two folder groups store a folder, with the file name added if one is selected; the two
// program groups insist on a file that exists. Each failure returns early, so shown() keeps the
// value of the last successful ENTER.
void FileSetup::enter(Group group, std::string_view folder, std::string_view file) {
    SettingsFiles files(st_.io.files, st_.ProgramFolder);
    auto& boxes = st_.io.messages;
    std::string value;
    if (group == Group::Receive || group == Group::Send) {
        // With no folder reported the program folder stands in, closing slash included. A folder
        // "/rx" with no file is stored as "/rx"; with file "log" it becomes "/rx/log".
        const std::string base = folder.empty() ? programFolderWithSlash() : std::string(folder);
        value = file.empty() ? base : JoinPath(base, file);
        const bool receive = group == Group::Receive;
        // TerminalLoad reads these same two names at the next start, so a renamed file here must
        // be renamed there as well.
        if (!files.writeLine(receive ? "Terminal" : "SENDterminal.DAT", value)) {
            boxes.show("An error has occurred: " + files.fileSystem().lastError(), kAppTitle, BoxIcon::Critical);
            return;
        }
        if (receive) ShowReceiveFolder(st_, value);
        else ShowYappSendFolder(st_, value);
    } else {
        const ProgramTexts t = group == Group::SoundModem
                                   ? ProgramTexts{"soundmodempacket.DAT", "Soundmodem", "Soundmodem"}
                                   : ProgramTexts{"Terminalprogram.DAT", "Terminal", "Terminal"};
        // Here a folder of blanks also counts as none, unlike in the folder groups above. No slash
        // is needed yet, since JoinPath adds it.
        const std::string base = Trim(folder).empty() ? st_.ProgramFolder : std::string(folder);
        if (Trim(file).empty()) {
            boxes.show("Please select the " + std::string(t.what) + " program first.", t.title, BoxIcon::Warning);
            return;
        }
        value = JoinPath(base, file);
        // Checked before the write, so a wrong pick leaves the path already in the settings file
        // as it was.
        if (!st_.io.files.isFile(value)) {
            boxes.show("The selected " + std::string(t.what) + " program could not be found.\r\n\r\n" + value,
                       t.title, BoxIcon::Warning);
            return;
        }
        if (!files.writeLine(t.file, value)) {
            boxes.show("Error " + std::string(kFileAccessError) + ": " + files.fileSystem().lastError(),
                       std::string(t.title) + " Setup", BoxIcon::Critical);
            return;
        }
    }
    shown_[static_cast<std::size_t>(group)] = value;
}

// Returns true when the directory exists afterwards, whether it was made now or was there before;
// false leaves the typed name in its box for another try. The group decides nothing but the
// wording of the error.
bool FileSetup::createFolder(Group group, std::string_view base, std::string_view name) {
    auto& boxes = st_.io.messages;
    const std::string folder = base.empty() ? programFolderWithSlash() : std::string(base);
    const std::string trimmed = Trim(name);
    if (trimmed.empty()) {
        boxes.show("Please enter a folder name.", kAppTitle, BoxIcon::Warning);
        return false;
    }
    const std::string path = JoinPath(folder, trimmed);
    // Tested first so that an existing directory is reported as such and not as newly created.
    if (st_.io.files.isDirectory(path)) {
        boxes.show("Directory already exists: " + path, kAppTitle, BoxIcon::Information);
    } else if (st_.io.files.createDirectories(path)) {
        boxes.show("Directory created: " + path, kAppTitle, BoxIcon::Information);
    } else {
        const std::string prefix = group == Group::Receive ? "Error creating directory: " : "Cannot create directory: ";
        boxes.show(prefix + st_.io.files.lastError(), kAppTitle, BoxIcon::Critical);
        return false;
    }
    return true;
}

// Puts the typed call in capitals, checks it, appends it to "CallSign.txt" and then to the list.
// False leaves the text in the box, whether the input was empty or not a callsign, or the file
// could not be written.
bool FileSetup::addCallsign(std::string_view typed) {
    auto& boxes = st_.io.messages;
    const std::string text = Upper(typed);
    if (text.empty()) {
        boxes.show("Please type something first.", kAppTitle, BoxIcon::Information);
        return false;
    }
    // Kept in the box to be corrected: a call the link would refuse later.
    if (!IsValidCallsign(Trim(text))) {
        boxes.show("Not a valid callsign: " + Trim(text) + "\r\n\r\nA callsign is 1 to 6 letters and digits, " +
                       "optionally followed by -0 to -15.",
                   kAppTitle, BoxIcon::Warning);
        return false;
    }
    SettingsFiles files(st_.io.files, st_.ProgramFolder);
    // A hand-edited list may lack its last line break; the new call gets a line of its own.
    std::string line;
    // A missing or empty file gets no extra break, so it does not begin with a blank line. The
    // empty() test has to come before back(), which must not be called on an empty string.
    if (auto old = files.readAll("CallSign.txt"); old && !old->empty() && old->back() != '\n' && old->back() != '\r')
        line = "\r\n";
    line += text;
    if (!files.appendLine("CallSign.txt", line)) {
        boxes.show("[ADD ERR " + std::string(kFileAccessError) + "] " + files.fileSystem().lastError(), kAppTitle,
                   BoxIcon::Critical);
        return false;
    }
    // Comes after the append succeeded, so the list does not show a call that the file lacks.
    callsigns_.push_back(text);
    return true;
}

// Deletes by position, so of two equal entries only the selected one goes. The file is written
// anew from the list, which means blank lines dropped at loading do not come back.
void FileSetup::deleteCallsign(std::optional<std::size_t> index) {
    auto& boxes = st_.io.messages;
    if (!index || *index >= callsigns_.size()) {
        boxes.show("Please select an item to delete.", kAppTitle, BoxIcon::Information);
        return;
    }
    std::string contents;
    for (std::size_t i = 0; i < callsigns_.size(); ++i)
        if (i != *index) contents += callsigns_[i] + "\r\n";
    SettingsFiles files(st_.io.files, st_.ProgramFolder);
    // The list changes only when the file did, so the two never disagree.
    if (!files.writeAll("CallSign.txt", contents)) {
        boxes.show("[DELETE ERR " + std::string(kFileAccessError) + "] " + files.fileSystem().lastError(), kAppTitle,
                   BoxIcon::Critical);
        return;
    }
    callsigns_.erase(callsigns_.begin() + static_cast<std::ptrdiff_t>(*index));
}

// An index outside the list is ignored without a message. Only the file changes here; the callsign
// box of the main window follows when returnToTerminal reads it.
void FileSetup::selectCallsign(std::size_t index) {
    if (index >= callsigns_.size()) return;
    SettingsFiles files(st_.io.files, st_.ProgramFolder);
    if (!files.writeLine("stationc.txt", callsigns_[index]))
        st_.io.messages.show(
            "[List2_Click ERR " + std::string(kFileAccessError) + "] " + files.fileSystem().lastError(), kAppTitle,
            BoxIcon::Critical);
}

// An empty choice is a cancelled dialog and changes nothing. Back and text colours show in the
// converse box at once, while receive and transmit colours are just remembered and stored.
void FileSetup::colourChosen(Colour which, std::optional<OleColor> chosen) {
    if (!chosen) return;
    const auto i = static_cast<std::size_t>(which);
    // Remembered before the save, so after a refused save returnToTerminal tries this colour
    // again.
    colours_[i] = *chosen;
    auto& box = st_.converse;
    if (which == Colour::Back) {
        box.setBackColor(*chosen);
    } else if (which == Colour::Text) {
        // Everything shown takes the new colour; what comes later keeps the
        // colours the window started with.
        box.selectAll();
        box.setSelColor(*chosen);
        // Dropping the selection first makes the next colour call act on the insertion point; with
        // the text still selected it would recolour everything once more.
        box.moveCaretToEnd();
        box.setSelColor(SessionActive(st_) ? st_.display.ConverseTransmitColor : st_.display.ConverseTextColor);
    }
    if (!SaveStoredColour(st_.io.store, kColourKeys[i].key, *chosen))
        st_.io.messages.show(std::string(kColourKeys[i].errorPrefix) + "the colour could not be saved: " +
                                 std::string(kStoreRefused),
                             kColourKeys[i].title, BoxIcon::Warning);
}

// Order matters: the station's size and family are set before ApplyTerminalColors uses them, and
// the callsign box is filled before LoadMailboxSettings reads it. The chosen colours go into the
// stored settings, not into st_.display.
void FileSetup::returnToTerminal(std::optional<std::size_t> sizeChoice, bool mailboxTicked) {
    auto& controls = st_.io.controls;
    const auto& sizes = FontSizeChoices();
    // No choice, or an index past the list, falls back to the default size. That includes a stored
    // size that is not offered, such as 13, if the operator picks nothing.
    st_.display.ConverseFontSize =
        sizeChoice && *sizeChoice < sizes.size() ? std::stof(sizes[*sizeChoice]) : kDefaultFontSize;
    st_.display.ConverseFontFamily = fontFamily_;
    DisplaySettings d;
    d.ConverseFontSize = st_.display.ConverseFontSize;
    d.ConverseFontFamily = fontFamily_;
    d.ConverseBackColor = colours_[0];
    d.ConverseTextColor = colours_[1];
    d.ConverseReceiveColor = colours_[2];
    d.ConverseTransmitColor = colours_[3];
    // Gathers the outcome of each save. The later calls stand to the left of && so that they still
    // run after an earlier one has failed.
    bool saved = SaveDisplaySettings(st_.io.store, d);

    SettingsFiles files(st_.io.files, st_.ProgramFolder);
    // Read from the file because selectCallsign put the pick there and nowhere else. A missing
    // file is reported, and the remaining steps still run.
    if (auto call = files.readLine("stationc.txt"))
        ShowCallsignBox(st_, *call);
    else
        st_.io.messages.show("stationc.txt not found at: " + files.path("stationc.txt"), kAppTitle,
                             BoxIcon::Information);
    if (auto port = files.readLine("PortNumber.txt")) controls.field(FieldId::PortDisplay).setText(*port);
    ApplyTerminalColors(st_);
    ShowSoundModemStatus(st_);

    // Saved before the confirmation, so the confirmation is true; the
    // switch and the mailbox call (from the callsign just taken) apply now.
    saved = st_.io.store.save(kStoreApp, "PersonalMailbox", "Enabled", mailboxTicked ? "Yes" : "No") && saved;
    LoadMailboxSettings(st_);
    // The links take MaxFrame and PacLen at once, not at the next start. Left
    // as shown, they keep what TNC Settings may have set meanwhile.
    LinkSettings link = st_.linkSettings;
    // Three values meet here. If the screen opened with MaxFrame 4, the operator left it and TNC
    // Settings has since made it 7, then 7 stays; had the operator typed 3, then 3 would win.
    if (link_.maxFrame != linkShown_.maxFrame) link.maxFrame = link_.maxFrame;
    if (link_.pacLen != linkShown_.pacLen) link.pacLen = link_.pacLen;
    // The links are left alone unless one of the two values really differs from the one in use.
    if (link.maxFrame != st_.linkSettings.maxFrame || link.pacLen != st_.linkSettings.pacLen)
        saved = SetLinkSettings(st_, link) && saved;
    // One refused save is enough for the warning, even if the other values were stored.
    if (saved)
        st_.io.messages.show("Your settings have been saved.\r\n\r\nPlease close and restart the program for the "
                             "new settings to take effect.",
                             "Terminal Settings", BoxIcon::Information);
    else
        st_.io.messages.show("The colours, the text size and the mailbox switch could not be saved: " +
                                 std::string(kStoreRefused) + ". The text size applies until the program ends.",
                             "Terminal Settings", BoxIcon::Warning);
}

}  // namespace harbor
