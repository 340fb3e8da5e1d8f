// A weak handle to a started routine: stop it, or ask whether it still runs.
#pragma once

#include <memory>

namespace engine {

class RoutineState;

class RoutineHandle {
public:
    RoutineHandle() = default;

    // Ends the routine and whatever it awaits. A routine that stops itself ends
    // at its next wait. Does nothing once it has ended.
    void Stop() const;
    bool IsRunning() const;

    bool operator==(const RoutineHandle& other) const
    {
        return !state.owner_before(other.state) && !other.state.owner_before(state);
    }

private:
    friend class RoutineScheduler;
    explicit RoutineHandle(std::weak_ptr<RoutineState> state)
        : state(std::move(state))
    {
    }

    std::weak_ptr<RoutineState> state;
};

} // namespace engine
