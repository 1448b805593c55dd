/*
 * Collects raw bytes in KissState and cuts them into frames at FEND. KissAppendBytes() writes at
 * KissRxCount, which marks how much of the larger buffer is in use. KissExtractFrames() then
 * searches that part, unescapes each non-empty body and hands it to the sink; KissDataPayload()
 * strips the command byte from such a frame. A frame still open stays at the front of the buffer
 * until a later append closes it.
 */
#include "kiss/kiss_receiver.h"

#include <exception>

#include <algorithm>
#include <cstring>

#include "kiss/kiss_codec.h"

namespace harbor {

namespace {

std::int32_t LastIndex(const KissState& kiss) {
    return static_cast<std::int32_t>(kiss.KissRxBuffer.size()) - 1;
}

std::int32_t FindFend(const KissState& kiss, std::int32_t from) {
    const auto* base = kiss.KissRxBuffer.data();
    const void* hit = std::memchr(base + from, FEND, static_cast<std::size_t>(kiss.KissRxCount - from));
    return hit ? static_cast<std::int32_t>(static_cast<const std::uint8_t*>(hit) - base) : -1;
}

void MoveToFront(KissState& kiss, std::int32_t start) {
    auto& buf = kiss.KissRxBuffer;
    std::memmove(buf.data(), buf.data() + start, static_cast<std::size_t>(kiss.KissRxCount - start));
    kiss.KissRxCount -= start;
}

}  // namespace

void KissResetBuffer(KissState& kiss) {
    kiss.KissRxBuffer.assign(kKissInitialLastIndex + 1, 0);
    kiss.KissRxCount = 0;
}

void KissAppendBytes(KissState& kiss, ByteView bytes) {
    if (kiss.KissRxBuffer.empty()) KissResetBuffer(kiss);
    while (!bytes.empty()) {
        // A full buffer is emptied before more is taken, so a byte arriving on top of 1048576 held
        // ones goes to position 0.
        if (kiss.KissRxCount >= kKissBufferCap) kiss.KissRxCount = 0;
        auto room = static_cast<std::size_t>(kKissBufferCap - kiss.KissRxCount);
        auto piece = bytes.first(std::min(room, bytes.size()));
        std::int32_t needed = kiss.KissRxCount + static_cast<std::int32_t>(piece.size());
        // The last index grows in steps until it reaches needed: 8000 held plus 500 new is 8500,
        // past 8192, so it becomes 12288.
        std::int32_t last = LastIndex(kiss);
        while (last < needed) last += kKissGrowStep;
        if (last != LastIndex(kiss)) kiss.KissRxBuffer.resize(static_cast<std::size_t>(last) + 1);
        std::memcpy(kiss.KissRxBuffer.data() + kiss.KissRxCount, piece.data(), piece.size());
        kiss.KissRxCount = needed;
        bytes = bytes.subspan(piece.size());
    }
}

void KissExtractFrames(KissState& kiss, const KissFrameSink& sink) {
    if (kiss.KissRxCount <= 0) return;
    std::int32_t p = 0;
    while (true) {
        std::int32_t start = FindFend(kiss, p);
        if (start < 0) {
            kiss.KissRxCount = 0;
            return;
        }
        std::int32_t end = start + 1 < kiss.KissRxCount ? FindFend(kiss, start + 1) : -1;
        if (end < 0) {
            if (start > 0) MoveToFront(kiss, start);
            return;
        }
        if (end - start - 1 > 0) {
            ByteView body(kiss.KissRxBuffer.data() + start + 1, static_cast<std::size_t>(end - start - 1));
            Bytes frame;
            // The frame sits in a local while the sink runs, so a change to kiss.unescaped leaves
            // the sink's view intact; swapping back afterwards keeps the capacity.
            frame.swap(kiss.unescaped);
            KissUnescape(body, frame);
            // Should the sink throw, the frames it has had are gone from the
            // buffer, so none of them is handled twice.
            struct Consumed {
                KissState& kiss;
                std::int32_t end;
                // Compared with the count at entry, so an exception already unwinding when this
                // call began is not taken for one from the sink.
                int unwinding;
                ~Consumed() {
                    if (std::uncaught_exceptions() > unwinding) MoveToFront(kiss, end);
                }
            };
            {
                Consumed consumed{kiss, end, std::uncaught_exceptions()};
                if (!frame.empty()) sink(frame);
            }
            frame.swap(kiss.unescaped);
        }
        // The sink may have appended bytes; only positions are kept across it.
        if (end == kiss.KissRxCount - 1) {
            kiss.KissRxBuffer[0] = FEND;
            kiss.KissRxCount = 1;
            return;
        }
        // The closing FEND also opens the next frame: C0 00 41 C0 00 hands over 00 41, then leaves
        // C0 00 at the front.
        p = end;
    }
}

ByteView KissDataPayload(ByteView kissFrame, int port) {
    if (kissFrame.size() < 2) return {};
    // The low nibble is the command and the high nibble the port: 0x10 is data for port 1.
    if ((kissFrame[0] & 0x0F) != kKissDataCommand) return {};
    if (port >= 0 && (kissFrame[0] >> 4) != port) return {};
    return kissFrame.subspan(1);
}

}  // namespace harbor
