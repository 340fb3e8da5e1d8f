// The coroutine type of frame-stepped routines: ownership of the coroutine
// frame, nesting and the hand-back to the caller when a routine ends.
#include "platform/engine/Routine.h"

#include <cassert>

#include "platform/engine/RoutineState.h"

namespace engine {

// A nested routine hands control straight to its caller's frame, so long chains of nested routines
// do not grow the stack. Only the outermost one, which has no continuation, marks the state
// finished; its exception goes there because no routine awaits it.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(CoroutineHandle finished) noexcept
{
    auto& promise = finished.promise();
    if (promise.continuation) {
        promise.state->SetLeaf(promise.continuation);
        return promise.continuation;
    }
    promise.state->MarkFinished(promise.exception);
    return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& other) noexcept
{
    if (this != &other) {
        if (handle) {
            handle.destroy();
        }
        handle = std::exchange(other.handle, {});
    }
    return *this;
}

Routine::~Routine()
{
    if (handle) {
        handle.destroy();
    }
}

std::coroutine_handle<> Routine::await_suspend(CoroutineHandle caller) noexcept
{
    auto& promise = handle.promise();
    assert(caller.promise().state != nullptr && "a routine awaited outside a started routine");
    // The nested frame needs the shared state before it runs, since its own waits find the
    // scheduler through it.
    promise.state = caller.promise().state;
    promise.continuation = caller;
    promise.state->SetLeaf(handle);
    return handle;
}

void Routine::await_resume() const
{
    // The exception surfaces inside the caller's body, which may catch it.
    if (handle && handle.promise().exception) {
        std::rethrow_exception(handle.promise().exception);
    }
}

} // namespace engine
