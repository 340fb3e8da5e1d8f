// Ordered per-frame hooks that other layers plug into the frame loop without
// editing the engine: input, tweens, rendering and the like. Each runs behind
// the callback boundary.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Where in the frame a system runs:
// Input -> (main-thread queue) -> PreUpdate -> (Start and Update of components) -> PostUpdate
// -> (physics steps, routines) -> Late -> (end-of-frame routines, destruction, scene loads) -> Render.
enum class FramePhase { Input, PreUpdate, PostUpdate, Late, Render };

class FrameSystems {
public:
    using SystemId = int;

    // Within a phase, systems run by ascending order, then in the order added.
    SystemId Add(FramePhase phase, std::string name, std::function<void()> run, int order = 0);
    // Safe to call from inside a running system.
    void Remove(SystemId id);
    bool Contains(SystemId id) const;

    void Run(FramePhase phase);

private:
    struct System {
        SystemId id;
        FramePhase phase;
        int order;
        std::string name;
        std::function<void()> run;
        bool removed = false;
    };

    void Insert(System system);

    std::vector<System> systems;
    std::vector<System> pendingAdds;
    SystemId nextId = 1;
    int running = 0;
};

} // namespace engine
