#include "station/screens/tnc_settings_form.h"

#include "core/text.h"
#include "platform/settings_store.h"
#include "setup/operator_settings.h"
#include "setup/store_settings.h"
#include "setup/tnc_settings.h"
#include "station/channel/links.h"
#include "station/console/console_output.h"
#include "station/station.h"
#include "station/transport/tcp_link.h"

namespace harbor {

namespace {

std::string BeaconTextForForm(const std::string& text) {
    std::string out = ReplaceAll(text, "\r", "\n");
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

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

}  // namespace

TncSettingsForm ReadTncSettingsForm(const Station& st) {
    TncSettingsForm f;
    f.agw = st.tnc.protocol == TncProtocol::Agw;
    f.kissHost = st.ports[1].tcp.Host;
    f.kissPort = std::to_string(st.ports[1].tcp.Port);
    f.agwHost = st.ports[1].agw.Host;
    f.agwPort = std::to_string(st.ports[1].agw.Port);
    f.radioPort = st.tnc.radioPort;
    f.maxFrame = st.linkSettings.maxFrame;
    f.pacLen = st.linkSettings.pacLen.value_or(0);
    f.yappBlockSize = st.linkSettings.yappBlockSize;
    f.answerOnFreeChannels = st.linkSettings.answerOnFreeChannels;
    f.version22 = st.linkSettings.version22;
    f.beaconText = BeaconTextForForm(st.beacon.Text);
    f.beaconDestination = st.beacon.Destination;
    for (const auto& call : st.beacon.Path) f.beaconPath.append(f.beaconPath.empty() ? "" : ",").append(call);
    f.send = st.text.send;
    f.fallback = st.text.fallback;
    return f;
}

std::vector<std::string> ApplyTncSettingsForm(Station& st, const TncSettingsForm& form, const TncSettingsForm& shown) {
    TncSettingsForm f = form;
    const TncSettingsForm now = ReadTncSettingsForm(st);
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
    return ApplyTncSettingsForm(st, f);
}

std::vector<std::string> ApplyTncSettingsForm(Station& st, const TncSettingsForm& f) {
    std::vector<std::string> problems;
    const auto kiss = CheckAddress(f.kissHost, f.kissPort, "KISS", problems);
    const auto agw = CheckAddress(f.agwHost, f.agwPort, "AGW", problems);
    if (f.radioPort < 0 || f.radioPort > kMaxRadioPort)
        problems.push_back("The radio port must be 0.." + std::to_string(kMaxRadioPort));
    const int mostFrames = f.version22 ? kMaxMaxFrameExtended : kMaxMaxFrame;
    if (f.maxFrame < kMinMaxFrame || f.maxFrame > mostFrames)
        problems.push_back("MaxFrame must be " + std::to_string(kMinMaxFrame) + ".." + std::to_string(mostFrames));
    if (f.pacLen != 0 && (f.pacLen < kMinPacLen || f.pacLen > kMaxPacLen))
        problems.push_back("PacLen must be " + std::to_string(kMinPacLen) + ".." + std::to_string(kMaxPacLen));
    if (f.yappBlockSize < kMinYappBlock || f.yappBlockSize > kMaxYappBlock)
        problems.push_back("The YAPP block size must be " + std::to_string(kMinYappBlock) + ".." +
                           std::to_string(kMaxYappBlock));
    BeaconSettings beacon =
        CheckBeaconSettings(StoredBeaconText(f.beaconText), f.beaconDestination.empty() ? "CQ" : f.beaconDestination,
                            f.beaconPath, false, f.send);
    problems.insert(problems.end(), beacon.problems.begin(), beacon.problems.end());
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
    if (f.pacLen != 0) link.pacLen = f.pacLen;
    link.yappBlockSize = f.yappBlockSize;
    link.answerOnFreeChannels = f.answerOnFreeChannels;
    link.version22 = f.version22;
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
    ShowTcpAddress(st);
    if (!kept) problems.push_back("The settings apply now but could not be kept for the next start");
    return problems;
}

}  // namespace harbor
