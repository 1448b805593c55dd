// The receive buffer of the KISS layer: bytes from every transport collect
// here and complete frames are cut out of it.
#pragma once

#include <cstdint>
#include <functional>

#include "core/text.h"

namespace harbor {

inline constexpr std::int32_t kKissInitialLastIndex = 8192;
inline constexpr std::int32_t kKissGrowStep = 4096;
// A transport that opens a frame and never closes it must not grow the
// buffer without end: at this many held bytes they are dropped.
inline constexpr std::int32_t kKissBufferCap = 1 << 20;

struct KissState {
    Bytes KissRxBuffer;             // size is last index + 1
    std::int32_t KissRxCount = 0;
    std::int32_t KissLastCount = 0;
    float KissLastChangeTime = 0.0f;
    bool bProcessing = false;
    Bytes unescaped;                // reused for each cut frame
};

using KissFrameSink = std::function<void(ByteView kissFrame)>;

void KissResetBuffer(KissState& kiss);
void KissAppendBytes(KissState& kiss, ByteView bytes);
// Cuts every complete frame, unescaped (command byte first), to sink. The
// sink says its own failures; should one escape, the frames handed over so
// far are consumed and the rest stay for the next call.
void KissExtractFrames(KissState& kiss, const KissFrameSink& sink);
// The AX.25 frame behind the KISS command byte; an empty view when the frame
// is not a data frame, or is another radio port's than `port` (any port when
// it is negative).
ByteView KissDataPayload(ByteView kissFrame, int port = -1);

}  // namespace harbor
