// The result of a database operation, completed later on the main thread:
// pollable atomic flags, a result or an error, and continuations.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/realtime/DatabaseError.h"

namespace backend {

template <class T> class TaskCompletion;

template <class T> class Task {
public:
    using Continuation = std::function<void(const Task<T>&)>;

    Task() = default;

    bool IsValid() const { return state != nullptr; }
    // Set on the main thread when the completion runs; readable from any thread.
    bool IsCompleted() const { return state && state->completed.load(); }
    bool IsFaulted() const { return state && state->faulted.load(); }
    bool IsCanceled() const { return state && state->canceled.load(); }
    bool IsCompletedSuccessfully() const { return IsCompleted() && !IsFaulted() && !IsCanceled(); }

    // The result of a successful task; throws std::logic_error otherwise.
    const T& Result() const
    {
        if (!IsCompletedSuccessfully()) {
            throw std::logic_error("the task has no result");
        }
        return *state->result;
    }
    // The error of a faulted or cancelled task.
    std::optional<realtime::DatabaseError> Error() const
    {
        if (!state || !IsCompleted()) {
            return std::nullopt;
        }
        return state->error;
    }

    // Runs continuation on the main thread once the task completes (at the next
    // drain when it already has). An exception it throws is logged.
    void ContinueWith(Continuation continuation) const
    {
        const std::lock_guard lock(state->mutex);
        if (state->completed) {
            auto self = *this;
            state->queue->Post([self, continuation = std::move(continuation)] {
                engine::RunGuarded("database task continuation", [&] { continuation(self); });
            });
            return;
        }
        state->continuations.push_back(std::move(continuation));
    }

private:
    friend class TaskCompletion<T>;
    struct State {
        engine::MainThreadQueue* queue = nullptr;
        std::atomic<bool> completed{ false };
        std::atomic<bool> faulted{ false };
        std::atomic<bool> canceled{ false };
        std::atomic<bool> settled{ false };
        std::mutex mutex;
        std::optional<T> result;
        std::optional<realtime::DatabaseError> error;
        std::vector<Continuation> continuations;
    };
    explicit Task(std::shared_ptr<State> state)
        : state(std::move(state))
    {
    }
    std::shared_ptr<State> state;
};

// The producing side: completes its task once, from any thread, through the
// main-thread queue (never inside the call that started the work).
template <class T> class TaskCompletion {
public:
    explicit TaskCompletion(engine::MainThreadQueue& queue)
        : state(std::make_shared<typename Task<T>::State>())
    {
        state->queue = &queue;
    }

    Task<T> GetTask() const { return Task<T>(state); }

    // Each returns false when the task was already settled.
    bool SetResult(T result)
    {
        return Settle([&](auto& s) { s.result = std::move(result); });
    }
    bool SetError(realtime::DatabaseError error)
    {
        return Settle([&](auto& s) {
            s.error = std::move(error);
            s.faulted = true;
        });
    }
    bool SetCanceled(realtime::DatabaseError error)
    {
        return Settle([&](auto& s) {
            s.error = std::move(error);
            s.canceled = true;
        });
    }

private:
    // The outcome is staged now and published on the main thread, where the
    // completed flag goes up and the continuations run.
    template <class Fill> bool Settle(Fill fill)
    {
        if (state->settled.exchange(true)) {
            return false;
        }
        auto staging = std::make_shared<typename Task<T>::State>();
        fill(*staging);
        auto shared = state;
        shared->queue->Post([shared, staging] {
            std::vector<typename Task<T>::Continuation> continuations;
            {
                const std::lock_guard lock(shared->mutex);
                shared->result = std::move(staging->result);
                shared->error = std::move(staging->error);
                shared->faulted = staging->faulted.load();
                shared->canceled = staging->canceled.load();
                shared->completed = true;
                continuations.swap(shared->continuations);
            }
            const Task<T> task(shared);
            for (auto& continuation : continuations) {
                engine::RunGuarded("database task continuation", [&] { continuation(task); });
            }
        });
        return true;
    }

    std::shared_ptr<typename Task<T>::State> state;
};

using VoidTask = Task<std::monostate>;

} // namespace backend
