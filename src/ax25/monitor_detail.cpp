#include "ax25/monitor_detail.h"

#include <cstdio>

#include "ax25/ax25_codec.h"
#include "core/station_text.h"

namespace harbor {

namespace {

std::string Clock(float seconds) {
    // Fractions are dropped, negatives count as midnight and hours wrap at 24: 3661.9 gives
    // 01:01:01 and 86400 gives 00:00:00.
    auto s = static_cast<long>(seconds);
    if (s < 0) s = 0;
    char out[16];
    std::snprintf(out, sizeof out, "%02ld:%02ld:%02ld", (s / 3600) % 24, (s / 60) % 60, s % 60);
    return out;
}

// S frames by the low bits of their first control byte, as both moduli
// share them; SREJ is AX.25 2.2's and has no FrameKind of its own.
std::string SupervisoryName(std::uint8_t c) {
    switch (c & 0x0F) {
    case 0x01: return "RR";
    case 0x05: return "RNR";
    case 0x09: return "REJ";
    default: return "SREJ";
    }
}

std::string FrameName(const ReceivedFrame& f, Modulus modulus, bool command, bool response) {
    const std::uint8_t c = f.control;
    const std::string cr = command ? " C" : response ? " R" : "";
    auto bit = [response](bool pf) { return pf ? std::string(response ? " F" : " P") : std::string(); };
    if (IsIFrame(c) || IsSFrame(c)) {
        const Sequenced s = f.sequenced(modulus.extended());
        // A modulo-128 frame cut short of its second control byte.
        if (!s.valid) return "control 0x" + HexNoPad(c) + cr;
        if (IsIFrame(c))
            return "I N(S)=" + std::to_string(s.ns) + " N(R)=" + std::to_string(s.nr) + bit(s.pf) + cr;
        return SupervisoryName(c) + std::to_string(s.nr) + bit(s.pf) + cr;
    }
    const std::string pf = bit(PfOf(c));
    switch (ClassifyControl(c)) {
    case FrameKind::SABM: return "SABM" + pf + cr;
    case FrameKind::SABME: return "SABME" + pf + cr;
    case FrameKind::UA: return "UA" + pf + cr;
    case FrameKind::DISC: return "DISC" + pf + cr;
    case FrameKind::DM: return "DM" + pf + cr;
    case FrameKind::UI: return "UI" + pf + cr;
    case FrameKind::XID: return "XID" + pf + cr;
    case FrameKind::FRMR: return "FRMR" + pf + cr;
    default: return "control 0x" + HexNoPad(c) + cr;
    }
}

}  // namespace

std::vector<std::string> DetailLines(const ReceivedFrame& f, bool sent, float secondsSinceMidnight,
                                     InfoDecoding decoding, Modulus modulus) {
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
    line.append(" [").append(FrameName(f, modulus, destC && !srcC, srcC && !destC)).append("]");

    std::vector<std::string> lines;
    // A modulo-128 I frame's PID follows its second control byte.
    const ByteView infoBytes = IsIFrame(c) ? f.sequenced(modulus.extended()).info : f.info();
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

std::vector<std::string> DetailLines(ByteView frame, bool sent, float secondsSinceMidnight, InfoDecoding decoding,
                                     Modulus modulus) {
    const auto f = DecodeFrame(frame);
    if (!f) return {};
    return DetailLines(*f, sent, secondsSinceMidnight, decoding, modulus);
}

}  // namespace harbor
