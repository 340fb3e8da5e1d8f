// Where the server reads the time: UTC milliseconds of the wall clock (token
// expiry, rate-limit windows, stored dates, the time it tells clients). The
// programs use SystemClock; tests use SimulatedClock and move it by hand.
#pragma once

#include <cstdint>

namespace server {

class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since 1970-01-01 00:00:00 UTC.
    virtual std::int64_t NowMs() const = 0;
    std::int64_t NowSeconds() const { return NowMs() / 1000; }
};

} // namespace server
