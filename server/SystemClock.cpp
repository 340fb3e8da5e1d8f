// The system clock in milliseconds.
#include "server/SystemClock.h"

#include <chrono>

namespace server {

std::int64_t SystemClock::NowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace server
