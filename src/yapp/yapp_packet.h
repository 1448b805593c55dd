// YAPP packets: their kinds, a stream parser that cuts a link's information
// fields into packets by the packets' own length bytes, and builders for the
// packets we send. Everything in yapp/ is pure: no clock, no I/O but the
// FileSystem it is handed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace harbor {

// Lead bytes (control characters) of the packets.
inline constexpr std::uint8_t kYappSoh = 0x01;  // HD
inline constexpr std::uint8_t kYappStx = 0x02;  // DT
inline constexpr std::uint8_t kYappEtx = 0x03;  // EF
inline constexpr std::uint8_t kYappEot = 0x04;  // ET
inline constexpr std::uint8_t kYappEnq = 0x05;  // SI, RI
inline constexpr std::uint8_t kYappAck = 0x06;  // RR RF AF AT CA
inline constexpr std::uint8_t kYappDle = 0x10;  // TX (server text)
inline constexpr std::uint8_t kYappNak = 0x15;  // NR
inline constexpr std::uint8_t kYappCan = 0x18;  // CN

// Whether a byte can begin a packet.
bool YappIsLead(std::uint8_t b);

// Second byte of an ACK packet.
enum class YappAckCode : std::uint8_t { RR = 1, RF = 2, AF = 3, AT = 4, CA = 5 };

enum class YappKind {
    SI,  // 05 01 send init
    RI,  // 05 02 len spec: receive init (a request for a file; not served)
    RR,  // 06 01 receive ready
    RF,  // 06 02 receive file
    AF,  // 06 03 ack end of file
    AT,  // 06 04 ack end of transmission
    CA,  // 06 05 cancel ack
    HD,  // 01 len name 00 size 00 [more]
    DT,  // 02 len data (len 0 = 256)
    EF,  // 03 xx
    ET,  // 04 xx
    NR,  // 15 len reason: not ready, the receiver refuses
    CN,  // 18 len reason: cancel
    TX,  // 10 len text
    Unknown,  // a known lead with a second byte we do not serve (05 xx, 06 xx)
};

struct YappPacket {
    YappKind kind = YappKind::Unknown;
    ByteView raw;  // the whole packet; valid until the parser is next used

    // The bytes behind the length byte (HD, DT, NR, CN, TX, RI), else empty.
    ByteView body() const;
};

// Cuts a link's information fields into packets. Holds at most one
// unfinished packet (258 bytes), so memory stays bounded whatever arrives.
// Bytes that cannot begin a packet are skipped one at a time.
class YappParser {
public:
    static constexpr std::size_t kMaxPacket = 3 + 255;

    // Takes bytes from the front of `in`, the rest of one information field,
    // until one packet is whole and returns it; nullopt when `in` ran out
    // first (the unfinished part is kept). A CN ends with its field: some
    // senders send only 18 xx, whatever xx says of a reason.
    std::optional<YappPacket> next(ByteView& in);

    // Bytes of the unfinished packet held.
    std::size_t pending() const { return len_; }
    // Data bytes of an unfinished DT held so far (0 when none).
    std::size_t pendingData() const;
    void clear() { len_ = 0; }

private:
    // Whole length of the packet begun in buf_, or 0 while its length bytes
    // are not all in.
    std::size_t wanted() const;

    std::array<std::uint8_t, kMaxPacket> buf_{};
    std::size_t len_ = 0;
};

// A receiver's answer at the start of `field`, as a sender reads it: an ACK
// (06 01 to 06 05), or a CN or NR with its reason, which ends with the field
// when it says more than the field holds. Nothing for anything else.
std::optional<YappPacket> YappAnswerAt(ByteView field);

// After we sent CN: what a received field is. The answer is looked for at
// the start of a field because the peer may have stopped inside a packet.
enum class YappAfterCancel {
    CancelAck,  // CA: the peer has stopped
    Cancel,     // the peer's own CN
    Swallow,    // the rest of what the peer had in flight
    NotOurs,    // text at a packet boundary: the transfer is over
};
YappAfterCancel YappReadAfterCancel(YappParser& parser, ByteView field, std::size_t& swallowed);

// ---- packets we send ----
Bytes YappSendInit();
Bytes YappAckPacket(YappAckCode code);
// 01 L name 00 size 00; nullopt when L would exceed 255.
std::optional<Bytes> YappHeaderPacket(std::string_view name, std::uint64_t size);
Bytes YappEndOfFile();
Bytes YappEndOfTransmission();
// CN with a reason (standard peers show it; ours read the first two bytes).
Bytes YappCancelPacket(std::string_view reason);

// Appends a packet to `out` as information fields of at most maxField bytes.
void YappAppendFields(std::vector<Bytes>& out, ByteView packet, std::size_t maxField);

}  // namespace harbor
