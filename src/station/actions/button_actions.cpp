/*
 * Turns the text typed after a slash command into a call on the procedure behind the matching
 * button, key or tool. The handlers hold no state of their own: what they read and change sits in
 * the Station passed in, and answers go out through the reply, box for refusals and usage, info
 * for results. Where a caption is reported, it is read after the procedure has run, so the order
 * of those two lines matters. Several handlers test for empty or one-character arguments and so
 * count on RunOperatorAction having trimmed them.
 */
#include "station/actions/button_actions.h"

#include <sstream>
#include <string>
#include <vector>

#include "core/text.h"
#include "setup/serial_settings.h"
#include "setup/settings_files.h"
#include "station/actions/operator_actions.h"
#include "station/channel/file_transfer.h"
#include "station/channel/panes.h"
#include "station/console/console_output.h"
#include "station/console/entries.h"
#include "station/console/keyboard.h"
#include "station/console/local_viewer.h"
#include "station/screens/sound_modem.h"
#include "station/screens/terminal_window.h"
#include "station/station.h"
#include "station/channel/pane_port.h"
#include "station/tools/beacon.h"
#include "station/tools/heard_list.h"
#include "station/tools/unproto.h"
#include "ax25/address_line.h"
#include "station/transport/serial_link.h"
#include "station/transport/tcp_link.h"
#include "station/transport/tnc_setup.h"

