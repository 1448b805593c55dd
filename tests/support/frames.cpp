/*
 * Builds AX.25 frames byte by byte and wraps them for the two wires a terminal can use, KISS and
 * AGW. Addresses lays down the address field, and the frame builders append control byte, PID and
 * data to it. Kiss and AgwRaw turn a finished frame into wire bytes; Unkiss and Unagw cut a
 * written stream back into pieces and drop an incomplete tail. No checksum is added.
 */
#include "support/frames.h"

#include <cstdio>

namespace harbor::test {

namespace {

// The call is padded or cut to six characters, each shifted left by one. "TEST-7" ends in 0x6E, or
// 0xEF with bit7 and last set. The part after the dash must be a number from 0 to 15; stoi throws
// if it is none.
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
    // Digipeaters are marked as having repeated the frame, so it looks like one that has finished
    // its path.
    for (std::size_t i = 0; i < digis.size(); ++i) PutAddress(out, digis[i], true, i + 1 == digis.size());
    return out;
}

Bytes UFrame(const std::string& dest, const std::string& src, std::uint8_t control, bool command,
             const std::vector<std::string>& digis) {
    // Command and response differ by which of the two addresses has its C bit set, so the source
    // gets the opposite of the destination.
    Bytes f = Addresses({dest, command}, {src, !command}, digis);
    f.push_back(control);
    return f;
}

Bytes IFrame(const std::string& dest, const std::string& src, int ns, int nr, const std::string& info, bool poll,
             std::uint8_t pid) {
    Bytes f = Addresses({dest, true}, {src, false});
    // N(R) = 3, poll and N(S) = 2 give 0x74. Both numbers must be 0 to 7: an N(S) of 8 would land
    // on the poll bit.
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
    // Neither C bit is set, so this is marked as neither command nor response.
    Bytes f = Addresses({dest, false}, {src, false});
    f.push_back(0x03);
    f.push_back(0xF0);
    f.insert(f.end(), info.begin(), info.end());
    return f;
}

Bytes Kiss(const Bytes& ax25) {
    // The delimiter is followed by the KISS command byte, 0 for data on port 0.
    Bytes out{0xC0, 0x00};
    for (auto b : ax25) {
        // The delimiter and escape values cannot appear in the data as they are, so each becomes a
        // pair.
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
            // Back-to-back delimiters leave nothing to keep, and the command byte is cut off the
            // front.
            if (inFrame && current.size() > 1) frames.emplace_back(current.begin() + 1, current.end());
            current.clear();
            // Stays set after a closing delimiter, so one 0xC0 may end a frame and start the next.
            // Bytes before the first delimiter are thrown away.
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
    // Two digits, a space and the terminating zero.
    char buf[4];
    for (auto b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        out += buf;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

Bytes Agw(const AgwMessage& m) {
    Bytes out(36, 0);
    out[0] = static_cast<std::uint8_t>(m.port);
    out[4] = static_cast<std::uint8_t>(m.kind);
    out[6] = static_cast<std::uint8_t>(m.pid);
    // At most nine characters are copied, so the tenth byte of the field stays zero and ends the
    // call.
    for (std::size_t i = 0; i < m.from.size() && i < 9; ++i) out[8 + i] = static_cast<std::uint8_t>(m.from[i]);
    for (std::size_t i = 0; i < m.to.size() && i < 9; ++i) out[18 + i] = static_cast<std::uint8_t>(m.to[i]);
    const auto length = static_cast<std::uint32_t>(m.data.size());
    // Lowest byte first: a length of 300 is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) {
        out[28 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
        out[32 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(m.user >> (8 * i));
    }
    out.insert(out.end(), m.data.begin(), m.data.end());
    return out;
}

Bytes AgwRaw(const Bytes& ax25, int port) {
    AgwMessage m;
    m.port = port;
    m.kind = 'K';
    m.data.push_back(0);
    m.data.insert(m.data.end(), ax25.begin(), ax25.end());
    return Agw(m);
}

std::vector<AgwMessage> Unagw(const Bytes& stream) {
    std::vector<AgwMessage> out;
    std::size_t at = 0;
    auto text = [&](std::size_t from) {
        std::string call;
        // Stops at ten characters, as a call filling its field has no zero after it.
        for (std::size_t i = from; i < from + 10 && stream[i] != 0; ++i) call.push_back(static_cast<char>(stream[i]));
        return call;
    };
    while (at + 36 <= stream.size()) {
        AgwMessage m;
        m.port = stream[at];
        m.kind = static_cast<char>(stream[at + 4]);
        m.pid = stream[at + 6];
        m.from = text(at + 8);
        m.to = text(at + 18);
        std::uint32_t length = 0;
        // Read from the highest byte down, which undoes the little-endian order.
        for (int i = 3; i >= 0; --i) {
            length = (length << 8) | stream[at + 28 + static_cast<std::size_t>(i)];
            m.user = (m.user << 8) | stream[at + 32 + static_cast<std::size_t>(i)];
        }
        // The header has arrived but not all of its data, so the message is left out.
        if (at + 36 + length > stream.size()) break;
        m.data.assign(stream.begin() + static_cast<long>(at + 36), stream.begin() + static_cast<long>(at + 36 + length));
        out.push_back(std::move(m));
        at += 36 + length;
    }
    return out;
}

}  // namespace harbor::test
