// A clock that only moves when a test tells it to. Monotonic time and the wall
// clock advance together; both are kept in whole nanoseconds so that sums of
// frame steps do not drift. Safe to read from any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/engine/Clock.h"

namespace engine {

class SimulatedClock final : public Clock {
public:
    // Starts at monotonic 0 and at 2025-01-01 00:00:00 UTC, in UTC's zone.
    SimulatedClock();

    void Advance(double seconds);
    void SetUtc(WallTime utc);
    void SetUtcOffset(std::chrono::seconds offset);

    double MonotonicSeconds() const override;
    WallTime UtcNow() const override;
    std::chrono::seconds UtcOffset() const override;

private:
    std::atomic<std::int64_t> monotonicNanos{ 0 };
    std::atomic<std::int64_t> utcNanos;
    std::atomic<std::int64_t> offsetSeconds{ 0 };
};

} // namespace engine
