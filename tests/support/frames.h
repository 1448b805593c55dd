// Frame builders for tests, written independently of the code under test.
#pragma once

#include <string>
#include <vector>

#include "core/text.h"

namespace harbor::test {

struct Address {
    std::string call;
    bool cBit = false;   // C bit, or H bit for a digipeater
};

// Address field with the extension bit on the last address.
Bytes Addresses(const Address& dest, const Address& src, const std::vector<std::string>& digis = {});
// Connected-mode frames as a peer sends them: command = C bit in the destination.
Bytes UFrame(const std::string& dest, const std::string& src, std::uint8_t control, bool command,
             const std::vector<std::string>& digis = {});
Bytes IFrame(const std::string& dest, const std::string& src, int ns, int nr, const std::string& info,
             bool poll = false, std::uint8_t pid = 0xF0);
Bytes SFrame(const std::string& dest, const std::string& src, std::uint8_t base, int nr, bool pf, bool command);
Bytes UiFrame(const std::string& dest, const std::string& src, const std::string& info);
Bytes Kiss(const Bytes& ax25);
// Splits a stream of KISS bytes written by the terminal into AX.25 frames.
std::vector<Bytes> Unkiss(const Bytes& stream);
std::string Hex(ByteView bytes);

// One AGW message: 36-byte header (port, kind, PID, two 10-byte calls, data
// length and user field little-endian), then the data.
struct AgwMessage {
    int port = 0;
    char kind = 0;
    int pid = 0;
    std::string from;
    std::string to;
    Bytes data;
    std::uint32_t user = 0;
};
Bytes Agw(const AgwMessage& m);
// A raw frame as an engine hands it to its client: 'K', a zero byte, the frame.
Bytes AgwRaw(const Bytes& ax25, int port = 0);
// Splits a stream of AGW bytes written by the terminal into its messages.
std::vector<AgwMessage> Unagw(const Bytes& stream);

}  // namespace harbor::test
