// Fixed-window counting.
#include "server/http/RateLimiter.h"

namespace server {

bool RateLimiter::Allow(const std::string& key)
{
    const auto now = clock.NowMs();
    const std::lock_guard lock(mutex);
    // Keep the table small: forget ended windows once per window length, not on every call.
    if (now - lastSweepMs >= windowMs) {
        std::erase_if(windows, [&](const auto& entry) { return now - entry.second.start >= windowMs; });
        lastSweepMs = now;
    }
    auto& window = windows[key];
    if (window.count == 0 || now - window.start >= windowMs) {
        window = { now, 0 };
    }
    if (window.count >= limit) {
        return false;
    }
    ++window.count;
    return true;
}

} // namespace server
