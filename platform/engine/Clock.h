// Where the engine reads time from: a monotonic clock and the device's wall
// clock. The programs use SystemClock; tests use SimulatedClock and move it.
#pragma once

#include <chrono>

namespace engine {

class Clock {
public:
    using WallTime = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;

    // Seconds on a steady clock with an arbitrary origin; never goes back.
    virtual double MonotonicSeconds() const = 0;
    // The device's wall clock in UTC.
    virtual WallTime UtcNow() const = 0;
    // Local time minus UTC at this moment (the device's time zone).
    virtual std::chrono::seconds UtcOffset() const = 0;
};

} // namespace engine
