#include "kiss/kiss_codec.h"

namespace harbor {

Bytes KissEncodeFrame(ByteView ax25) {
    Bytes out;
    out.reserve(ax25.size() + 8);
    out.push_back(FEND);
    out.push_back(kKissDataCommand);
    for (auto b : ax25) {
        if (b == FEND) {
            out.push_back(FESC);
            out.push_back(TFEND);
        } else if (b == FESC) {
            out.push_back(FESC);
            out.push_back(TFESC);
        } else {
            out.push_back(b);
        }
        if (out.size() >= kMaxKissFrame) return {};
    }
    out.push_back(FEND);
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
