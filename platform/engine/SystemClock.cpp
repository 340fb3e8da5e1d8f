// The real clocks of the device.
#include "platform/engine/SystemClock.h"

#include <ctime>

namespace engine {

// Reads the platform's clocks afresh on each call and keeps no state.
double SystemClock::MonotonicSeconds() const
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

Clock::WallTime SystemClock::UtcNow() const
{
    return std::chrono::system_clock::now();
}

std::chrono::seconds SystemClock::UtcOffset() const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC and includes any daylight saving in force now.
    return std::chrono::seconds(local.tm_gmtoff);
}

} // namespace engine
