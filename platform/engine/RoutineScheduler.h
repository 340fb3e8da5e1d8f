// Runs the started routines: resumes each one whose wait is over, once per
// frame, in the order they were started, and ends those whose owner is gone.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/engine/RoutineState.h"

namespace engine {

class Component;
class FrameTime;
class Wait;

class RoutineScheduler {
public:
    // callbackDepth counts engine callbacks in progress (the engine defers
    // destruction while it is above zero); routine steps count as callbacks.
    RoutineScheduler(const FrameTime& time, int& callbackDepth);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Starts a routine and runs it at once up to its first wait. owner may be
    // null (the routine then runs until it ends or is stopped).
    RoutineHandle Start(Routine routine, const Component* owner);
    // Same, for a callable returning a Routine (a lambda): the callable is kept
    // alive while the routine runs, so its captures stay valid.
    RoutineHandle Start(std::function<Routine()> factory, const Component* owner);

    void Stop(RoutineState& state);
    void StopAll();

    // The routine step of a frame, and the end-of-frame step.
    void Tick();
    void TickEndOfFrame();

    std::size_t RunningCount() const;
    // Seconds from now until a routine is due: 0 when one waits for a frame or
    // a condition, NO_FRAME_DUE when none waits on the clock either.
    double SecondsUntilDue() const;

private:
    friend class Wait;

    RoutineHandle Launch(std::shared_ptr<RoutineState> state);
    void Suspend(RoutineState& state, std::coroutine_handle<> frame, Wait& wait);
    bool IsReady(RoutineState& state);
    void Resume(RoutineState& state);
    void Release(RoutineState& state);
    void Compact();
    static std::string Describe(const RoutineState& state);

    const FrameTime& time;
    int& callbackDepth;
    std::vector<std::shared_ptr<RoutineState>> states;
    bool inEndOfFrame = false;
    bool ticking = false;
};

} // namespace engine
