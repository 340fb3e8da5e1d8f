// A clock that tests advance by hand.
#include "platform/engine/SimulatedClock.h"

#include <cassert>
#include <cmath>

namespace engine {
namespace {

// Keeps simulated time as two nanosecond counters, monotonic and wall, that move together when
// advanced. Setting the wall time leaves the monotonic count alone, so a test can shift the date
// without disturbing measured intervals.
constexpr std::int64_t START_UTC_SECONDS = 1735689600; // 2025-01-01 00:00:00 UTC
constexpr double NANOS_PER_SECOND = 1e9;

} // namespace

SimulatedClock::SimulatedClock()
    : utcNanos(START_UTC_SECONDS * 1'000'000'000LL)
{
}

void SimulatedClock::Advance(double seconds)
{
    assert(seconds >= 0 && "the simulated clock never goes back");
    // Rounded to the nearest nanosecond, so a step of 1/60 s adds 16,666,667 each time.
    const auto nanos = static_cast<std::int64_t>(std::llround(seconds * NANOS_PER_SECOND));
    monotonicNanos += nanos;
    utcNanos += nanos;
}

void SimulatedClock::SetUtc(WallTime utc)
{
    utcNanos = std::chrono::duration_cast<std::chrono::nanoseconds>(utc.time_since_epoch()).count();
}

void SimulatedClock::SetUtcOffset(std::chrono::seconds offset)
{
    offsetSeconds = offset.count();
}

double SimulatedClock::MonotonicSeconds() const
{
    return static_cast<double>(monotonicNanos.load()) / NANOS_PER_SECOND;
}

Clock::WallTime SimulatedClock::UtcNow() const
{
    const std::chrono::nanoseconds since(utcNanos.load());
    return WallTime(std::chrono::duration_cast<WallTime::duration>(since));
}

std::chrono::seconds SimulatedClock::UtcOffset() const
{
    return std::chrono::seconds(offsetSeconds.load());
}

} // namespace engine
