// One started routine as the scheduler sees it: the coroutine frames it owns,
// the innermost frame to resume, what it waits for, and who owns it.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "platform/engine/Routine.h"

namespace engine {

class Component;
class RoutineScheduler;

enum class WaitKind { None, NextFrame, ScaledSeconds, RealSeconds, Until, EndOfFrame };

class RoutineState {
public:
    RoutineState(RoutineScheduler& scheduler, const Component* owner);
    RoutineState(const RoutineState&) = delete;
    RoutineState& operator=(const RoutineState&) = delete;

    void SetLeaf(std::coroutine_handle<> frame) { leaf = frame; }
    void MarkFinished(std::exception_ptr error);

    bool IsFinished() const { return finished; }
    RoutineScheduler& Scheduler() const { return scheduler; }

private:
    friend class RoutineScheduler;

    RoutineScheduler& scheduler;
    // Keeps a started lambda (and its captures) alive while its frames run;
    // declared before root so the frames go first.
    std::unique_ptr<std::function<Routine()>> factory;
    Routine root;
    std::coroutine_handle<> leaf;

    WaitKind waitKind = WaitKind::None;
    double deadline = 0.0;
    std::function<bool()> predicate;
    std::uint64_t waitFrame = 0;
    bool waitedAtEndOfFrame = false;

    bool finished = false;
    bool running = false;
    bool stopRequested = false;
    std::exception_ptr exception;

    const Component* owner;
    std::weak_ptr<const void> ownerToken;
};

} // namespace engine
