// The file set-up screen's work: the callsign list, the folders of received
// and sent files, the sound-modem and terminal program paths, the converse
// colours and text size, the mailbox switch, and the links' MaxFrame and
// PacLen. One object is one showing; every showing loads afresh. The window reports the operator's picks (the
// folder its folder list shows, the file its file list has selected, the
// colour the dialog returned) and shows what this object holds.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "platform/colour.h"
#include "setup/store_settings.h"

namespace harbor {

struct Station;

// The text sizes offered, in order.
const std::vector<std::string>& FontSizeChoices();

class FileSetup {
public:
    enum class Group { Receive, Send, SoundModem, TerminalProgram };
    enum class Colour { Back, Text, Receive, Transmit };

    explicit FileSetup(Station& st);

    const std::vector<std::string>& callsigns() const { return callsigns_; }
    // What the group's "ENTER" stored during this showing; empty before.
    const std::string& shown(Group group) const { return shown_[static_cast<std::size_t>(group)]; }
    OleColor colour(Colour which) const { return colours_[static_cast<std::size_t>(which)]; }
    // Index into FontSizeChoices(); nothing when the stored size is not offered.
    std::optional<std::size_t> sizeChoice() const { return sizeChoice_; }
    bool mailboxTicked() const { return mailboxTicked_; }
    // The panes' font family as stored (empty: the window's own); "Return to
    // Terminal" keeps and applies what setFontFamily() last gave.
    const std::string& fontFamily() const { return fontFamily_; }
    void setFontFamily(std::string_view family) { fontFamily_ = Trim(family); }
    // MaxFrame and PacLen as stored; "Return to Terminal" keeps and applies
    // what setLink() last gave.
    const LinkSettings& link() const { return link_; }
    void setLink(const LinkSettings& link) { link_ = link; }

    // "ENTER" of a group. `folder` is the folder list's folder (empty when it
    // reports none), `file` the file list's selected name (empty for none).
    void enter(Group group, std::string_view folder, std::string_view file);
    // "Creat Directory" of the receive or send group. True when the name
    // box is to be emptied.
    bool createFolder(Group group, std::string_view base, std::string_view name);
    // "Add New Call Sign". True when the new-callsign box is to be emptied.
    bool addCallsign(std::string_view typed);
    void deleteCallsign(std::optional<std::size_t> index);
    // A click on an entry of the callsign list: it becomes the own callsign.
    void selectCallsign(std::size_t index);
    // The colour dialog's answer; nothing when it was cancelled.
    void colourChosen(Colour which, std::optional<OleColor> chosen);
    // "Return to Terminal": stores everything and updates the main window.
    // The caller shows the main window and closes the screen.
    void returnToTerminal(std::optional<std::size_t> sizeChoice, bool mailboxTicked);

private:
    std::string programFolderWithSlash() const;

    Station& st_;
    std::vector<std::string> callsigns_;
    std::array<std::string, 4> shown_;
    std::array<OleColor, 4> colours_{};
    std::optional<std::size_t> sizeChoice_;
    bool mailboxTicked_ = false;
    std::string fontFamily_;
    LinkSettings link_;
    LinkSettings linkShown_;
};

}  // namespace harbor
