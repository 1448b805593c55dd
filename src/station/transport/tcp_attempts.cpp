/*
 * Keeps two flags and two start times, and works out from them and the passed-in time whether an
 * opening has run out or a retry is due.
 */
#include "station/transport/tcp_attempts.h"

#include <algorithm>

#include "core/elapsed.h"

namespace harbor {

void TcpAttempts::started(float now) {
    opening_ = true;
    openingSince_ = now;
}

void TcpAttempts::up() {
    opening_ = false;
    reconnecting_ = false;
}

void TcpAttempts::lost(float now) {
    opening_ = false;
    reconnecting_ = true;
    retrySince_ = now;
}

void TcpAttempts::failed(float now) {
    opening_ = false;
    // Restarts the wait but leaves reconnecting_ alone, so a first opening that fails is not
    // retried.
    retrySince_ = now;
}

void TcpAttempts::stop() { *this = TcpAttempts{}; }

TcpAttempts::Due TcpAttempts::due(float now) const {
    if (opening_ && ElapsedSeconds(openingSince_, now) >= kTcpOpenTimeoutSeconds) return Due::GiveUp;
    // An attempt under way holds the retry back: started at 100, it gives GiveUp at 110, not
    // TryAgain.
    if (reconnecting_ && !opening_ && ElapsedSeconds(retrySince_, now) >= kTcpRetrySeconds) return Due::TryAgain;
    return Due::Nothing;
}

std::optional<float> TcpAttempts::deadline(float now) const {
    auto left = [now](float since, float after) { return std::max(0.0f, after - ElapsedSeconds(since, now)); };
    if (opening_) return left(openingSince_, kTcpOpenTimeoutSeconds);
    if (reconnecting_) return left(retrySince_, kTcpRetrySeconds);
    return std::nullopt;
}

}  // namespace harbor
