// The engine's view of time for one run.
#include "platform/engine/FrameTime.h"

#include <algorithm>
#include <cassert>

namespace engine {

// Keeps two kinds of time: a live reading that other threads may take, and per-frame totals that
// move only when BeginFrame runs. BeginFrame turns the gap since the last frame into a capped
// delta and adds it, scaled, to game time. Resume moves the gap's start, so paused time is not
// counted.
FrameTime::FrameTime(const Clock& clock, double maxDeltaTime)
    : clock(clock)
    , startMonotonic(clock.MonotonicSeconds())
    , maxDeltaTime(maxDeltaTime)
{
}

double FrameTime::RealtimeSinceStartup() const
{
    const double now = clock.MonotonicSeconds() - startMonotonic;
    double last = lastRealtime.load();
    // A failed exchange reloads last, so the loop ends once another thread has stored a reading at
    // least as late.
    while (now > last && !lastRealtime.compare_exchange_weak(last, now)) { }
    return std::max(now, last);
}

void FrameTime::SetTimeScale(double scale)
{
    assert(scale >= 0 && "time scale cannot be negative");
    timeScale = std::max(0.0, scale);
}

LocalTime FrameTime::LocalNow() const
{
    return LocalTime(clock.UtcNow().time_since_epoch() + clock.UtcOffset());
}

void FrameTime::SetTargetFrameRate(int framesPerSecond)
{
    targetFrameRate = std::max(1, framesPerSecond);
}

void FrameTime::BeginFrame(double idleSeconds)
{
    const double now = RealtimeSinceStartup();
    unscaledDeltaTime = std::clamp(now - lastFrameRealtime, 0.0, maxDeltaTime);
    idleTime = std::clamp(idleSeconds, 0.0, unscaledDeltaTime);
    // Takes the true time, not the capped one: with a cap of 0.1, a 0.5 s stall counts as 0.1 and
    // the other 0.4 is dropped, not carried into the next frame.
    lastFrameRealtime = now;
    deltaTime = unscaledDeltaTime * timeScale;
    unscaledTime += unscaledDeltaTime;
    gameTime += deltaTime;
    ++frameCount;
}

void FrameTime::Resume()
{
    lastFrameRealtime = RealtimeSinceStartup();
}

} // namespace engine
