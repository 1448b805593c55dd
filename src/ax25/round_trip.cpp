#include "ax25/round_trip.h"

#include <algorithm>

namespace harbor {

namespace {

constexpr float kKeep = 0.9f;
// 1200 bd, bit stuffing and flags aside, until frames of different sizes
// have shown the channel's own rate.
constexpr float kPriorPerByte = 8.0f / 1200.0f;
// Sizes must spread this far (standard deviation, bytes) to fit a rate.
constexpr float kSpread = 48.0f;
constexpr float kMinPerByte = 8.0f / 76800.0f;
constexpr float kMaxPerByte = 8.0f / 150.0f;

}  // namespace

void RoundTripModel::add(float bytes, float seconds) {
    n_ = kKeep * n_ + 1.0f;
    sx_ = kKeep * sx_ + bytes;
    sy_ = kKeep * sy_ + seconds;
    sxx_ = kKeep * sxx_ + bytes * bytes;
    sxy_ = kKeep * sxy_ + bytes * seconds;
}

float RoundTripModel::perByte() const {
    const float spread = n_ * sxx_ - sx_ * sx_;
    if (spread > n_ * n_ * kSpread * kSpread) {
        const float fitted = (n_ * sxy_ - sx_ * sy_) / spread;
        // A rate outside what any channel does (a longer frame answered
        // sooner) says the samples are noise, not the channel.
        if (fitted >= kMinPerByte && fitted <= kMaxPerByte) return fitted;
    }
    // One size only, or no usable fit: the prior rate, but never more than
    // explains the round trips seen (a faster channel).
    return sx_ > 0.0f ? std::min(kPriorPerByte, sy_ / sx_) : kPriorPerByte;
}

float RoundTripModel::fixed() const {
    if (!measured()) return 0.0f;
    return std::max(0.0f, (sy_ - perByte() * sx_) / n_);
}

float RoundTripModel::expected(float bytes) const { return fixed() + perByte() * bytes; }

}  // namespace harbor
