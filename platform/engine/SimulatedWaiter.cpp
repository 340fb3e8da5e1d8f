// Waits that move the simulated clock.
#include "platform/engine/SimulatedWaiter.h"

namespace engine {

// Stands in for real sleeping by advancing a clock it shares with its creator.
SimulatedWaiter::SimulatedWaiter(std::shared_ptr<SimulatedClock> clock)
    : clock(std::move(clock))
{
}

bool SimulatedWaiter::Wait(double seconds, WaitEnd end)
{
    // The exchange uses up the wake; other kinds of wait leave it pending.
    if (end == WaitEnd::AtTimeOrWake && wakePending.exchange(false)) {
        return true;
    }
    if (seconds > 0.0) {
        clock->Advance(seconds);
    }
    return false;
}

} // namespace engine
