// The engine's view of time for one run: real time since start-up, scaled game
// time with its frame delta and time scale, the frame count, the device's wall
// clock, and the target frame rate of the real loop. Owned by the Engine.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/engine/Clock.h"

namespace engine {

using LocalTime = std::chrono::local_time<std::chrono::system_clock::duration>;

class FrameTime {
public:
    // maxDeltaTime caps one frame's delta, so a stall does not leap game time.
    FrameTime(const Clock& clock, double maxDeltaTime);

    // Seconds since the engine started, read live from the clock. Runs on while
    // the app is paused and never goes back.
    double RealtimeSinceStartup() const;

    // Scaled seconds of played frames; stops while the app is paused.
    double GameTime() const { return gameTime; }
    double DeltaTime() const { return deltaTime; }
    // Unscaled seconds of played frames and the current frame's unscaled delta.
    double UnscaledTime() const { return unscaledTime; }
    double UnscaledDeltaTime() const { return unscaledDeltaTime; }
    // The part of this frame's unscaled delta that the loop spent asleep
    // before the frame because nothing needed one (0 at the target frame
    // rate). Something started during this frame did not exist then: it
    // counts only the delta minus this (tweens and sounds do).
    double IdleTime() const { return idleTime; }
    double ScaledIdleTime() const { return idleTime * timeScale; }
    // Real seconds since this frame (the last one, between frames) began.
    double SinceFrameStart() const { return RealtimeSinceStartup() - lastFrameRealtime; }

    double TimeScale() const { return timeScale; }
    void SetTimeScale(double scale);

    // Frames begun so far; the first frame is frame 1.
    std::uint64_t FrameCount() const { return frameCount; }

    Clock::WallTime UtcNow() const { return clock.UtcNow(); }
    LocalTime LocalNow() const;

    int TargetFrameRate() const { return targetFrameRate; }
    void SetTargetFrameRate(int framesPerSecond);
    int VSyncCount() const { return vSyncCount; }
    void SetVSyncCount(int count) { vSyncCount = count; }

    double MaxDeltaTime() const { return maxDeltaTime; }
    void SetMaxDeltaTime(double seconds) { maxDeltaTime = seconds; }

    const Clock& GetClock() const { return clock; }

    // Frame loop hooks. idleSeconds: how long the loop slept past the frame's
    // slot because nothing needed a frame.
    void BeginFrame(double idleSeconds = 0.0);
    // After a pause the first frame's delta starts from the resume, not from
    // the last frame before the pause.
    void Resume();

private:
    const Clock& clock;
    const double startMonotonic;
    double maxDeltaTime;
    mutable std::atomic<double> lastRealtime{ 0.0 };
    double lastFrameRealtime = 0.0;
    double gameTime = 0.0;
    double deltaTime = 0.0;
    double unscaledTime = 0.0;
    double unscaledDeltaTime = 0.0;
    double idleTime = 0.0;
    double timeScale = 1.0;
    std::uint64_t frameCount = 0;
    int targetFrameRate = 60;
    int vSyncCount = 0;
};

} // namespace engine
