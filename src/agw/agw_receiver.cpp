/*
 * Collects stream bytes in append and cuts them into messages in next, which hands out one message
 * a call. start_ marks how much of the buffer is used up: next moves it forward, and append
 * removes that part.
 */
#include "agw/agw_receiver.h"

namespace harbor {

void AgwReceiver::append(ByteView bytes) {
    // What was taken goes before the buffer grows, so it never holds more
    // than the cap plus one read.
    if (start_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    if (buffer_.size() > kAgwBufferCap) {
        const std::size_t excess = buffer_.size() - kAgwBufferCap;
        // The cut may fall inside a message; next then skips ahead to something that decodes as a
        // header.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(excess));
        dropped_ += excess;
    }
}

std::optional<AgwFrame> AgwReceiver::next() {
    while (buffer_.size() - start_ >= kAgwHeaderLength) {
        const ByteView rest = ByteView(buffer_).subspan(start_);
        auto header = DecodeAgwHeader(rest);
        if (!header) {
            ++start_;
            ++dropped_;
            continue;
        }
        const std::size_t total = kAgwHeaderLength + header->dataLength;
        // The data is still on its way. start_ stays put, so the same header is decoded again
        // after the next append.
        if (rest.size() < total) return std::nullopt;
        AgwFrame frame{std::move(*header), Bytes(rest.begin() + kAgwHeaderLength, rest.begin() + static_cast<long>(total))};
        start_ += total;
        return frame;
    }
    return std::nullopt;
}

void AgwReceiver::reset() {
    buffer_.clear();
    start_ = 0;
    dropped_ = 0;
}

}  // namespace harbor
