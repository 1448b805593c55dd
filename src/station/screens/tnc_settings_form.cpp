/*
 * Turns the station's TNC, link, beacon, text and port settings into a form of plain fields, and a
 * filled-in form back into settings. Reading copies the current values. Applying first merges the
 * form with what has changed since it was shown, then checks the fields and gathers the problems
 * found, and only if there are none changes the station and the store. Port 1 is special
 * throughout: its address, protocol and radio port come from the form's own fields, not from its
 * row in the port list.
 */
#include "station/screens/tnc_settings_form.h"

#include <algorithm>

#include "core/text.h"
#include "platform/settings_store.h"
#include "setup/operator_settings.h"
#include "setup/serial_settings.h"
#include "setup/settings_files.h"
#include "setup/store_settings.h"
#include "setup/tnc_settings.h"
#include "station/channel/links.h"
#include "station/channel/panes.h"
#include "station/console/console_output.h"
#include "station/station.h"
#include "station/transport/port_control.h"
#include "station/transport/tcp_link.h"

namespace harbor {

namespace {

// The station keeps CR between lines and the form shows LF. One closing break is taken off, so
// "A\rB\r" is shown as "A\nB"; applying the form sends the text back through StoredBeaconText.
std::string BeaconTextForForm(const std::string& text) {
    std::string out = ReplaceAll(text, "\r", "\n");
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Returns the parsed address, or nothing after adding one problem, so an empty result always means
// the list has grown. The host is also tested by itself, so an empty one or one with a blank
// inside is refused whatever the parser makes of the joined text.
std::optional<TcpAddress> CheckAddress(const std::string& host, const std::string& port, std::string_view what,
                                       std::vector<std::string>& problems) {
    const std::string h = Trim(host);
    auto address = ParseTcpAddress(h + ":" + Trim(port));
    if (h.empty() || h.find_first_of(" \t") != std::string::npos || !address) {
        problems.push_back("The " + std::string(what) + " address " + QuotedValue(h + ":" + Trim(port)) +
                           " is not a host and a port 1..65535");
        return std::nullopt;
    }
    return address;
}

// Kinds other than AGW get the KISS port, serial kinds included, although those do not use it.
std::uint16_t StandardPort(PortType kind) { return kind == PortType::Agw ? kDefaultAgwPort : kDefaultKissPort; }

// Digits alone pass, so signs, blanks and fractions are refused. Eight digits at most keep the
// value below 100,000,000; "9600" passes, "0" and "000" do not.
bool UsableRate(const std::string& rate) {
    if (rate.empty() || rate.size() > 8 || rate.find_first_not_of("0123456789") != std::string::npos) return false;
    const auto value = ParseStoredInteger(rate);
    return value && *value > 0;
}

std::string Numbered(int n) { return "port " + std::to_string(n); }

// Port 1 is the sound-modem fields; its row gives its name and whether it
// is a serial TNC.
PortSetup PortOneSetup(const Station& st, const TncSettingsForm& f, const TcpAddress& kiss, const TcpAddress& agw,
                       const std::string& name) {
    // Starting from the present set-up keeps the fields the form does not carry for port 1, such
    // as the device and rate of a serial TNC.
    PortSetup p = st.ports[1].setup;
    // A serial port 1 stays serial. Otherwise the form's AGW switch decides, and the kind in the
    // row for port 1 is not looked at.
    if (!IsSerial(p.kind)) p.kind = f.agw ? PortType::Agw : PortType::KissTcp;
    const TcpAddress& address = f.agw ? agw : kiss;
    p.host = address.host;
    p.port = address.port;
    p.radioPort = f.radioPort;
    p.name = name;
    return p;
}

// The rows as set-ups, or nothing with the problems added.
std::optional<std::vector<NumberedPort>> CheckPorts(const std::vector<PortRow>& rows,
                                                    std::vector<std::string>& problems) {
    // The caller's list may already hold address problems, so success is judged by whether this
    // function added more.
    const std::size_t before = problems.size();
    std::vector<NumberedPort> ports;
    std::vector<int> seen;
    for (const PortRow& row : rows) {
        const int n = row.number;
        // A row with a number out of range or used twice is skipped after its one message, while
        // other faults let the checks run on. The operator thus gets the problems of the remaining
        // rows in the same answer.
        if (n < 1 || n > kMaxStoredPorts) {
            problems.push_back("Ports are numbered 1.." + std::to_string(kMaxStoredPorts));
            continue;
        }
        if (std::find(seen.begin(), seen.end(), n) != seen.end()) {
            problems.push_back("Port " + std::to_string(n) + " is in the list twice");
            continue;
        }
        seen.push_back(n);
        NumberedPort out{n, {}};
        PortSetup& p = out.setup;
        p.kind = row.kind;
        p.name = Trim(row.name);
        if (!UsablePortName(p.name))
            problems.push_back("The name of " + Numbered(n) + " must be at most " + std::to_string(kMaxPortName) +
                               " characters, none of them a control character");
        // For port 1 just the number, kind and name are taken; ApplyPorts fills in the rest
        // through PortOneSetup.
        if (n == 1) {
            ports.push_back(out);
            continue;
        }
        if (IsSerial(p.kind)) {
            p.device = Trim(row.device);
            p.rate = Trim(row.rate);
            if (p.device.empty() || !ParsePortLine(p.device))
                problems.push_back("The device of " + Numbered(n) + " " + QuotedValue(p.device) +
                                   " is not a COM port or a device path");
            if (!UsableRate(p.rate))
                problems.push_back("The rate of " + Numbered(n) + " " + QuotedValue(p.rate) +
                                   " is not a number of bits per second");
        } else {
            const std::string h = Trim(row.host);
            const auto address = ParseTcpAddress(h + ":" + Trim(row.port));
            if (h.empty() || h.find_first_of(" \t") != std::string::npos || !address) {
                problems.push_back("The address of " + Numbered(n) + " " + QuotedValue(h + ":" + Trim(row.port)) +
                                   " is not a host and a port 1..65535");
            } else {
                p.host = address->host;
                p.port = address->port;
            }
        }
        // SerialText rows are not held to the radio port range, though their number is still
        // copied below.
        if (p.kind != PortType::SerialText && (row.radioPort < 0 || row.radioPort > kMaxRadioPort))
            problems.push_back("The radio port of " + Numbered(n) + " must be 0.." + std::to_string(kMaxRadioPort));
        p.radioPort = row.radioPort;
        ports.push_back(out);
    }
    if (problems.size() != before) return std::nullopt;
    return ports;
}

// The inverse of CheckPorts for one port. For port 1 it stops early and leaves device, host, port
// and radio port at the row's defaults, as those belong to the form's own fields.
PortRow RowOf(const Station& st, const TncPort& p) {
    PortRow row;
    row.number = p.number();
    row.kind = p.setup.kind;
    row.name = p.setup.name;
    row.forThisRun = p.forThisRun;
    if (row.number == 1) {
        // The rest of port 1 is the sound-modem fields.
        if (!IsSerial(row.kind)) row.kind = st.tnc.protocol == TncProtocol::Agw ? PortType::Agw : PortType::KissTcp;
        return row;
    }
    // The other kind's fields too, for a change of kind in the dialog.
    row.device = p.setup.device;
    row.rate = p.setup.rate;
    row.host = p.setup.host;
    row.port = std::to_string(p.setup.port);
    row.radioPort = p.setup.radioPort;
    return row;
}

}  // namespace

// Takes the lowest free number from 2 up, so gaps are filled first: with ports 1, 2 and 4 listed
// the new row is 3. Port 1 is never offered, and nothing is returned once the numbers up to
// kMaxStoredPorts are taken.
std::optional<PortRow> NewPortRow(const std::vector<PortRow>& rows) {
    for (int n = 2; n <= kMaxStoredPorts; ++n) {
        if (std::any_of(rows.begin(), rows.end(), [n](const PortRow& r) { return r.number == n; })) continue;
        PortRow row;
        row.number = n;
        // A default set-up supplies the starting kind, host and rate, so a new row follows any
        // change to those defaults.
        const PortSetup fresh;
        row.kind = fresh.kind;
        row.host = fresh.host;
        row.port = std::to_string(StandardPort(fresh.kind));
        row.rate = fresh.rate;
        return row;
    }
    return std::nullopt;
}

// Going between KISS and AGW over TCP swaps the port number only if it was still the old kind's
// standard one; a number typed by hand stays. Blank fields the new kind needs get defaults, and
// the fields of the kind left behind are kept for a change back.
void ChangePortKind(PortRow& row, PortType kind) {
    if (!IsSerial(kind) && !IsSerial(row.kind) && kind != row.kind &&
        Trim(row.port) == std::to_string(StandardPort(row.kind)))
        row.port = std::to_string(StandardPort(kind));
    if (!IsSerial(kind) && Trim(row.host).empty()) row.host = PortSetup{}.host;
    if (!IsSerial(kind) && Trim(row.port).empty()) row.port = std::to_string(StandardPort(kind));
    if (IsSerial(kind) && Trim(row.rate).empty()) row.rate = PortSetup{}.rate;
    // Has to be last, because the first test compares the new kind with the old one still in the
    // row.
    row.kind = kind;
}

// An empty string means there is no such port; OpenOrClosePort depends on that and on the exact
// word "closed". Reconnecting is tested first and so wins over opening, and both win over open.
std::string PortState(const Station& st, int n) {
    const TncPort* p = st.ports.find(n);
    if (!p) return {};
    if (p->tcp.attempts.reconnecting()) return "reconnecting";
    if (p->tcp.attempts.opening()) return "opening";
    return p->open() || p->tcp.TcpLinkOpen || p->serial.SerialLinkOpen ? "open" : "closed";
}

// Only a closed port is opened. In the states "opening" and "reconnecting" the call goes to
// ClosePort, just as for an open port. The text returned is the one OpenPort or ClosePort gives.
std::optional<std::string> OpenOrClosePort(Station& st, int n) {
    const std::string state = PortState(st, n);
    if (state.empty()) return "There is no port " + std::to_string(n);
    return state == "closed" ? OpenPort(st, n) : ClosePort(st, n);
}

// Takes a snapshot without changing the station. ApplyTncSettingsForm calls it again later to see
// what has moved since the form was shown.
TncSettingsForm ReadTncSettingsForm(const Station& st) {
    TncSettingsForm f;
    f.agw = st.tnc.protocol == TncProtocol::Agw;
    f.kissHost = st.ports[1].tcp.Host;
    f.kissPort = std::to_string(st.ports[1].tcp.Port);
    f.agwHost = st.ports[1].agw.Host;
    f.agwPort = std::to_string(st.ports[1].agw.Port);
    f.radioPort = st.tnc.radioPort;
    f.maxFrame = st.linkSettings.maxFrame;
    // Zero in the form stands for a PacLen that is not set; applying turns it back into an empty
    // value.
    f.pacLen = st.linkSettings.pacLen.value_or(0);
    f.yappBlockSize = st.linkSettings.yappBlockSize;
    f.answerOnFreeChannels = st.linkSettings.answerOnFreeChannels;
    f.version22 = st.linkSettings.version22;
    f.beaconText = BeaconTextForForm(st.beacon.Text);
    f.beaconDestination = st.beacon.Destination;
    // Joins the path with commas and no blanks: calls A and B give "A,B", and an empty path gives
    // an empty text.
    for (const auto& call : st.beacon.Path) f.beaconPath.append(f.beaconPath.empty() ? "" : ",").append(call);
    f.send = st.text.send;
    f.fallback = st.text.fallback;
    st.ports.each([&](const TncPort& p) { f.ports.push_back(RowOf(st, p)); });
    return f;
}

// Merges three states: the form as returned, the form as first shown, and the station now. If
// MaxFrame was shown as 4, left at 4 and meanwhile set to 7 elsewhere, 7 is kept; if the operator
// made it 5, 5 is applied.
std::vector<std::string> ApplyTncSettingsForm(Station& st, const TncSettingsForm& form, const TncSettingsForm& shown) {
    TncSettingsForm f = form;
    const TncSettingsForm now = ReadTncSettingsForm(st);
    // Takes a pointer to a field, so one rule serves fields of different types; each type needs
    // ==.
    auto keep = [&](auto TncSettingsForm::*field) {
        if (form.*field == shown.*field) f.*field = now.*field;
    };
    keep(&TncSettingsForm::agw);
    keep(&TncSettingsForm::kissHost);
    keep(&TncSettingsForm::kissPort);
    keep(&TncSettingsForm::agwHost);
    keep(&TncSettingsForm::agwPort);
    keep(&TncSettingsForm::radioPort);
    keep(&TncSettingsForm::maxFrame);
    keep(&TncSettingsForm::pacLen);
    keep(&TncSettingsForm::yappBlockSize);
    keep(&TncSettingsForm::answerOnFreeChannels);
    keep(&TncSettingsForm::beaconText);
    keep(&TncSettingsForm::beaconDestination);
    keep(&TncSettingsForm::beaconPath);
    keep(&TncSettingsForm::send);
    keep(&TncSettingsForm::fallback);
    // The port list is compared as a whole, so one edited row makes the operator's entire list win
    // over the station's present one.
    keep(&TncSettingsForm::ports);
    // The merged form goes through the full checks, since values that are valid apart may not fit
    // together, such as a MaxFrame that depends on version22.
    return ApplyTncSettingsForm(st, f);
}

namespace {

bool Holds(const std::vector<NumberedPort>& ports, int n) {
    return std::any_of(ports.begin(), ports.end(), [n](const NumberedPort& p) { return p.number == n; });
}

// The station's ports become the list; what the store keeps leaves out the
// command line's, keeping what it held under their numbers. False when the
// store refused a value.
bool ApplyPorts(Station& st, const TncSettingsForm& f, std::vector<NumberedPort> ports, const TcpAddress& kiss,
                const TcpAddress& agw) {
    // Read before MakePorts below changes the ports; it is compared with the form's list further
    // down to decide whether anything needs writing.
    const TncSettingsForm now = ReadTncSettingsForm(st);
    auto one = std::find_if(ports.begin(), ports.end(), [](const NumberedPort& p) { return p.number == 1; });
    // The name is copied before the insert, which would leave the iterator invalid. A list without
    // port 1 keeps the station's present name for it.
    const std::string oneName = one != ports.end() ? one->setup.name : st.ports[1].setup.name;
    if (one == ports.end()) ports.insert(ports.begin(), NumberedPort{1, {}});
    // CheckPorts lets no number below 1 through and port 1 is certain to be in the list by now, so
    // after sorting front() is port 1.
    std::sort(ports.begin(), ports.end(), [](const NumberedPort& a, const NumberedPort& b) { return a.number < b.number; });
    ports.front().setup = PortOneSetup(st, f, kiss, agw, oneName);

    // Port 1 is left out, so it is always among the ports written to the store.
    std::vector<int> forThisRun;
    for (const PortRow& row : f.ports)
        if (row.forThisRun && row.number != 1) forThisRun.push_back(row.number);
    // Collected now because after MakePorts the old ports can no longer be compared with the list.
    std::vector<int> removed;
    st.ports.each([&](const TncPort& p) {
        if (!Holds(ports, p.number())) removed.push_back(p.number());
    });

    PortSettings applied;
    applied.ports = ports;
    MakePorts(st, applied);
    // The list given to MakePorts carries numbers and set-ups but no such mark, so it is put back
    // on the ports afterwards.
    for (int n : forThisRun)
        if (TncPort* p = st.ports.find(n)) p->forThisRun = true;
    if (!removed.empty()) {
        // A pane that named a port no longer there connects on port 1.
        for (int k = 1; k <= kChannelCount; ++k)
            if (!st.ports.find(st.channels.pane(k).port)) st.channels.pane(k).port = 1;
        RefreshChannelButtons(st);
    }

    SettingsFiles files(st.io.files, st.ProgramFolder);
    const PortSettings stored = LoadPortSettings(st.io.store, files);
    // Nothing is written while the list stays as the older keys make it.
    if (f.ports == now.ports && !stored.stored) return true;
    // A port that lasts for this run alone is replaced by what the store held under its number. If
    // the store has port 3 as set-up A and the command line gave it as B, B runs and A is written;
    // if the store had no port 3, none is written.
    std::vector<NumberedPort> saved;
    for (const NumberedPort& p : ports) {
        if (std::find(forThisRun.begin(), forThisRun.end(), p.number) == forThisRun.end()) {
            saved.push_back(p);
            continue;
        }
        for (const NumberedPort& s : stored.ports)
            if (s.number == p.number && stored.stored && s.number != 1) saved.push_back(s);
    }
    return SavePortSettings(st.io.store, saved);
}

}  // namespace

// Works in two stages: checks that only collect problems, then changes. An early return with
// problems has touched neither the station nor the store.
std::vector<std::string> ApplyTncSettingsForm(Station& st, const TncSettingsForm& f) {
    std::vector<std::string> problems;
    const auto kiss = CheckAddress(f.kissHost, f.kissPort, "KISS", problems);
    const auto agw = CheckAddress(f.agwHost, f.agwPort, "AGW", problems);
    if (f.radioPort < 0 || f.radioPort > kMaxRadioPort)
        problems.push_back("The radio port must be 0.." + std::to_string(kMaxRadioPort));
    // The upper limit follows the version22 switch in this same form, so turning it off can make a
    // MaxFrame that was accepted before too large.
    const int mostFrames = f.version22 ? kMaxMaxFrameExtended : kMaxMaxFrame;
    if (f.maxFrame < kMinMaxFrame || f.maxFrame > mostFrames)
        problems.push_back("MaxFrame must be " + std::to_string(kMinMaxFrame) + ".." + std::to_string(mostFrames));
    // Zero passes because it means that PacLen is not set.
    if (f.pacLen != 0 && (f.pacLen < kMinPacLen || f.pacLen > kMaxPacLen))
        problems.push_back("PacLen must be " + std::to_string(kMinPacLen) + ".." + std::to_string(kMaxPacLen));
    if (f.yappBlockSize < kMinYappBlock || f.yappBlockSize > kMaxYappBlock)
        problems.push_back("The YAPP block size must be " + std::to_string(kMinYappBlock) + ".." +
                           std::to_string(kMaxYappBlock));
    // An empty destination becomes "CQ" before the check, and what is stored later is the checked
    // result, not the form's raw text.
    BeaconSettings beacon =
        CheckBeaconSettings(StoredBeaconText(f.beaconText), f.beaconDestination.empty() ? "CQ" : f.beaconDestination,
                            f.beaconPath, false, f.send);
    problems.insert(problems.end(), beacon.problems.begin(), beacon.problems.end());
    const auto ports = CheckPorts(f.ports, problems);
    // Past this line kiss, agw and ports certainly hold values, because each check that returns
    // nothing also adds a problem. The dereferences below depend on it.
    if (!problems.empty()) return problems;

    // An open link goes on as it was opened, on its radio port; the next opening uses these.
    st.tnc.protocol = f.agw ? TncProtocol::Agw : TncProtocol::Kiss;
    st.tnc.radioPort = f.radioPort;
    st.ports[1].tcp.Host = kiss->host;
    st.ports[1].tcp.Port = kiss->port;
    st.ports[1].agw.Host = agw->host;
    st.ports[1].agw.Port = agw->port;
    LinkSettings link;
    link.maxFrame = f.maxFrame;
    // Left unset for zero, which ReadTncSettingsForm shows as zero again.
    if (f.pacLen != 0) link.pacLen = f.pacLen;
    link.yappBlockSize = f.yappBlockSize;
    link.answerOnFreeChannels = f.answerOnFreeChannels;
    link.version22 = f.version22;
    // Each save stands to the left of && so that it runs even after an earlier one has failed;
    // kept ends up false if any of them did.
    bool kept = SetLinkSettings(st, link);
    st.beacon.Text = beacon.text;
    st.beacon.Destination = beacon.destination;
    st.beacon.Path = beacon.path;
    kept = SaveBeaconSettings(st.io.store, beacon) && kept;
    kept = SaveTcpAddress(st.io.store, "KissTcp", *kiss) && kept;
    kept = SaveTcpAddress(st.io.store, "Agw", *agw) && kept;
    TncSettings tnc;
    tnc.protocol = st.tnc.protocol;
    tnc.radioPort = st.tnc.radioPort;
    kept = SaveTncSettings(st.io.store, tnc) && kept;
    kept = SetTextSettings(st, f.fallback, f.send) && kept;
    // Runs after the protocol and port 1's addresses are set in the station, since the form it
    // reads for comparison is built from them.
    kept = ApplyPorts(st, f, *ports, *kiss, *agw) && kept;
    ShowTcpAddress(st);
    // The only message that comes with the settings already applied; a caller cannot take a
    // non-empty result to mean that nothing changed.
    if (!kept) problems.push_back("The settings apply now but could not be kept for the next start");
    return problems;
}

}  // namespace harbor
