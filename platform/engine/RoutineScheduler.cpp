// Runs the started routines frame by frame.
#include "platform/engine/RoutineScheduler.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/engine/Component.h"
#include "platform/engine/DepthScope.h"
#include "platform/engine/FrameSystems.h"
#include "platform/engine/FrameTime.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"

namespace engine {
namespace {

// Frame deltas are sums of doubles; a wait that is due "now" must not slip a frame.
constexpr double TIME_EPSILON = 1e-9;

} // namespace

RoutineState::RoutineState(RoutineScheduler& scheduler, const Component* owner)
    : scheduler(scheduler)
    , owner(owner)
{
    // Both fields are needed later: a null owner means nobody owns the routine, while a set owner
    // with an expired token means the owner is gone.
    if (owner != nullptr) {
        ownerToken = owner->LifeToken();
    }
}

// Reached from the root frame's final suspend, while that frame still exists. Nothing is freed
// here; Resume sees the flag once control is back and releases the frames.
void RoutineState::MarkFinished(std::exception_ptr error)
{
    finished = true;
    exception = std::move(error);
}

// Returning void leaves the coroutine suspended and hands control back to the resume call in
// Resume. The waiting frame may be a nested one; it shares the state of its root.
void Wait::await_suspend(Routine::CoroutineHandle waiting)
{
    auto* state = waiting.promise().state;
    assert(state != nullptr && "a wait awaited outside a started routine");
    state->Scheduler().Suspend(*state, waiting, *this);
}

std::string RoutineScheduler::Describe(const RoutineState& state)
{
    // The owner pointer may dangle, so the name is read only while the token is alive.
    if (state.owner != nullptr && !state.ownerToken.expired()) {
        return "routine on '" + state.owner->Name() + "'";
    }
    return "routine";
}

RoutineScheduler::RoutineScheduler(const FrameTime& time, int& callbackDepth)
    : time(time)
    , callbackDepth(callbackDepth)
{
}

RoutineScheduler::~RoutineScheduler()
{
    StopAll();
}

RoutineHandle RoutineScheduler::Start(Routine routine, const Component* owner)
{
    if (!routine.IsValid() || routine.IsDone()) {
        return {};
    }
    auto state = std::make_shared<RoutineState>(*this, owner);
    state->root = std::move(routine);
    return Launch(std::move(state));
}

RoutineHandle RoutineScheduler::Start(std::function<Routine()> factory, const Component* owner)
{
    if (!factory) {
        return {};
    }
    auto state = std::make_shared<RoutineState>(*this, owner);
    // The callable moves into the state before it is called: a coroutine lambda reaches its
    // captures through the callable object, which must stay in place until the frames are gone.
    state->factory = std::make_unique<std::function<Routine()>>(std::move(factory));
    state->root = (*state->factory)();
    if (!state->root.IsValid()) {
        return {};
    }
    return Launch(std::move(state));
}

RoutineHandle RoutineScheduler::Launch(std::shared_ptr<RoutineState> state)
{
    // The promise needs its state before the first step, because a wait or the final suspend in
    // that step reads it.
    state->root.handle.promise().state = state.get();
    state->leaf = state->root.handle;
    states.push_back(state);
    Resume(*state);
    if (state->finished) {
        return {};
    }
    return RoutineHandle(state);
}

void RoutineScheduler::Suspend(RoutineState& state, std::coroutine_handle<> frame, Wait& wait)
{
    state.leaf = frame;
    state.waitKind = wait.kind;
    state.waitFrame = time.FrameCount();
    state.waitedAtEndOfFrame = inEndOfFrame;
    state.predicate = std::move(wait.predicate);
    switch (wait.kind) {
    case WaitKind::ScaledSeconds:
        state.deadline = time.GameTime() + wait.seconds;
        break;
    case WaitKind::RealSeconds:
        state.deadline = time.RealtimeSinceStartup() + wait.seconds;
        break;
    default:
        state.deadline = 0.0;
        break;
    }
}

bool RoutineScheduler::IsReady(RoutineState& state)
{
    // End-of-frame waits are checked only in the end-of-frame step, and the other kinds only in
    // the ordinary one.
    if (inEndOfFrame != (state.waitKind == WaitKind::EndOfFrame)) {
        return false;
    }
    const bool laterFrame = time.FrameCount() > state.waitFrame;
    switch (state.waitKind) {
    case WaitKind::None:
        return false;
    case WaitKind::NextFrame:
        return laterFrame;
    case WaitKind::ScaledSeconds:
        // Ten frames of 0.1 add up to 0.9999999999999999, so without the tolerance a wait due at
        // 1.0 would take an eleventh.
        return laterFrame && time.GameTime() + TIME_EPSILON >= state.deadline;
    case WaitKind::RealSeconds:
        return laterFrame && time.RealtimeSinceStartup() + TIME_EPSILON >= state.deadline;
    case WaitKind::EndOfFrame:
        // A wait begun in the ordinary step of frame 7 ends in the end-of-frame step of frame 7;
        // one begun in that end-of-frame step holds until the one of frame 8.
        return laterFrame || !state.waitedAtEndOfFrame;
    case WaitKind::Until: {
        if (!laterFrame) {
            return false;
        }
        bool holds = false;
        const DepthScope scope(callbackDepth);
        const bool ok = RunGuardedDescribed(
            [&] { return "wait condition of " + Describe(state); }, [&] { holds = state.predicate(); });
        if (!ok) {
            Stop(state);
            return false;
        }
        return holds;
    }
    }
    return false;
}

void RoutineScheduler::Resume(RoutineState& state)
{
    state.waitKind = WaitKind::None;
    state.predicate = nullptr;
    state.running = true;
    {
        const DepthScope scope(callbackDepth);
        // Resuming the leaf continues the innermost routine; when it ends, its callers go on
        // within this same call, until one of them waits or the root finishes.
        RunGuardedDescribed([&] { return "step of " + Describe(state); }, [&] { state.leaf.resume(); });
    }
    state.running = false;
    if (state.finished) {
        if (state.exception) {
            // The boundary logs it; the routine is over either way.
            RunGuardedDescribed([&] { return Describe(state) + " ended by an exception"; },
                [&] { std::rethrow_exception(state.exception); });
        }
        Release(state);
    } else if (state.stopRequested) {
        Release(state);
    }
}

void RoutineScheduler::Stop(RoutineState& state)
{
    if (state.finished) {
        return;
    }
    if (state.running) {
        // Its frame is on the stack: end it when it next suspends.
        state.stopRequested = true;
        return;
    }
    state.finished = true;
    Release(state);
}

void RoutineScheduler::Release(RoutineState& state)
{
    // Set first, so a Stop of this routine from one of the destructors below returns at once.
    state.finished = true;
    state.waitKind = WaitKind::None;
    // Destroying frames runs the routine's destructors, which may start or stop
    // other routines; move everything out first so this state stays consistent.
    auto factory = std::move(state.factory);
    auto root = std::move(state.root);
    auto predicate = std::move(state.predicate);
    state.leaf = {};
    // Destroying the root frame also destroys the nested routines it awaits, since their Routine
    // objects are held by the awaiting frames. The local factory outlives this line, so captures
    // stay valid for the frames' destructors.
    root = Routine();
    if (!ticking) {
        Compact();
    }
}

void RoutineScheduler::StopAll()
{
    // Compacting only at the end keeps the indexes valid while frames unwind
    // (their destructors may start or stop routines).
    const bool wasTicking = std::exchange(ticking, true);
    // The size is read anew each time round, so routines started by destructors are stopped as
    // well.
    for (std::size_t i = 0; i < states.size(); ++i) {
        const auto state = states[i];
        Stop(*state);
    }
    ticking = wasTicking;
    if (!ticking) {
        Compact();
    }
}

void RoutineScheduler::Tick()
{
    ticking = true;
    // Routines started during the pass are appended beyond this count; they have already taken
    // their first step in Launch.
    const std::size_t count = states.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto state = states[i];
        if (state->finished || state->running) {
            continue;
        }
        if (state->owner != nullptr && state->ownerToken.expired()) {
            Stop(*state);
            continue;
        }
        // Evaluating a condition can itself stop the routine, after which there is no frame to
        // resume.
        if (IsReady(*state) && !state->finished) {
            Resume(*state);
        }
    }
    ticking = false;
    Compact();
}

