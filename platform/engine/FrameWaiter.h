// How the frame loop passes the time between frames. It waits for the next
// frame's slot, and, when nothing needs a frame, until the next moment
// something is due; that second kind of wait ends early when it is woken
// (work posted to the main thread, input reaching the window). The programs
// use RealTimeWaiter; tests use SimulatedWaiter, which moves their clock.
#pragma once

#include <functional>

namespace engine {

enum class WaitEnd {
    // Only the time ends the wait (the frame slot of a paced frame).
    AtTime,
    // The time, or a wake, whichever comes first (an idle app).
    AtTimeOrWake,
};

class FrameWaiter {
public:
    // Blocks on an outside event queue: waits up to seconds, true when an event is there.
    using EventWait = std::function<bool(double seconds)>;

    virtual ~FrameWaiter() = default;

    // Passes up to seconds; true when a wake ended it early. A wake that
    // came before the call ends an AtTimeOrWake wait at once.
    virtual bool Wait(double seconds, WaitEnd end) = 0;
    // Safe from any thread: ends the current or next AtTimeOrWake wait.
    virtual void Wake() = 0;
    // A window hands over its event queue so that its input ends a wait; wake
    // then has to reach that queue too. Empty functions give the plain wait
    // back. A waiter that does not pass real time ignores it.
    virtual void SetEventQueue(EventWait wait, std::function<void()> wake) = 0;
};

} // namespace engine