namespace harbor {

namespace {

// The list entry the word names, in the list's spelling; empty for none,
// as a list with nothing selected.
std::string Choice(const std::vector<std::string>& list, std::string_view word) {
    // Both sides are upper-cased for the comparison but the list's own entry is returned, so
    // "kiss" matched against an entry "KISS" gives "KISS", and the settings receive the list's
    // spelling.
    for (const auto& entry : list)
        if (Upper(entry) == Upper(word)) return entry;
    // An unknown word is not refused here; the empty text goes on to SaveSerialChoice with the
    // other fields.
    return {};
}

// One call both opens and closes the link. The optional holds text only when the toggle was
// refused, so a successful toggle adds nothing to the reply here.
void ToggleSocket(Station& st, TncProtocol protocol, ActionReply& reply) {
    if (auto refused = ToggleTncLink(st, protocol)) reply.box(*refused);
}

}  // namespace

void CallAction(Station& st, std::string_view args, ActionReply&) { EditCallsignBox(st, args); }

// The protocol is fixed by the command, whereas TncAction presses the button and passes no
// protocol.
void KissTcpAction(Station& st, std::string_view, ActionReply& reply) { ToggleSocket(st, TncProtocol::Kiss, reply); }

void AgwAction(Station& st, std::string_view, ActionReply& reply) {
    // One TNC link at a time: the window hides this button while the serial link is open.
    if (st.ports[1].serial.SerialLinkOpen) reply.box("The AGW link opens while the serial link is closed (/serial closes it)");
    else ToggleSocket(st, TncProtocol::Agw, reply);
}

void TncAction(Station& st, std::string_view, ActionReply& reply) {
    // Only the other kind of link is tested. An open TCP link does not stop the press, so the same
    // command can also close it.
    if (st.ports[1].serial.SerialLinkOpen)
        reply.box("The sound modem's link opens while the serial link is closed (/serial closes it)");
    else CmdConnectTCPClick(st);
}

void SerialAction(Station& st, std::string_view, ActionReply& reply) {
    // One TNC link at a time: the window hides this button while the TCP link is open.
    if (st.ports[1].tcp.TcpLinkOpen) reply.box("The serial link opens while the TCP link is closed (/tcp closes it)");
    else CmdConnectSerialClick(st);
}

// The last argument tells the procedure whether a model was typed; with a bare /setkiss it is
// false and args is empty.
void SetKissAction(Station& st, std::string_view args, ActionReply&) { CmdsetkissClick(st, args, !args.empty()); }

void SerialSetupAction(Station& st, std::string_view args, ActionReply& reply) {
    // Words are split at white space. Missing ones stay empty and a fifth is ignored:
    // "/dev/ttyUSB0 9600 none kiss" fills port, rate, handshake and mode in that order.
    std::istringstream words{std::string(args)};
    std::string port, rate, handshake, mode;
    words >> port >> rate >> handshake >> mode;
    SettingsFiles files(st.io.files, st.ProgramFolder);
    // Saving comes before the display is touched, so a refused choice leaves the shown port as it
    // was.
    if (auto refused = SaveSerialChoice(files, {port, rate, Choice(HandshakeChoices(), handshake),
                                                Choice(SerialModeChoices(), mode)})) {
        reply.box(*refused);
        return;
    }
    // For the words above this is "/dev/ttyUSB0 @ 9600", used for both the display field and the
    // reply so that the two agree.
    const std::string shown = port + " @ " + rate;
    st.io.controls.field(FieldId::PortDisplay).setText(shown);
    reply.info("PORT", shown);
}

void BeaconAction(Station& st, std::string_view args, ActionReply& reply) {
    // The interval goes in before the press, so a beacon started by this command finds the new
    // value. Giving N does not replace the press: "/beacon 10" sets the interval and still toggles
    // the beacon.
    if (!args.empty()) EditBeaconInterval(st, args);
    CmdBeaconToggleClick(st);
    reply.info("BEACON", st.shown.beacon);
}

void DisconnectAction(Station& st, std::string_view, ActionReply&) { CmdDisconnectClick(st); }

void CommandModeAction(Station& st, std::string_view, ActionReply&) {
    // Command mode is entered by handing Ctrl+C to the converse key handler, so the command and
    // the key take the same path.
    int key = kKeyC;
    ConverseKeyDown(st, key, kShiftCtrl);
}

void PaneAction(Station& st, std::string_view args, ActionReply& reply) {
    // Exactly one digit is accepted, so '3' - '0' gives pane 3 while "12" and "6" get the usage
    // line.
    if (args.size() == 1 && args[0] >= '0' && args[0] <= '5') SelectPane(st, args[0] - '0');
    else reply.box("Use /pane N: 0 is the monitor, 1 to 5 the channels");
}

void SendFileAction(Station& st, std::string_view args, ActionReply& reply) {
    // The whole argument is the path, so a file name with spaces needs no quotes.
    if (args.empty()) reply.box("Use /send PATH");
    else SendFileOnShownChannel(st, std::string(args));
}

void ChooseFileAction(Station& st, std::string_view, ActionReply&) { CmdSendYappClick(st); }

void CancelAction(Station& st, std::string_view args, ActionReply& reply) {
    if (args.empty()) {
        // Without a number TransferToCancel picks the channel, and 0 from it means there is
        // nothing to cancel.
        if (const int n = TransferToCancel(st); n != 0) CmdCancelTransferClick(st, n);
        else reply.box("No transfer to cancel on the shown pane (/pane N shows another)");
    } else if (args.size() == 1 && args[0] >= '1' && args[0] <= '5') {
        // A typed number goes straight to the cancel procedure without that lookup. "0" is refused
        // because pane 0 is the monitor, not a channel.
        CmdCancelTransferClick(st, args[0] - '0');
    } else {
        reply.box("Use /cancel, or /cancel N for channel N (1 to 5)");
    }
}

void SoundModemAction(Station& st, std::string_view, ActionReply& reply) {
    CmdSoundModemClick(st);
    reply.info("MODEM", st.shown.soundModem);
}

void SoundModemResetAction(Station& st, std::string_view, ActionReply&) {
    // Asking for it by name is the confirmation.
    ResetSoundModem(st);
}

void MailboxAction(Station& st, std::string_view, ActionReply&) { CmdLocalMailboxClick(st); }

void ClearAction(Station& st, std::string_view, ActionReply&) { CmdClearConverseClick(st); }

void UnprotoAction(Station& st, std::string_view args, ActionReply& reply) {
    // The command does the sending; the parsing below only words the confirmation, so nothing is
    // reported when the command returns false.
    if (UnprotoCommand(st, args)) {
        // For "2:CQ TEXT" the prefix holds port 2 and the rest starts at CQ. Without a prefix the
        // port is empty and the text names port 1.
        const PortPrefix prefix = SplitPortPrefix(args);
        const AddressLine p = ParseAddressLine(prefix.rest, true);
        if (p.to)
            reply.info("UNPROTO", "sent to " + AddressPathText(*p.to) + OnPortText(st, prefix.port.value_or(1)));
    }
}

void HeardAction(Station& st, std::string_view, ActionReply& reply) {
    const auto lines = HeardLines(st.heard);
    // No return is needed after this line, as the loop below does nothing for an empty list.
    if (lines.empty()) reply.info("HEARD", "no station heard yet");
    for (const auto& line : lines) reply.info("HEARD", line);
}

}  // namespace harbor