void RoutineScheduler::TickEndOfFrame()
{
    inEndOfFrame = true;
    Tick();
    inEndOfFrame = false;
}

std::size_t RoutineScheduler::RunningCount() const
{
    return static_cast<std::size_t>(
        std::count_if(states.begin(), states.end(), [](const auto& state) { return !state->finished; }));
}

double RoutineScheduler::SecondsUntilDue() const
{
    double due = NO_FRAME_DUE;
    for (const auto& state : states) {
        if (state->finished) {
            continue;
        }
        switch (state->waitKind) {
        case WaitKind::None:
            break;
        case WaitKind::ScaledSeconds:
            // Game time moves at frames: the deadline is so far after the last
            // one began. Stopped game time never brings it nearer.
            if (time.TimeScale() > 0.0) {
                // With a deadline of 12, game time at 10 and a scale of 2, the routine is due 1
                // real second after the frame began; if 0.25 seconds have passed since, 0.75
                // remain.
                const double afterFrame = (state->deadline - time.GameTime()) / time.TimeScale();
                due = std::min(due, std::max(0.0, afterFrame - time.SinceFrameStart()));
            }
            break;
        case WaitKind::RealSeconds:
            due = std::min(due, std::max(0.0, state->deadline - time.RealtimeSinceStartup()));
            break;
        case WaitKind::NextFrame:
        case WaitKind::Until:
        case WaitKind::EndOfFrame:
            return 0.0;
        }
    }
    return due;
}

void RoutineScheduler::Compact()
{
    std::erase_if(states, [](const auto& state) { return state->finished; });
}

} // namespace engine

namespace engine {

void RoutineHandle::Stop() const
{
    // The lock keeps the state alive through Stop, where compacting may drop the scheduler's own
    // reference.
    if (const auto live = state.lock()) {
        live->Scheduler().Stop(*live);
    }
}

bool RoutineHandle::IsRunning() const
{
    const auto live = state.lock();
    // A routine that has asked to stop itself still counts as running until its current step
    // returns.
    return live && !live->IsFinished();
}

} // namespace engine
