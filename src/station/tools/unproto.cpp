#include "station/tools/unproto.h"

#include "ax25/ax25_codec.h"
#include "core/callsign.h"
#include "station/console/console_output.h"
#include "station/station.h"
#include "station/transport/frame_out.h"

namespace harbor {

namespace {

constexpr std::string_view kUsage = "*** Use /unproto DEST [VIA D1[,D2...]] TEXT\r\n";

// Words and where each starts, so the text after the address keeps its spaces.
struct Word {
    std::string_view text;
    std::size_t at;
};

std::vector<Word> Words(std::string_view line) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i == line.size()) break;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        words.push_back({line.substr(start, i - start), start});
    }
    return words;
}

bool PutAddress(Bytes& frame, std::size_t at, std::string_view call, std::uint8_t flags) {
    std::string c = Upper(call);
    std::string base = c.substr(0, c.find('-'));
    base.resize(6, ' ');
    for (std::size_t i = 0; i < 6; ++i) {
        const auto ch = static_cast<unsigned char>(base[i]);
        if (ch > 127) return false;
        frame[at + i] = static_cast<std::uint8_t>(ch << 1);
    }
    frame[at + 6] = static_cast<std::uint8_t>(0x60 | ((CallSsid(c) & 15) << 1) | flags);
    return true;
}

}  // namespace

UnprotoParsed ParseUnproto(std::string_view line, bool withText) {
    UnprotoParsed out;
    const auto words = Words(line);
    if (words.empty()) return out;
    UiAddress to;
    to.destination = NormalCall(words[0].text);
    if (!IsValidCallsign(words[0].text)) {
        out.problem = "*** Invalid callsign: " + Upper(words[0].text);
        return out;
    }
    std::size_t next = 1;
    if (next < words.size() && Upper(words[next].text) == "VIA") {
        ++next;
        std::string path;
        // "D1, D2" is one path too.
        while (next < words.size()) {
            path.append(words[next].text);
            ++next;
            if (path.back() != ',') break;
        }
        if (path.empty()) return out;
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = path.find(',', start);
            const std::string digi = Trim(std::string_view(path).substr(start, comma - start));
            if (digi.empty()) return out;
            if (!IsValidCallsign(digi)) {
                out.problem = "*** Invalid callsign: " + Upper(digi);
                return out;
            }
            to.path.push_back(NormalCall(digi));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (to.path.size() > kMaxUnprotoPath) {
            out.problem = "*** At most " + std::to_string(kMaxUnprotoPath) + " digipeaters";
            return out;
        }
    }
    if (withText) {
        if (next >= words.size()) return out;
        out.text = std::string(line.substr(words[next].at));
    } else if (next < words.size()) {
        return out;
    }
    out.to = std::move(to);
    return out;
}

std::string UiAddressText(const UiAddress& to) {
    std::string text = to.destination;
    for (std::size_t i = 0; i < to.path.size(); ++i) text.append(i == 0 ? " via " : ",").append(to.path[i]);
    return text;
}

Bytes BuildUiFrame(std::string_view source, const UiAddress& to, std::string_view info, bool command) {
    const std::size_t k = kHeaderLength + to.path.size() * kAddressLength;
    Bytes frame(k + 2 + info.size(), 0);
    bool ok = PutAddress(frame, 0, to.destination, command ? 0x80 : 0x00);
    ok = PutAddress(frame, 7, source, 0x00) && ok;
    for (std::size_t i = 0; i < to.path.size(); ++i)
        ok = PutAddress(frame, kHeaderLength + i * kAddressLength, to.path[i], 0x00) && ok;
    if (!ok) return {};
    frame[k - 1] |= 0x01;
    frame[k] = kCtlUi;
    frame[k + 1] = kPidNoLayer3;
    std::copy(info.begin(), info.end(), frame.begin() + static_cast<long>(k + 2));
    return frame;
}

bool SendUnproto(Station& st, const UiAddress& to, std::string_view text) {
    if (st.ActiveTransport == PortKind::None) {
        PrintConverse(st, "*** Open TCP or Serial first - unproto not sent\r\n");
        return false;
    }
    if (st.StationCallsign.empty()) {
        PrintConverse(st, "*** Set your callsign first\r\n");
        return false;
    }
    const std::string info = std::string(text) + "\r";
    for (std::size_t at = 0; at < info.size(); at += kMaxUiInfo) {
        Bytes frame = BuildUiFrame(st.StationCallsign, to, std::string_view(info).substr(at, kMaxUiInfo), true);
        if (frame.empty()) return false;
        SendAx25(st, frame);
    }
    return true;
}

bool UnprotoCommand(Station& st, std::string_view args) {
    const UnprotoParsed p = ParseUnproto(args, true);
    if (!p.to) {
        PrintConverse(st, p.problem.empty() ? std::string(kUsage) : p.problem + "\r\n");
        return false;
    }
    return SendUnproto(st, *p.to, p.text);
}

void EditUnprotoDestination(Station& st, std::string_view text) { st.unproto.destination = text; }

void SetMonitorUnproto(Station& st, bool on) { st.unproto.FromMonitor = on; }

void SendMonitorUnproto(Station& st, std::string_view line) {
    if (Trim(line).empty()) return;
    const UnprotoParsed p = ParseUnproto(st.unproto.destination, false);
    if (!p.to) {
        PrintConverse(st, (p.problem.empty() ? std::string("*** Unproto to: use DEST [VIA D1[,D2...]]")
                                             : p.problem) +
                              " - not sent\r\n");
        return;
    }
    SendUnproto(st, *p.to, line);
}

}  // namespace harbor
