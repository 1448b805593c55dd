/*
 * Sends operator text as AX.25 UI frames and builds such frames for other senders. The console
 * command and a line typed on the monitor pane both split off an optional port number, parse the
 * address path and meet in SendUnproto. That checks port and callsign, encodes the text, cuts it
 * into pieces of at most kMaxUiInfo bytes and hands one frame per piece to the port's sink.
 */
#include "station/tools/unproto.h"

#include <algorithm>

#include "ax25/ax25_codec.h"
#include "core/callsign.h"
#include "core/send_text.h"
#include "core/utf8.h"
#include "station/channel/links.h"
#include "station/channel/pane_port.h"
#include "station/console/console_output.h"
#include "station/station.h"

namespace harbor {

namespace {

constexpr std::string_view kUsage = "*** Use /unproto DEST [VIA D1[,D2...]] TEXT\r\n";

// Fills the seven address bytes at `at`, so the caller must have sized the frame already. Each
// character is stored shifted left by one bit, which is why anything above 127 is refused.
bool PutAddress(Bytes& frame, std::size_t at, std::string_view call, std::uint8_t flags) {
    std::string c = Upper(call);
    std::string base = c.substr(0, c.find('-'));
    // This both pads and cuts: "CQ" gains four spaces, and a base longer than six characters loses
    // its end without an error.
    base.resize(6, ' ');
    for (std::size_t i = 0; i < 6; ++i) {
        const auto ch = static_cast<unsigned char>(base[i]);
        if (ch > 127) return false;
        frame[at + i] = static_cast<std::uint8_t>(ch << 1);
    }
    // SSID 7 gives 0x60 | 0x0E = 0x6E; with the 0x80 flag for a command's destination it becomes
    // 0xEE.
    frame[at + 6] = static_cast<std::uint8_t>(0x60 | ((CallSsid(c) & 15) << 1) | flags);
    return true;
}

}  // namespace

Bytes BuildUiFrame(std::string_view source, const AddressPath& to, std::string_view info, bool command) {
    // k is the offset of the control byte, just behind the last address; the PID follows it and
    // the text starts at k + 2.
    const std::size_t k = kHeaderLength + to.path.size() * kAddressLength;
    Bytes frame(k + 2 + info.size(), 0);
    bool ok = PutAddress(frame, 0, to.destination, command ? 0x80 : 0x00);
    ok = PutAddress(frame, 7, source, 0x00) && ok;
    for (std::size_t i = 0; i < to.path.size(); ++i)
        ok = PutAddress(frame, kHeaderLength + i * kAddressLength, to.path[i], 0x00) && ok;
    if (!ok) return {};
    // The low bit marks the end of the address field, so it goes on the last SSID byte: the
    // source's without a path, otherwise the last digipeater's.
    frame[k - 1] |= 0x01;
    frame[k] = kCtlUi;
    frame[k + 1] = kPidNoLayer3;
    std::copy(info.begin(), info.end(), frame.begin() + static_cast<long>(k + 2));
    return frame;
}

bool SendUnproto(Station& st, const AddressPath& to, std::string_view text, int port) {
    if (st.ports.openCount() == 0) {
        PrintConverse(st, "*** Open TCP or Serial first - unproto not sent\r\n");
        return false;
    }
    if (auto refused = ConnectPortRefusal(st, port)) {
        PrintConverse(st, "*** " + *refused + " - unproto not sent\r\n");
        return false;
    }
    if (st.StationCallsign.empty()) {
        PrintConverse(st, "*** Set your callsign first\r\n");
        return false;
    }
    // The CR is added before encoding, so it counts towards the frame size, and empty text still
    // sends one frame.
    const SendBytes encoded = EncodeForSend(std::string(text) + "\r", st.text.send);
    if (encoded.refused) {
        PrintConverse(st, RefusedNotice(st, *encoded.refused, "unproto not sent") + "\r\n");
        return false;
    }
    const std::string_view info = encoded.bytes;
    // The step uses size after any trimming, so bytes held back open the next frame. A three-byte
    // character starting at offset 254 shortens the first piece to 254 bytes and goes out whole in
    // the second.
    for (std::size_t at = 0, size = 0; at < info.size(); at += size) {
        size = std::min(kMaxUiInfo, info.size() - at);
        // A frame is read by itself: a UTF-8 character is never cut in two.
        if (st.text.send == SendCharset::Utf8 && at + size < info.size())
            size -= IncompleteTailLength(info.substr(at, size));
        Bytes frame = BuildUiFrame(st.StationCallsign, to, info.substr(at, size), true);
        // The addresses are the same for each piece, so a call that cannot be encoded stops the
        // loop at the first one, before anything has been sent.
        if (frame.empty()) return false;
        st.ports.sink(port).sendFrame(frame);
    }
    return true;
}

bool UnprotoCommand(Station& st, std::string_view args) {
    const PortPrefix prefix = SplitPortPrefix(args);
    const AddressLine p = ParseAddressLine(prefix.rest, true);
    if (!p.to) {
        PrintConverse(st, p.problem.empty() ? std::string(kUsage) : p.problem + "\r\n");
        return false;
    }
    return SendUnproto(st, *p.to, p.text, prefix.port.value_or(1));
}

void EditUnprotoDestination(Station& st, std::string_view text) { st.unproto.destination = text; }

void SetMonitorUnproto(Station& st, bool on) { st.unproto.FromMonitor = on; }

void SendMonitorUnproto(Station& st, std::string_view line) {
    // Only the test is trimmed; a line with text goes out with its spaces as typed.
    if (Trim(line).empty()) return;
    const PortPrefix prefix = SplitPortPrefix(st.unproto.destination);
    const AddressLine p = ParseAddressLine(prefix.rest, false);
    if (!p.to) {
        PrintConverse(st, (p.problem.empty() ? std::string("*** Unproto to: use DEST [VIA D1[,D2...]]")
                                             : p.problem) +
                              " - not sent\r\n");
        return;
    }
    SendUnproto(st, *p.to, line, prefix.port.value_or(1));
}

}  // namespace harbor
