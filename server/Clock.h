// The server's wall clock in UTC milliseconds, injectable so tests can move time
// (token expiry, rate limits) without waiting.
#pragma once

#include <cstdint>
#include <functional>

namespace server {

class Clock {
public:
    using Source = std::function<std::int64_t()>;

    // The system clock.
    Clock();
    explicit Clock(Source source)
        : source(std::move(source))
    {
    }

    std::int64_t NowMs() const { return source(); }
    std::int64_t NowSeconds() const { return NowMs() / 1000; }

private:
    Source source;
};

} // namespace server
