// One KISS link's receiving without I/O: the bytes held and the time in,
// the AX.25 frames of the link's radio port out. The TCP and serial links
// only move bytes into the buffer (KissAppendBytes) and frames out
// (KissEncodeFrame).
#pragma once

#include <functional>
#include <optional>

#include "core/text.h"
#include "kiss/kiss_receiver.h"

namespace harbor {

// A serial TNC's bytes have no read boundaries: they are cut once none has
// come for this long.
inline constexpr float kKissQuietSeconds = 0.05f;

using Ax25FrameSink = std::function<void(ByteView ax25)>;

// Every whole frame held; the data frames of `radioPort` (any when negative)
// go to sink without their command byte, the rest are dropped. While a pass
// runs (the sink brought more bytes in) another does nothing: the running
// one takes them.
void KissCutFrames(KissState& kiss, int radioPort, const Ax25FrameSink& sink);
// Notes new bytes at `now` and cuts once they have been quiet long enough.
void KissQuietStep(KissState& kiss, float now, int radioPort, const Ax25FrameSink& sink);
// Seconds from `now` until the quiet step has work; nothing while nothing is held.
std::optional<float> KissQuietWait(const KissState& kiss, float now);

}  // namespace harbor
