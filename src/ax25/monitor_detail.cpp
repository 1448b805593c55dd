#include "ax25/monitor_detail.h"

#include <cstdio>

#include "ax25/ax25_codec.h"
#include "core/station_text.h"

namespace harbor {

namespace {

std::string Clock(float seconds) {
    auto s = static_cast<long>(seconds);
    if (s < 0) s = 0;
    char out[16];
    std::snprintf(out, sizeof out, "%02ld:%02ld:%02ld", (s / 3600) % 24, (s / 60) % 60, s % 60);
    return out;
}

std::string FrameName(std::uint8_t c, bool command, bool response) {
    const bool pf = PfOf(c);
    const std::string bit = pf ? (response ? " F" : " P") : "";
    const std::string cr = command ? " C" : response ? " R" : "";
    switch (ClassifyControl(c)) {
    case FrameKind::I:
        return "I N(S)=" + std::to_string(NsOf(c)) + " N(R)=" + std::to_string(NrOf(c)) + bit + cr;
    case FrameKind::RR: return "RR" + std::to_string(NrOf(c)) + bit + cr;
    case FrameKind::RNR: return "RNR" + std::to_string(NrOf(c)) + bit + cr;
    case FrameKind::REJ: return "REJ" + std::to_string(NrOf(c)) + bit + cr;
    case FrameKind::SABM: return "SABM" + bit + cr;
    case FrameKind::SABME: return "SABME" + bit + cr;
    case FrameKind::UA: return "UA" + bit + cr;
    case FrameKind::DISC: return "DISC" + bit + cr;
    case FrameKind::DM: return "DM" + bit + cr;
    case FrameKind::UI: return "UI" + bit + cr;
    case FrameKind::XID: return "XID" + bit + cr;
    case FrameKind::FRMR: return "FRMR" + bit + cr;
    default: return "control 0x" + HexNoPad(c) + cr;
    }
}

}  // namespace

std::vector<std::string> DetailLines(const ReceivedFrame& f, bool sent, float secondsSinceMidnight,
                                     InfoDecoding decoding) {
    const std::uint8_t c = f.control;
    const bool destC = (f.bytes[6] & 0x80) != 0;
    const bool srcC = (f.bytes[13] & 0x80) != 0;

    std::string line = Clock(secondsSinceMidnight);
    line.append(sent ? " sent " : " ");
    line.append(f.source).append(" > ").append(f.destination);
    for (std::size_t i = 0; i < f.path.size(); ++i) {
        line.append(i == 0 ? " via " : ",").append(f.path[i].call);
        if (f.path[i].repeated) line.push_back('*');
    }
    line.append(" [").append(FrameName(c, destC && !srcC, srcC && !destC)).append("]");

    std::vector<std::string> lines;
    const ByteView infoBytes = f.info();
    const bool hasInfo = (IsIFrame(c) || c == kCtlUi || (c & 0xEF) == kCtlUi) && !infoBytes.empty();
    if (!hasInfo) {
        lines.push_back(std::move(line));
        return lines;
    }
    line.append(" ");
    // Reading keeps every CR and LF where it was, so the shown text breaks
    // where the bytes do.
    const std::string bytes = ToText(infoBytes);
    const std::string info = sent ? DecodeSentText(bytes, decoding.send) : DecodeFrameText(bytes, decoding.fallback);
    // Line breaks start indented lines of their own, never glued together.
    std::string current = std::move(line);
    std::size_t start = 0;
    for (std::size_t i = 0; i < info.size(); ++i) {
        const char ch = info[i];
        if (ch != '\r' && ch != '\n') continue;
        current.append(std::string_view(info).substr(start, i - start));
        if (ch == '\r' && i + 1 < info.size() && info[i + 1] == '\n') ++i;
        lines.push_back(std::move(current));
        current = "    ";
        start = i + 1;
    }
    current.append(std::string_view(info).substr(start));
    if (current != "    ") lines.push_back(std::move(current));
    return lines;
}

std::vector<std::string> DetailLines(ByteView frame, bool sent, float secondsSinceMidnight, InfoDecoding decoding) {
    const auto f = DecodeFrame(frame);
    if (!f) return {};
    return DetailLines(*f, sent, secondsSinceMidnight, decoding);
}

}  // namespace harbor
