// What a routine can co_await besides another routine: the next frame, scaled
// or real seconds, a condition checked once per frame, or the end of the frame.
// Every wait but EndOfFrame resumes on a later frame than the one it began in,
// even a wait of zero seconds or for a condition that already holds. EndOfFrame
// resumes at the end of the frame it began in (the next one when it began in
// that frame's end-of-frame step).
#pragma once

#include <functional>

#include "platform/engine/Routine.h"
#include "platform/engine/RoutineState.h"

namespace engine {

class Wait {
public:
    Wait(WaitKind kind, double seconds, std::function<bool()> predicate = {})
        : kind(kind)
        , seconds(seconds)
        , predicate(std::move(predicate))
    {
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::CoroutineHandle waiting);
    void await_resume() const noexcept { }

    WaitKind Kind() const { return kind; }
    double Seconds() const { return seconds; }

private:
    friend class RoutineScheduler;

    WaitKind kind;
    double seconds;
    std::function<bool()> predicate;
};

// Resumes in the next frame's routine step.
inline Wait NextFrame()
{
    return Wait(WaitKind::NextFrame, 0.0);
}
// Resumes once this many seconds of scaled game time have passed (time stops while paused).
inline Wait WaitSeconds(double seconds)
{
    return Wait(WaitKind::ScaledSeconds, seconds);
}
// Resumes once this many seconds of real time have passed (time in the background counts).
inline Wait WaitRealSeconds(double seconds)
{
    return Wait(WaitKind::RealSeconds, seconds);
}
// Resumes in the first later frame at which the condition holds; checked once per frame.
inline Wait WaitUntil(std::function<bool()> condition)
{
    return Wait(WaitKind::Until, 0.0, std::move(condition));
}
// Resumes in the first later frame at which the condition no longer holds.
inline Wait WaitWhile(std::function<bool()> condition)
{
    return Wait(WaitKind::Until, 0.0, [condition = std::move(condition)] { return !condition(); });
}
// Resumes at the end of this frame, after the per-frame systems and before
// rendering; awaited during the end-of-frame step, at the end of the next frame.
inline Wait EndOfFrame()
{
    return Wait(WaitKind::EndOfFrame, 0.0);
}

} // namespace engine
