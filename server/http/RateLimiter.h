// Counts events per key (a caller's address) in fixed windows of the server
// clock and refuses those over the limit. Old windows are dropped as it goes.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "server/Clock.h"

namespace server {

class RateLimiter {
public:
    RateLimiter(int limit, std::int64_t windowMs, const Clock& clock)
        : limit(limit)
        , windowMs(windowMs)
        , clock(clock)
    {
    }

    // True and counted when the key is still under its limit in this window.
    bool Allow(const std::string& key);

private:
    struct Window {
        std::int64_t start = 0;
        int count = 0;
    };
    int limit;
    std::int64_t windowMs;
    const Clock& clock;
    std::mutex mutex;
    std::map<std::string, Window> windows;
    std::int64_t lastSweepMs = 0;
};

} // namespace server
