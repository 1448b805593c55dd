#include "support/frames.h"

#include <cstdio>

namespace harbor::test {

namespace {

void PutAddress(Bytes& out, const std::string& call, bool bit7, bool last) {
    auto dash = call.find('-');
    std::string base = dash == std::string::npos ? call : call.substr(0, dash);
    int ssid = dash == std::string::npos ? 0 : std::stoi(call.substr(dash + 1));
    base.resize(6, ' ');
    for (char c : base) out.push_back(static_cast<std::uint8_t>(c << 1));
    out.push_back(static_cast<std::uint8_t>(0x60 | (ssid << 1) | (bit7 ? 0x80 : 0) | (last ? 1 : 0)));
}

}  // namespace

Bytes Addresses(const Address& dest, const Address& src, const std::vector<std::string>& digis) {
    Bytes out;
    PutAddress(out, dest.call, dest.cBit, false);
    PutAddress(out, src.call, src.cBit, digis.empty());
    for (std::size_t i = 0; i < digis.size(); ++i) PutAddress(out, digis[i], true, i + 1 == digis.size());
    return out;
}

Bytes UFrame(const std::string& dest, const std::string& src, std::uint8_t control, bool command,
             const std::vector<std::string>& digis) {
    Bytes f = Addresses({dest, command}, {src, !command}, digis);
    f.push_back(control);
    return f;
}

Bytes IFrame(const std::string& dest, const std::string& src, int ns, int nr, const std::string& info, bool poll,
             std::uint8_t pid) {
    Bytes f = Addresses({dest, true}, {src, false});
    f.push_back(static_cast<std::uint8_t>((nr << 5) | (poll ? 0x10 : 0) | (ns << 1)));
    f.push_back(pid);
    f.insert(f.end(), info.begin(), info.end());
    return f;
}

Bytes SFrame(const std::string& dest, const std::string& src, std::uint8_t base, int nr, bool pf, bool command) {
    Bytes f = Addresses({dest, command}, {src, !command});
    f.push_back(static_cast<std::uint8_t>((nr << 5) | (pf ? 0x10 : 0) | base));
    return f;
}

Bytes UiFrame(const std::string& dest, const std::string& src, const std::string& info) {
    Bytes f = Addresses({dest, false}, {src, false});
    f.push_back(0x03);
    f.push_back(0xF0);
    f.insert(f.end(), info.begin(), info.end());
    return f;
}

Bytes Kiss(const Bytes& ax25) {
    Bytes out{0xC0, 0x00};
    for (auto b : ax25) {
        if (b == 0xC0) out.insert(out.end(), {0xDB, 0xDC});
        else if (b == 0xDB) out.insert(out.end(), {0xDB, 0xDD});
        else out.push_back(b);
    }
    out.push_back(0xC0);
    return out;
}

std::vector<Bytes> Unkiss(const Bytes& stream) {
    std::vector<Bytes> frames;
    Bytes current;
    bool inFrame = false, escaped = false;
    for (auto b : stream) {
        if (b == 0xC0) {
            if (inFrame && current.size() > 1) frames.emplace_back(current.begin() + 1, current.end());
            current.clear();
            inFrame = true;
        } else if (escaped) {
            current.push_back(b == 0xDC ? 0xC0 : b == 0xDD ? 0xDB : b);
            escaped = false;
        } else if (b == 0xDB) {
            escaped = true;
        } else {
            current.push_back(b);
        }
    }
    return frames;
}

std::string Hex(ByteView bytes) {
    std::string out;
    char buf[4];
    for (auto b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        out += buf;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

}  // namespace harbor::test
