/*
 * Escapes frames for sending and undoes it on receipt: KissEncodeFrame() puts a command byte
 * before the frame and passes both through KissWrap(), while KissUnescape() reverses the escaping.
 */
#include "kiss/kiss_codec.h"

namespace harbor {

Bytes KissWrap(ByteView body) {
    Bytes out;
    out.reserve(body.size() + body.size() / 16 + 2);
    out.push_back(FEND);
    for (auto b : body) {
        if (b == FEND) {
            out.push_back(FESC);
            out.push_back(TFEND);
        } else if (b == FESC) {
            out.push_back(FESC);
            out.push_back(TFESC);
        } else {
            out.push_back(b);
        }
    }
    out.push_back(FEND);
    return out;
}

Bytes KissEncodeFrame(ByteView ax25, int port) {
    Bytes body;
    body.reserve(ax25.size() + 1);
    // The command byte is escaped like the data: port 12 gives 0xC0, which equals FEND, so it goes
    // out as FESC TFEND.
    body.push_back(static_cast<std::uint8_t>(((port & 0x0F) << 4) | kKissDataCommand));
    body.insert(body.end(), ax25.begin(), ax25.end());
    Bytes out = KissWrap(body);
    // The limit counts escaped bytes, so a frame full of FENDs reaches it at about half the
    // length.
    if (out.size() > kMaxKissFrame) return {};
    return out;
}

void KissUnescape(ByteView body, Bytes& out) {
    out.clear();
    out.reserve(body.size());
    bool marked = false;
    for (auto b : body) {
        if (marked) {
            out.push_back(b == TFEND ? FEND : b == TFESC ? FESC : b);
            marked = false;
        } else if (b == FESC) {
            marked = true;
        } else {
            out.push_back(b);
        }
    }
}

}  // namespace harbor
