#include "ax25/round_trip.h"

#include <algorithm>
#include <optional>

namespace harbor {

namespace {

constexpr float kKeep = 0.9f;
// 1200 bd, bit stuffing and flags aside, until frames of different sizes
// have shown the channel's own rate.
constexpr float kPriorPerByte = 8.0f / 1200.0f;
// Sizes must spread this far (standard deviation, bytes) to fit a rate.
constexpr float kSpread = 48.0f;
// Sizes this far apart take 1.3 s more air at 1200 bd, more than a round
// trip's noise: if they are not, the channel is fast.
constexpr float kWideSpread = 200.0f;
constexpr float kMinPerByte = 8.0f / 76800.0f;
constexpr float kMaxPerByte = 8.0f / 150.0f;

}  // namespace

void RoundTripModel::add(float bytes, float seconds) {
    late_ = kKeep * late_;
    if (measured()) late_ = std::max(late_, seconds - expected(bytes));
    n_ = kKeep * n_ + 1.0f;
    sx_ = kKeep * sx_ + bytes;
    sy_ = kKeep * sy_ + seconds;
    sxx_ = kKeep * sxx_ + bytes * bytes;
    sxy_ = kKeep * sxy_ + bytes * seconds;
}

std::optional<float> RoundTripModel::fittedRate() const {
    const float spread = n_ * sxx_ - sx_ * sx_;
    if (spread <= n_ * n_ * kSpread * kSpread) return std::nullopt;
    const float fitted = (n_ * sxy_ - sx_ * sy_) / spread;
    // Sizes far apart answered in the same time: the far station's turn is
    // all there is to the round trip, and the channel is fast.
    if (fitted < kMinPerByte && spread > n_ * n_ * kWideSpread * kWideSpread) return kMinPerByte;
    // A rate outside what any channel does (a longer frame answered
    // sooner) says the samples are noise, not the channel.
    if (fitted < kMinPerByte || fitted > kMaxPerByte) return std::nullopt;
    return fitted;
}

float RoundTripModel::perByte() const { return perByte(fittedRate()); }

float RoundTripModel::perByte(std::optional<float> fit) const {
    if (fit) return *fit;
    // One size only, or no usable fit: the prior rate, but never more than
    // explains the round trips seen (a faster channel).
    return sx_ > 0.0f ? std::min(kPriorPerByte, sy_ / sx_) : kPriorPerByte;
}

float RoundTripModel::fixed() const { return fixed(perByte()); }

float RoundTripModel::fixed(float rate) const {
    if (!measured()) return 0.0f;
    return std::max(0.0f, (sy_ - rate * sx_) / n_);
}

float RoundTripModel::expected(float bytes) const {
    const auto fit = fittedRate();
    const float rate = perByte(fit);
    const float fromFit = fixed(rate) + rate * bytes;
    // Round trips of one size only, all quicker than the prior rate explains:
    // the rate taken then is an upper bound, and the far station's turn may
    // be most of it. A smaller frame is not taken to be answered sooner.
    if (!fit && sx_ > 0.0f && rate < kPriorPerByte && bytes * n_ < sx_) return std::max(fromFit, sy_ / n_);
    return fromFit;
}

}  // namespace harbor
