// The default clock reads the system clock.
#include "server/Clock.h"

#include <chrono>

namespace server {

Clock::Clock()
    : source([] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch())
            .count();
    })
{
}

} // namespace server
