// Shorthand for game code: the current engine's clocks.
//
//     const double now = engine::Time::RealtimeSinceStartup();   // real seconds, runs in the background
//     position += speed * engine::Time::DeltaTime();               // scaled seconds of this frame
#pragma once

#include <cstdint>

#include "platform/engine/Clock.h"
#include "platform/engine/FrameTime.h"

namespace engine {

class Time {
public:
    static double RealtimeSinceStartup();
    static double GameTime();
    static double DeltaTime();
    static double UnscaledTime();
    static double UnscaledDeltaTime();
    static double TimeScale();
    static void SetTimeScale(double scale);
    static std::uint64_t FrameCount();
    static Clock::WallTime UtcNow();
    static LocalTime LocalNow();
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
};

} // namespace engine
