/*
 * Fills the main window and the station from the store and the settings files at start-up, and
 * takes the station down again at the end. TerminalLoad runs in a fixed order: settings, callsign,
 * ports, links, then the panes, and last the problems met on the way, since printing them needs a
 * converse box that is not cleared afterwards. ApplyTerminalColors puts changed display settings
 * on text already shown. Both work on st.display, which holds the size, family and colours in use.
 */
#include "station/screens/terminal_window.h"

#include <cstdio>
#include <utility>

#include "core/callsign.h"
#include "station/channel/file_transfer.h"
#include "station/channel/links.h"
#include "station/transport/tcp_link.h"
#include "station/channel/panes.h"
#include "station/console/console_output.h"
#include "station/channel/personal_mailbox.h"
#include "station/screens/sound_modem.h"
#include "setup/settings_files.h"
#include "setup/store_settings.h"
#include "setup/operator_settings.h"
#include "setup/tnc_settings.h"
#include "setup/port_settings.h"
#include "station/transport/port_control.h"
#include "station/tools/beacon.h"
#include "station/console/entries.h"
#include "station/station.h"

namespace harbor {

namespace {

// Sets both panes together, so the converse box and the monitor keep the same family.
void ApplyFontFamily(Station& st) {
    st.converse.setFontFamily(st.display.ConverseFontFamily);
    st.io.monitor.setFontFamily(st.display.ConverseFontFamily);
}

}  // namespace

void TerminalLoad(Station& st) {
    auto& box = st.converse;
    auto& controls = st.io.controls;
    box.setBaseFont(st.display.ConverseFontSize, true);
    st.display = LoadDisplaySettings(st.io.store);
    // Must follow the line above, which replaces the whole of st.display.
    st.display.Timestamps = LoadTimestamps(st.io.store);

    SettingsFiles files(st.io.files, st.ProgramFolder);
    if (auto v = files.readField("Terminal")) ShowReceiveFolder(st, *v);
    if (auto v = files.readLine("SENDterminal.DAT")) ShowYappSendFolder(st, *v);
    ClearStaleReceives(st);
    // The callsign file wins; without it, the call the operator last used.
    std::string call;
    // Remembers where the call came from, for the warning at the end of this function.
    std::string from;
    if (auto v = files.readLine("stationc.txt")) {
        call = *v;
        from = "stationc.txt";
    } else {
        call = LoadMyCallsign(st.io.store);
        from = "the saved settings";
    }
    // A blank call leaves the box and the mailbox settings untouched. The box is filled first
    // because LoadMailboxSettings takes the call from it.
    if (!Trim(call).empty()) {
        ShowCallsignBox(st, call);
        LoadMailboxSettings(st);
    }
    if (auto v = files.readLine("PortNumber.txt")) controls.field(FieldId::PortDisplay).setText(*v);

    st.ports[1].forget();
    const TcpAddress kiss = LoadKissAddress(st.io.store);
    st.ports[1].tcp.Host = kiss.host;
    st.ports[1].tcp.Port = kiss.port;
    const TcpAddress agw = LoadAgwAddress(st.io.store);
    st.ports[1].agw.Host = agw.host;
    st.ports[1].agw.Port = agw.port;
    st.tnc = LoadTncSettings(st.io.store);
    PortSettings ports = LoadPortSettings(st.io.store, files);
    MakePorts(st, ports);
    st.text = LoadTextSettings(st.io.store);
    ShowTcpAddress(st);
    st.SessionLogFolder = Trim(st.io.store.get(kStoreApp, "SessionLog", "Folder", ""));
    ResetAllLinks(st);
    // Applied after the reset, so the stored limits are set on links that start afresh.
    ApplyLinkSettings(st, LoadLinkSettings(st.io.store));
    SetStatus(st, "Ready");

    box.setText("");
    box.setBackColor(st.display.ConverseBackColor);
    box.setBaseFont(st.display.ConverseFontSize, true);
    box.moveCaretToEnd();
    // With nothing selected, colour, size and weight apply to the text inserted next, so they are
    // set after the caret has moved.
    box.setSelColor(st.display.ConverseTextColor);
    box.setSelFontSize(st.display.ConverseFontSize);
    box.setSelBold(true);
    st.io.monitor.clear();
    ApplyFontFamily(st);

    if (auto enabled = files.readTruthField("buttonstates.dat"))
        controls.button(ButtonId::StartSoundModem).setEnabled(*enabled);
    ShowSoundModemStatus(st);

    // Problems are printed from here on because the setText("") above would have wiped them.
    // std::exchange empties the lists kept in the station as they are printed, so they are not
    // shown a second time.
    InitPanes(st);
    for (const auto& problem : st.io.store.takeProblems()) PrintConverse(st, problem + "\r\n");
    for (const auto& problem : files.takeProblems()) PrintConverse(st, problem + "\r\n");
    for (const auto& problem : std::exchange(st.tnc.problems, {})) PrintConverse(st, problem + "\r\n");
    for (const auto& problem : ports.problems) PrintConverse(st, problem + "\r\n");
    for (const auto& problem : std::exchange(st.text.problems, {})) PrintConverse(st, problem + "\r\n");
    for (const auto& problem : std::exchange(st.linkSettings.problems, {})) PrintConverse(st, problem + "\r\n");
    LoadBeaconSetup(st);
    LoadAlertSetup(st);
    // The call is reported but stays in the callsign box, where the operator can correct it.
    if (!Trim(call).empty() && !IsValidCallsign(call))
        PrintConverse(st, "*** The callsign in " + from + " is not a valid call: " + Trim(call) + "\r\n");
}

// A callsign that is not valid is not saved, so the one stored earlier remains for a start without
// "stationc.txt".
void TerminalUnload(Station& st) {
    const std::string& typed = st.entries.callsign;
    if (IsValidCallsign(typed)) SaveMyCallsign(st.io.store, typed);
    st.ports.each([](TncPort& p) { p.forget(); });
    ResetAllLinks(st);
}

void ApplyTerminalColors(Station& st) {
    auto& d = st.display;
    auto& box = st.converse;
    // Written as a negated comparison so that NaN is caught as well as zero and negative sizes;
    // "<= 0" would let NaN through.
    if (!(d.ConverseFontSize > 0.0f)) d.ConverseFontSize = kDefaultFontSize;
    box.setBackColor(d.ConverseBackColor);
    // The shown text changes its size but keeps its colours, so sent and received lines can still
    // be told apart. After the caret has moved to the end, size and colour are set again for the
    // text that follows.
    box.selectAll();
    box.setSelFontSize(d.ConverseFontSize);
    box.moveCaretToEnd();
    box.setSelFontSize(d.ConverseFontSize);
    box.setSelColor(SessionActive(st) ? d.ConverseTransmitColor : d.ConverseTextColor);
    ApplyFontFamily(st);
    box.redraw();
}

void CmdClearConverseClick(Station& st) {
    st.converse.setText("");
    st.io.monitor.clear();
}

// Pads each part to two digits: 7, 5 and 9 give "07:05:09". The buffer has room for these eight
// characters and the closing zero, and snprintf cuts off anything longer.
std::string FormatClock(const LocalDateTime& t) {
    char out[16];
    std::snprintf(out, sizeof out, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return out;
}

}  // namespace harbor
