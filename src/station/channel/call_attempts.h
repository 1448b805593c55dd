// Callers we turned away, so that one call attempt is told once: a caller
// whose DM got lost repeats its SABM up to ten times, T1 apart.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

#include "core/elapsed.h"
#include "core/text.h"

namespace harbor {

class CallAttempts {
public:
    // A SABM from the same caller within this long of its previous one is the
    // same attempt; T1 through a few digipeaters stays below it.
    static constexpr float kSameAttemptSeconds = 30.0f;
    // A busy channel heard for days stays small.
    static constexpr std::size_t kMaxCallers = 64;

    // Notes a refused SABM from call; true when it begins a new attempt.
    bool refused(std::string_view call, float now) {
        for (auto it = last_.begin(); it != last_.end();)
            it = ElapsedSeconds(it->second, now) > kSameAttemptSeconds ? last_.erase(it) : std::next(it);
        const std::string key = Canon(call);
        const bool fresh = last_.find(key) == last_.end();
        if (fresh && last_.size() >= kMaxCallers)
            last_.erase(std::min_element(last_.begin(), last_.end(), [now](const auto& a, const auto& b) {
                return ElapsedSeconds(a.second, now) > ElapsedSeconds(b.second, now);
            }));
        last_[key] = now;
        return fresh;
    }

private:
    std::map<std::string, float> last_;
};

}  // namespace harbor
