#include "kiss/kiss_link.h"

#include <algorithm>

#include "core/elapsed.h"

namespace harbor {

void KissCutFrames(KissState& kiss, int radioPort, const Ax25FrameSink& sink) {
    if (kiss.bProcessing) return;
    kiss.bProcessing = true;
    struct Done {
        KissState& kiss;
        ~Done() { kiss.bProcessing = false; }
    } done{kiss};
    KissExtractFrames(kiss, [&](ByteView kissFrame) {
        const ByteView ax25 = KissDataPayload(kissFrame, radioPort);
        if (!ax25.empty()) sink(ax25);
    });
}

void KissQuietStep(KissState& kiss, float now, int radioPort, const Ax25FrameSink& sink) {
    if (kiss.KissRxCount != kiss.KissLastCount) {
        kiss.KissLastCount = kiss.KissRxCount;
        kiss.KissLastChangeTime = now;
    }
    if (kiss.KissRxCount == 0 || kiss.bProcessing || ElapsedSeconds(kiss.KissLastChangeTime, now) < kKissQuietSeconds)
        return;
    KissCutFrames(kiss, radioPort, sink);
    kiss.KissLastCount = kiss.KissRxCount;
    kiss.KissLastChangeTime = now;
}

std::optional<float> KissQuietWait(const KissState& kiss, float now) {
    if (kiss.KissRxCount == 0) return std::nullopt;
    // New bytes: the step notes when they came.
    if (kiss.KissRxCount != kiss.KissLastCount) return 0.0f;
    return std::max(0.0f, kKissQuietSeconds - ElapsedSeconds(kiss.KissLastChangeTime, now));
}

}  // namespace harbor
