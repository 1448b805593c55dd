/*
 * Translates between callsign text and the 7-byte addresses of AX.25, finds the control byte
 * behind them and names its frame kind. Characters are stored shifted left by one, which frees the
 * lowest bit of each address's last byte as the end mark. WalkAddresses stops at that mark;
 * encoding an address leaves it clear, so whoever builds a frame must set it on the last one.
 */
#include "ax25/ax25_codec.h"

namespace harbor {

FrameKind ClassifyControl(std::uint8_t c) {
    if (IsIFrame(c)) return FrameKind::I;
    if (IsSFrame(c)) {
        // The low four bits leave out N(R) and P/F: 0x51, an RR with N(R) 2 and P/F set, gives
        // 0x01.
        switch (c & 0x0F) {
        case 0x01: return FrameKind::RR;
        case 0x05: return FrameKind::RNR;
        case 0x09: return FrameKind::REJ;
        default: return FrameKind::OtherS;
        }
    }
    if (c == kCtlUi) return FrameKind::UI;
    // Clears P/F, so the cases are the values without it: SABM as sent, 0x3F, becomes 0x2F.
    switch (c & 0xEF) {
    case 0x2F: return FrameKind::SABM;
    case 0x6F: return FrameKind::SABME;
    case 0x63: return FrameKind::UA;
    case 0x43: return FrameKind::DISC;
    case 0x0F: return FrameKind::DM;
    case 0xAF: return FrameKind::XID;
    case 0x87: return FrameKind::FRMR;
    default: return FrameKind::OtherU;
    }
}

// "CALL-17" gives 17 & 15 = 1; no dash, or no digits after it, gives 0.
int CallSsid(std::string_view call) {
    std::string c = Canon(call);
    auto dash = c.find('-');
    if (dash == std::string::npos) return 0;
    std::size_t i = dash + 1;
    while (i < c.size() && c[i] == ' ') ++i;
    int value = 0;
    // Only the low four bits survive, so reduce as we go and never overflow.
    for (; i < c.size() && c[i] >= '0' && c[i] <= '9'; ++i) value = (value * 10 + (c[i] - '0')) & 15;
    return value;
}

void Ax25EncodeCall(std::string_view call, Bytes& frame, std::size_t offset) {
    std::string c = Canon(call);
    auto dash = c.find('-');
    // The six spaces pad a short call and keep the loop within the string even for an empty one;
    // letters past the sixth are dropped.
    std::string base = (dash == std::string::npos ? c : c.substr(0, dash)) + "      ";
    for (std::size_t i = 0; i < 6; ++i)
        frame[offset + i] = static_cast<std::uint8_t>(static_cast<unsigned char>(base[i]) << 1);
    // SSID 5 gives 0x60 + 10 = 0x6A. The doubling keeps the end mark clear.
    frame[offset + 6] = static_cast<std::uint8_t>(0x60 + CallSsid(c) * 2);
}

std::string Ax25DecodeCall(ByteView frame, std::size_t offset) {
    if (frame.size() < offset + 7) return "UNKNOWN";
    std::string out;
    for (std::size_t i = 0; i < 6; ++i) {
        char ch = static_cast<char>(frame[offset + i] >> 1);
        if (ch != ' ') out.push_back(ch);
    }
    int ssid = (frame[offset + 6] >> 1) & 15;
    if (ssid != 0) {
        out.push_back('-');
        out.append(std::to_string(ssid));
    }
    return out;
}

void InsertVia(Bytes& frame, std::string_view viaCall) {
    // Encoding comes first, as it overwrites byte 20 and would wipe the end mark set there below.
    Ax25EncodeCall(viaCall, frame, 14);
    frame[13] &= 0xFE;
    frame[20] |= 0x01;
}

std::optional<std::size_t> WalkAddresses(ByteView frame) {
    // Two addresses and a control byte are the least a frame can have: 7 + 7 + 1.
    if (frame.size() < 15) return std::nullopt;
    std::size_t offset = 0;
    while (true) {
        if (offset + kAddressLength > frame.size()) return std::nullopt;
        if (frame[offset + 6] & 0x01) break;
        offset += kAddressLength;
    }
    if (offset == 0) return std::nullopt;
    std::size_t control = offset + kAddressLength;
    if (control >= frame.size()) return std::nullopt;
    return control;
}

}  // namespace harbor
