// Shorthand for the current engine's clocks.
#include "platform/engine/Time.h"

#include "platform/engine/Engine.h"

namespace engine {
namespace {

// Forwards static calls to the FrameTime of the current engine. The engine is fetched again on
// each call and no reference is kept, so the values follow whichever engine Engine::Instance()
// returns. Setters write to the same FrameTime the getters read, so a new time scale or target
// rate is shared by all callers.
FrameTime& Current()
{
    return Engine::Instance().GetTime();
}

} // namespace

double Time::RealtimeSinceStartup()
{
    return Current().RealtimeSinceStartup();
}
double Time::GameTime()
{
    return Current().GameTime();
}
double Time::DeltaTime()
{
    return Current().DeltaTime();
}
double Time::UnscaledTime()
{
    return Current().UnscaledTime();
}
double Time::UnscaledDeltaTime()
{
    return Current().UnscaledDeltaTime();
}
double Time::TimeScale()
{
    return Current().TimeScale();
}
void Time::SetTimeScale(double scale)
{
    Current().SetTimeScale(scale);
}
std::uint64_t Time::FrameCount()
{
    return Current().FrameCount();
}
Clock::WallTime Time::UtcNow()
{
    return Current().UtcNow();
}
LocalTime Time::LocalNow()
{
    return Current().LocalNow();
}
int Time::TargetFrameRate()
{
    return Current().TargetFrameRate();
}
void Time::SetTargetFrameRate(int framesPerSecond)
{
    Current().SetTargetFrameRate(framesPerSecond);
}

} // namespace engine
