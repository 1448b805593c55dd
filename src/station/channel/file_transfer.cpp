#include "station/channel/file_transfer.h"

#include <algorithm>
#include <utility>

#include "ax25/link.h"
#include "setup/settings_files.h"
#include "station/console/console_output.h"
#include "station/channel/links.h"
#include "station/channel/panes.h"
#include "station/station.h"
#include "yapp/yapp_names.h"

namespace harbor {

namespace {

constexpr std::string_view kBoxTitle = "YAPP Transfer";

bool ValidChannel(int n) { return n >= 1 && n <= kChannelCount; }

YappSession& Yapp(Station& st, int n) { return *st.channels[n].transfer; }

void Box(Station& st, const std::string& text, BoxIcon icon) {
    st.io.messages.show(text, kBoxTitle, icon);
}

YappProgress& Row(Station& st, int n) { return st.channels[n].progress; }

void ShowProgress(Station& st, int n) {
    if (Row(st, n).visible()) st.io.progress.show(n, Row(st, n).texts());
}

// The end of a transfer leaves the channel's pane in command mode.
void ReturnToCommandMode(Station& st, int n) {
    ActivateChannelCommandMode(st, n);
    if (n == st.panes.ActiveChannel) st.input.LocalCommandMode = true;
}

void EndInWindow(Station& st, int n, const std::string& status) {
    Row(st, n).ended(st.Now(), status);
    ShowProgress(st, n);
    ReturnToCommandMode(st, n);
}

void Show(Station& st, int n, const YappEvent& e) {
    switch (e.kind) {
    case YappEvent::Kind::Text:
        PrintToChannel(st, n, e.text);
        return;
    case YappEvent::Kind::StationText:
        if (Channel& c = st.channels[n]; c.session) c.session->onData(st, c, kPidNoLayer3, ToBytes(e.text));
        return;
    case YappEvent::Kind::Box:
        Box(st, e.text, e.icon == YappEvent::Icon::Information ? BoxIcon::Information : BoxIcon::Warning);
        return;
    case YappEvent::Kind::Started:
        Row(st, n).start(st.Now(), e.direction, e.name, e.size);
        ShowProgress(st, n);
        return;
    case YappEvent::Kind::Progress:
        Row(st, n).update(st.Now(), e.bytes, e.size);
        ShowProgress(st, n);
        return;
    case YappEvent::Kind::Completed:
        Row(st, n).complete(st.Now(), e.name);
        ShowProgress(st, n);
        ReturnToCommandMode(st, n);
        return;
    case YappEvent::Kind::Cancelled: EndInWindow(st, n, "Transfer Cancelled"); return;
    case YappEvent::Kind::Failed: EndInWindow(st, n, "Transfer Failed"); return;
    case YappEvent::Kind::Interrupted: EndInWindow(st, n, "Transfer Interrupted"); return;
    }
}

// Hands the machine's packets to the link and its news to the operator;
// once the transfer is over, text typed meanwhile goes out.
void Flush(Station& st, int n) {
    YappSession& y = Yapp(st, n);
    Link& link = st.channels[n].link;
    for (const auto& field : y.takeFields()) {
        // Data packets are one stream the receiver reads by their lengths:
        // frames are filled across them.
        const bool data = y.sender().active() && !field.empty() && field[0] == kYappStx;
        link.sendField(st.Now(), field, data);
        if (data) st.channels[n].deliveryMarks.push_back(link.queuedTotal());
    }
    for (const auto& e : y.takeEvents()) Show(st, n, e);
    auto& held = st.channels[n].heldText;
    if (!y.active() && !held.empty() && link.Connected() && !link.Disconnecting()) {
        LogSession(st, n, ReplaceAll(held, "\r", "\r\n"));
        link.send(st.Now(), held, SendTextCut(st));
        held.clear();
    }
}

void StartSend(Station& st, int n, const std::string& path) {
    const Link& link = st.channels[n].link;
    // Half-released: nothing new may start, and there is nothing to say.
    if (link.Disconnecting()) return;
    // Two packets more than the link has frames in flight: whatever an
    // acknowledgement frees, a full frame is waiting before the sender refills.
    st.channels[n].deliveryMarks.clear();
    Yapp(st, n).setSendWindow(static_cast<std::size_t>(std::max(1, link.policy().maxFrame)) + 2);
    Yapp(st, n).startSend(path);
    Flush(st, n);
    DrainLinks(st);
}

// The shown channel when a transfer may start on it; else says why and gives 0.
int ConnectedShownChannel(Station& st) {
    const int n = st.panes.ActiveChannel;
    if (n < 1 || n > kChannelCount) {
        Box(st, "Please select a connected channel.", BoxIcon::Information);
        return 0;
    }
    if (!st.channels[n].link.Connected()) {
        Box(st, "Channel " + std::to_string(n) + " is not connected.", BoxIcon::Warning);
        return 0;
    }
    return n;
}

// The file dialog's answer, on the link as it is now: the link may have gone
// down, or come up to another station, while the dialog was open.
void SendChosenFile(Station& st, int n, const std::string& askedFor, const std::string& path) {
    const Link& link = st.channels[n].link;
    if (!link.Connected() || link.Disconnecting()) {
        Box(st, "Channel " + std::to_string(n) + " is not connected.", BoxIcon::Warning);
        return;
    }
    if (link.RemoteCall() != askedFor) {
        Box(st, "Channel " + std::to_string(n) + " is now connected to " + link.RemoteCall() + ", not " + askedFor +
                    ": the file was not sent.",
            BoxIcon::Warning);
        return;
    }
    StartSend(st, n, path);
}

bool Exists(const Station& st, const std::string& path) {
    return st.io.files.isDirectory(path) || st.io.files.isFile(path);
}

}  // namespace

void InitFileTransfers(Station& st) {
    for (int n = 1; n <= kChannelCount; ++n) {
        const YappPolicy policy = n == 1 ? PrimaryYappPolicy() : ChannelYappPolicy(n);
        st.channels[n].transfer = std::make_unique<YappSession>(
            policy, st.io.files, [&st] { return ReceiveFolder(st); },
            [&st] { return YappCharsets{st.text.fallback, st.text.send}; });
    }
}

std::string ReceiveFolder(const Station& st) {
    SettingsFiles files(st.io.files, st.ProgramFolder);
    std::string folder;
    if (auto line = files.readLine("Terminal")) folder = Trim(*line);
    // A line naming a file gives that file's folder.
    if (!folder.empty() && !st.io.files.isDirectory(folder)) {
        const auto cut = folder.find_last_of('/');
        if (cut != std::string::npos) folder.erase(cut);
    }
    if (folder.empty()) folder = st.ProgramFolder + (st.ProgramFolder.ends_with('/') ? "" : "/") + "Received";
    return folder;
}

bool TransferTakesData(Station& st, int n, std::uint8_t pid, ByteView info) {
    if (!ValidChannel(n) || pid != kPidNoLayer3) return false;
    const bool taken = Yapp(st, n).onInfo(info);
    Flush(st, n);
    return taken;
}

void TransferWindowOpen(Station& st, int n) {
    if (!ValidChannel(n)) return;
    Yapp(st, n).onWindowOpen();
    Flush(st, n);
    Channel& c = st.channels[n];
    if (c.releaseWhenSent && c.link.unsent() == 0) {
        c.releaseWhenSent = false;
        DisconnectChannel(st, n);
    }
}

bool TransferDelivered(Station& st, int n) {
    if (!ValidChannel(n)) return false;
    Channel& c = st.channels[n];
    std::size_t delivered = 0;
    while (!c.deliveryMarks.empty() && c.deliveryMarks.front() <= c.link.acknowledged()) {
        c.deliveryMarks.pop_front();
        ++delivered;
    }
    if (delivered == 0) return false;
    Yapp(st, n).onDelivered(delivered);
    Flush(st, n);
    return true;
}

void TransferLinkDown(Station& st, int n) {
    if (!ValidChannel(n)) return;
    st.channels[n].deliveryMarks.clear();
    // Taken first: the link may still look up while it is being reset.
    const std::string held = std::exchange(st.channels[n].heldText, {});
    Yapp(st, n).onLinkDown();
    Flush(st, n);
    // Counted in the bytes held, as the link counts what it did not send.
    if (!held.empty())
        PrintToChannel(st, n, "*** " + std::to_string(held.size()) + " characters typed during the transfer not sent\r\n");
}

bool TransferActive(const Station& st, int n) {
    return ValidChannel(n) && st.channels[n].transfer->active();
}

bool HoldTextDuringTransfer(Station& st, int n, std::string_view text) {
    if (!TransferActive(st, n)) return false;
    auto& held = st.channels[n].heldText;
    if (held.empty()) PrintToChannel(st, n, "*** File transfer in progress: text is sent after it\r\n");
    held.append(text);
    return true;
}

void CmdSendYappClick(Station& st) {
    const int n = ConnectedShownChannel(st);
    if (n == 0) return;
    std::string start = Trim(st.entries.yappSendFolder);
    if (start.empty()) start = st.ProgramFolder;
    // A setting naming a file, or a folder that has gone: its parent.
    if (!Exists(st, start)) {
        const auto cut = start.find_last_of('/');
        if (cut != std::string::npos && cut > 0) start.erase(cut);
    }
    if (!Exists(st, start)) {
        Box(st, "YAPP send folder not found: " + start, BoxIcon::Warning);
        return;
    }
    st.io.chooser.chooseFile(start, [&st, n, askedFor = st.channels[n].link.RemoteCall()](const std::string& path) {
        if (!path.empty()) SendChosenFile(st, n, askedFor, path);
    });
}

void SendFileOnShownChannel(Station& st, const std::string& path) {
    const int n = ConnectedShownChannel(st);
    if (n != 0) StartSend(st, n, path);
}

void CmdCancelTransferClick(Station& st, int n) {
    if (!ValidChannel(n)) return;
    const bool running = Row(st, n).running();
    Row(st, n).close();
    st.io.progress.hideRow(n);
    if (!running || !TransferActive(st, n)) return;
    YappSession& y = Yapp(st, n);
    y.cancel();
    Flush(st, n);
    Channel& c = st.channels[n];
    if (y.policy().disconnectOnCancel && c.link.Connected() && !c.link.Disconnecting()) {
        // The cancel goes out first: a DISC now would drop it from the queue
        // and leave the far station with half a file and no word why.
        if (c.link.unsent() == 0) DisconnectChannel(st, n);
        else c.releaseWhenSent = true;
    }
    DrainLinks(st);
}

int TransferToCancel(const Station& st) {
    auto running = [&](int n) { return st.channels[n].progress.running(); };
    if (ValidChannel(st.panes.ActiveChannel) && running(st.panes.ActiveChannel)) return st.panes.ActiveChannel;
    int found = 0;
    for (int n = 1; n <= kChannelCount; ++n) {
        if (!running(n)) continue;
        if (found != 0) return 0;
        found = n;
    }
    return found;
}

std::optional<float> TransferDeadline(const Station& st) {
    std::optional<float> due;
    for (int n = 1; n <= kChannelCount; ++n) {
        const Channel& c = st.channels[n];
        if (auto d = c.progress.deadline(st.Now()); d && (!due || *d < *due)) due = d;
        if (!c.transfer) continue;
        if (auto d = c.transfer->deadline(st.Now()); d && (!due || *d < *due)) due = d;
    }
    return due;
}

void TransferTick(Station& st) {
    for (int n = 1; n <= kChannelCount; ++n) {
        if (Row(st, n).tick(st.Now())) st.io.progress.hideRow(n);
        if (!TransferActive(st, n)) continue;
        if (st.channels[n].link.peerBusy()) Yapp(st, n).onPeerBusy();
        Yapp(st, n).tick(st.Now());
        Flush(st, n);
    }
    DrainLinks(st);
}

void ClearStaleReceives(Station& st) {
    // A part file in use is ours; the others are left from a crash.
    for (int n = 1; n <= kChannelCount; ++n)
        if (TransferActive(st, n)) return;
    YappClearStaleParts(st.io.files, ReceiveFolder(st));
}

}  // namespace harbor
