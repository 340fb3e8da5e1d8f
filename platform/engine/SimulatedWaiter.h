// The tests' frame waiter: a wait moves the simulated clock on at once, unless
// a wake is pending, which ends an idle wait with no time passing. A window's
// event queue is ignored, so a test that opens one never sleeps for real.
#pragma once

#include <atomic>
#include <memory>

#include "platform/engine/FrameWaiter.h"
#include "platform/engine/SimulatedClock.h"

namespace engine {

class SimulatedWaiter final : public FrameWaiter {
public:
    explicit SimulatedWaiter(std::shared_ptr<SimulatedClock> clock);

    bool Wait(double seconds, WaitEnd end) override;
    void Wake() override { wakePending = true; }
    void SetEventQueue(EventWait, std::function<void()>) override { }

private:
    std::shared_ptr<SimulatedClock> clock;
    std::atomic<bool> wakePending{ false };
};

} // namespace engine
