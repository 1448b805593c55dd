/*
 * Turns an AgwHeader and its data into wire bytes and back, with one set of byte offsets serving
 * both directions. Encoding fills a zeroed header and then appends the data; decoding first
 * rejects bytes that cannot be a header and only then reads the fields. The two message builders
 * check the radio port and go through EncodeAgwFrame, so they share its size limit and its empty
 * buffer for a refusal. No state is kept between calls.
 */
#include "agw/agw_frame.h"

#include <algorithm>
#include <cctype>

namespace harbor {

namespace {

constexpr std::size_t kPortAt = 0;
constexpr std::size_t kKindAt = 4;
constexpr std::size_t kPidAt = 6;
constexpr std::size_t kCallFromAt = 8;
constexpr std::size_t kCallToAt = 18;
constexpr std::size_t kLengthAt = 28;
constexpr std::size_t kUserAt = 32;

// Copies at most 9 characters, so the tenth byte keeps the zero EncodeAgwFrame filled in and the
// field stays terminated. `out` must already span the field.
void PutCall(Bytes& out, std::size_t at, std::string_view call) {
    const std::size_t n = std::min(call.size(), kAgwCallLength - 1);
    std::copy_n(call.begin(), n, out.begin() + static_cast<long>(at));
}

// Stops at a NUL or after 10 bytes, so a field without a terminator gives 10 characters and does
// not run into the next one. The caller must have checked the header's length.
std::string GetCall(ByteView in, std::size_t at) {
    std::string call;
    for (std::size_t i = 0; i < kAgwCallLength && in[at + i] != 0; ++i) call.push_back(static_cast<char>(in[at + i]));
    return call;
}

void PutLittle32(Bytes& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetLittle32(ByteView in, std::size_t at) {
    std::uint32_t value = 0;
    // From the highest byte down: 2C 01 00 00 gives 0, 0, 1, then 1 * 256 + 44 = 300.
    for (int i = 3; i >= 0; --i) value = (value << 8) | in[at + static_cast<std::size_t>(i)];
    return value;
}

AgwHeader Header(int radioPort, char kind) {
    AgwHeader h;
    h.port = static_cast<std::uint8_t>(radioPort);
    h.kind = kind;
    return h;
}

}  // namespace

Bytes EncodeAgwFrame(const AgwHeader& header, ByteView data) {
    if (data.size() > kMaxAgwDataLength) return {};
    Bytes out(kAgwHeaderLength, 0);
    out[kPortAt] = header.port;
    out[kKindAt] = static_cast<std::uint8_t>(header.kind);
    out[kPidAt] = header.pid;
    PutCall(out, kCallFromAt, header.callFrom);
    PutCall(out, kCallToAt, header.callTo);
    // The length is taken from the data; header.dataLength is not read.
    PutLittle32(out, kLengthAt, static_cast<std::uint32_t>(data.size()));
    PutLittle32(out, kUserAt, header.user);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::optional<AgwHeader> DecodeAgwHeader(ByteView bytes) {
    if (bytes.size() < kAgwHeaderLength) return std::nullopt;
    // The port and the data kind are 32-bit fields whose upper bytes (the
    // PID aside) are always zero; with the bounds below they are what tells
    // a header from the middle of one, or of a frame.
    for (std::size_t at : {1u, 2u, 3u, 5u, 7u})
        if (bytes[at] != 0) return std::nullopt;
    if (bytes[kPortAt] > kMaxAgwPortNumber) return std::nullopt;
    if (!std::isalpha(bytes[kKindAt])) return std::nullopt;
    const std::uint32_t length = GetLittle32(bytes, kLengthAt);
    // A receiver waits for as many bytes as this field announces, so a huge value from a false
    // header would hold up the stream.
    if (length > kMaxAgwDataLength) return std::nullopt;
    AgwHeader h;
    h.port = bytes[kPortAt];
    h.kind = static_cast<char>(bytes[kKindAt]);
    h.pid = bytes[kPidAt];
    h.callFrom = GetCall(bytes, kCallFromAt);
    h.callTo = GetCall(bytes, kCallToAt);
    h.dataLength = length;
    h.user = GetLittle32(bytes, kUserAt);
    return h;
}

Bytes AgwRawMonitoringRequest(int radioPort) {
    if (radioPort < 0 || radioPort > kMaxAgwRadioPort) return {};
    return EncodeAgwFrame(Header(radioPort, kAgwRawMonitoring), {});
}

Bytes AgwRawFrameMessage(int radioPort, std::string_view callFrom, std::string_view callTo, ByteView ax25) {
    if (radioPort < 0 || radioPort > kMaxAgwRadioPort || ax25.empty()) return {};
    AgwHeader h = Header(radioPort, kAgwRawFrame);
    h.callFrom = std::string(callFrom);
    h.callTo = std::string(callTo);
    Bytes data;
    data.reserve(ax25.size() + 1);
    // Port 3 gives 0x30. The check for 0 to 15 above keeps the shifted value within one byte.
    data.push_back(static_cast<std::uint8_t>(radioPort << 4));
    data.insert(data.end(), ax25.begin(), ax25.end());
    return EncodeAgwFrame(h, data);
}

ByteView AgwRawFramePayload(const AgwFrame& frame) {
    if (frame.header.kind != kAgwRawFrame || frame.data.size() < 2) return {};
    // The view points into frame.data, so it must not outlive the frame.
    return ByteView(frame.data).subspan(1);
}

}  // namespace harbor
