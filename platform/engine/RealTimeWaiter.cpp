// Real sleeps between frames, cut short by wakes or window events.
#include "platform/engine/RealTimeWaiter.h"

#include <chrono>
#include <thread>

namespace engine {

bool RealTimeWaiter::Wait(double seconds, WaitEnd end)
{
    const auto duration = std::chrono::duration<double>(seconds > 0.0 ? seconds : 0.0);
    if (end == WaitEnd::AtTime) {
        std::this_thread::sleep_for(duration);
        return false;
    }
    std::unique_lock lock(mutex);
    if (wakePending) {
        wakePending = false;
        return true;
    }
    if (!eventWait) {
        const bool woken = wakeSignal.wait_for(lock, duration, [this] { return wakePending; });
        wakePending = false;
        return woken;
    }
    const EventWait waitOnQueue = eventWait;
    lock.unlock();
    const bool event = waitOnQueue(seconds);
    lock.lock();
    // A wake during the wait also put an event in the queue; that one ended it, or ends the next.
    wakePending = false;
    return event;
}

void RealTimeWaiter::Wake()
{
    std::function<void()> reachQueue;
    {
        const std::lock_guard lock(mutex);
        wakePending = true;
        reachQueue = eventWake;
    }
    wakeSignal.notify_one();
    if (reachQueue) {
        reachQueue();
    }
}

void RealTimeWaiter::SetEventQueue(EventWait wait, std::function<void()> wake)
{
    const std::lock_guard lock(mutex);
    eventWait = std::move(wait);
    eventWake = std::move(wake);
}

} // namespace engine
