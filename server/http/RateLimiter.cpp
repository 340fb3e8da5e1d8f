// Fixed-window counting.
#include "server/http/RateLimiter.h"

namespace server {

bool RateLimiter::Allow(const std::string& key)
{
    const auto now = clock.NowMs();
    const std::lock_guard lock(mutex);
    // Keep the table small: forget windows that have ended.
    for (auto it = windows.begin(); it != windows.end();) {
        it = now - it->second.start >= windowMs ? windows.erase(it) : std::next(it);
    }
    auto& window = windows[key];
    if (window.count == 0) {
        window.start = now;
    }
    if (window.count >= limit) {
        return false;
    }
    ++window.count;
    return true;
}

} // namespace server
