// The programs' frame waiter: sleeps on the real clock. An idle wait blocks on
// a condition that a wake signals, or, once a window has handed over its event
// queue, on that queue, so input and posted work both end it.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/engine/FrameWaiter.h"

namespace engine {

class RealTimeWaiter final : public FrameWaiter {
public:
    bool Wait(double seconds, WaitEnd end) override;
    void Wake() override;
    void SetEventQueue(EventWait wait, std::function<void()> wake) override;

private:
    std::mutex mutex;
    std::condition_variable wakeSignal;
    bool wakePending = false;
    EventWait eventWait;
    std::function<void()> eventWake;
};

} // namespace engine
