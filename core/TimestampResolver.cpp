// The server clock on the engine's real time since start-up.
#include "core/TimestampResolver.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "core/Logger.h"
#include "platform/engine/Time.h"

void TimestampResolver::ResetTo(std::int64_t serverTimeStamp)
{
    ServerTime = serverTimeStamp;
    LocalTime = GetNow();
    Logger::Log("TR: ServerTime: " + std::to_string(ServerTime));
    Logger::Log("TR: LocalTime: " + std::to_string(LocalTime));
}

std::int64_t TimestampResolver::GetServerCurrentTimestamp()
{
    AssertServerTime();
    return GetNow() + ServerTime - LocalTime;
}

std::int64_t TimestampResolver::GetDifference(std::int64_t timeStamp)
{
    return timeStamp - GetServerCurrentTimestamp();
}

std::int64_t TimestampResolver::GetNow()
{
    // Whole microseconds first, so that 0.29 s reads as 290 ms and not as 289.
    const auto micros = std::llround(engine::Time::RealtimeSinceStartup() * 1'000'000.0);
    return micros / 1000;
}

void TimestampResolver::AssertServerTime()
{
    if (ServerTime == 0) {
        throw std::logic_error("ServerTime is not set");
    }
}
