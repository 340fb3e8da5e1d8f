// A frame-stepped routine: a C++20 coroutine that the engine resumes frame by
// frame. Write one as a function returning engine::Routine and co_await waits
// (see Wait.h) or other routines inside it:
//
//     engine::Routine Blink(engine::Handle<Label> label)
//     {
//         co_await engine::WaitSeconds(0.5);       // scaled game time
//         co_await engine::WaitUntil([&] { return ready; });
//         co_await FadeOut(label);                 // nested: runs to its end first
//     }
//
// A Routine does nothing until it is started (Component::StartRoutine or
// engine::StartRoutine) or awaited by a running routine. Starting runs its body
// at once up to its first wait. A nested routine resumes its caller in the
// frame it ends and passes its exception up to the caller's co_await.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

class RoutineState;

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using CoroutineHandle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(CoroutineHandle finished) noexcept;
        void await_resume() const noexcept { }
    };

    struct promise_type {
        // The started routine this frame belongs to; set when it starts or is awaited.
        RoutineState* state = nullptr;
        // The routine awaiting this one, resumed when this one ends.
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(CoroutineHandle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept { }
        void unhandled_exception() { exception = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept
        : handle(std::exchange(other.handle, {}))
    {
    }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool IsValid() const { return static_cast<bool>(handle); }
    bool IsDone() const { return !handle || handle.done(); }

    // Awaiting a routine runs it nested in the awaiting one.
    bool await_ready() const noexcept { return IsDone(); }
    std::coroutine_handle<> await_suspend(CoroutineHandle caller) noexcept;
    void await_resume() const;

private:
    friend class RoutineScheduler;
    explicit Routine(CoroutineHandle handle)
        : handle(handle)
    {
    }

    CoroutineHandle handle;
};

} // namespace engine
