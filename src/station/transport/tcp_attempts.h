// The opening of a TCP link to a sound modem, with no socket in sight: an
// attempt unanswered for too long fails, and a link that dropped by itself
// is tried again every little while until it is back or the operator stops
// it. Now comes in; what is due comes out.
#pragma once

#include <optional>

namespace harbor {

inline constexpr float kTcpOpenTimeoutSeconds = 10.0f;
inline constexpr float kTcpRetrySeconds = 10.0f;

class TcpAttempts {
public:
    enum class Due { Nothing, GiveUp, TryAgain };

    // An attempt went out.
    void started(float now);
    // The socket connected.
    void up();
    // The link that was up dropped by itself: tried again later.
    void lost(float now);
    // The attempt failed; while reconnecting, the next one waits.
    void failed(float now);
    // The operator closed it, or it failed for good.
    void stop();

    bool opening() const { return opening_; }
    bool reconnecting() const { return reconnecting_; }
    // What is due at `now`.
    Due due(float now) const;
    // Seconds until something is due; nothing when nothing will be.
    std::optional<float> deadline(float now) const;

private:
    bool opening_ = false;
    bool reconnecting_ = false;
    float openingSince_ = 0.0f;
    float retrySince_ = 0.0f;
};

}  // namespace harbor
