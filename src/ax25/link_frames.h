// Frames of a connected-mode link: the address field a link sends with, a
// received frame taken apart once, and the UA and DM that answer a frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ax25/ax25_codec.h"
#include "ax25/modulus.h"
#include "core/text.h"

namespace harbor {

inline constexpr std::uint8_t kCtlSabme = 0x6F;
inline constexpr std::uint8_t kCtlXid = 0xAF;
inline constexpr std::uint8_t kCtlSrej = 0x0D;

// The numbers and P/F bit of an I or S frame, and an I frame's PID and
// field: one control byte modulo 8, two modulo 128.
struct Sequenced {
    int ns = 0;
    int nr = 0;
    bool pf = false;
    bool valid = false;  // long enough for its control field
    std::uint8_t pid = 0;
    bool hasPid = false;
    ByteView info;
};

// One digipeater of a received frame's path.
struct PathHop {
    std::string call;
    bool repeated = false;      // its H bit: it has sent the frame on
};

// A received frame with its address field walked and its calls and path
// decoded: everything after the port reads this, never the bytes again.
struct ReceivedFrame {
    ByteView bytes;
    int port = 1;               // the TNC port it came in on
    std::size_t k = 0;          // control byte position
    std::uint8_t control = 0;
    std::string source;
    std::string destination;
    std::vector<PathHop> path;  // in the order the frame travels

    bool command() const { return (bytes[6] & 0x80) != 0; }
    bool pf() const { return PfOf(control); }
    bool polledCommand() const { return command() && pf(); }
    bool hasPid() const { return bytes.size() > k + 1; }
    std::uint8_t pid() const { return hasPid() ? bytes[k + 1] : 0; }
    ByteView info() const { return bytes.size() > k + 2 ? bytes.subspan(k + 2) : ByteView{}; }
    // Its I or S control field read as a link of the given modulus runs it.
    Sequenced sequenced(bool extended) const {
        Sequenced s;
        const std::size_t length = extended ? 2 : 1;
        if (bytes.size() < k + length) return s;
        s.valid = true;
        if (extended) {
            s.ns = (control >> 1) & 0x7F;
            s.nr = (bytes[k + 1] >> 1) & 0x7F;
            s.pf = (bytes[k + 1] & 0x01) != 0;
        } else {
            s.ns = (control >> 1) & 7;
            s.nr = control >> 5;
            s.pf = (control & kPfBit) != 0;
        }
        s.hasPid = bytes.size() > k + length;
        if (s.hasPid) s.pid = bytes[k + length];
        if (bytes.size() > k + length + 1) s.info = bytes.subspan(k + length + 1);
        return s;
    }
    // Every digipeater of its path has repeated it: a path with a gap in its
    // H bits was not relayed as it claims.
    bool arrived() const {
        for (const auto& hop : path)
            if (!hop.repeated) return false;
        return true;
    }
};

// Nothing for a malformed address field. The frame's bytes must outlive the
// result, which views them.
std::optional<ReceivedFrame> DecodeFrame(ByteView frame, int port = 1);

// The address field of a link's frames: remote (destination), local (source)
// and the digipeater path in the order the frames travel.
class LinkHeader {
public:
    void clear();
    void build(std::string_view remote, std::string_view local, const std::vector<std::string>& path);
    // The field that answers a received frame: its calls swapped and its
    // path walked back.
    void reverseOf(const ReceivedFrame& f);
    std::size_t pathLength() const { return path_.size() / kAddressLength; }
    // A frame of this link up to and including the control byte.
    Bytes frame(bool command, std::uint8_t control) const;

private:
    std::array<std::uint8_t, 7> remote_{};
    std::array<std::uint8_t, 7> local_{};
    Bytes path_;
};

// The UA that answers a SABM or DISC, through the frame's path reversed;
// F copies P.
Bytes UaReplyTo(const ReceivedFrame& f);
// The DM that refuses a frame, through its path reversed; F copies P.
Bytes DmReplyTo(const ReceivedFrame& f);
// The FRMR that rejects a command this link does not implement (XID from an
// AX.25 2.2 station), with our V(S) and V(R) in the link's modulus; F copies P.
Bytes FrmrReplyTo(const ReceivedFrame& f, int vs, int vr, Modulus modulus = kModulo8);
// The XID response to an XID command, through its path reversed, with the
// given parameter field; F copies P.
Bytes XidReplyTo(const ReceivedFrame& f, ByteView info);

}  // namespace harbor
