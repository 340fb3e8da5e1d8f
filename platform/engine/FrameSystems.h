// Ordered per-frame hooks that other layers plug into the frame loop without
// editing the engine: input, tweens, rendering and the like. Each runs behind
// the callback boundary. Layers also tell the loop when they next need a
// frame, so an idle app sleeps instead of drawing the same picture again.
#pragma once

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace engine {

// Where in the frame a system runs:
// Input -> (main-thread queue) -> PreUpdate -> (Start and Update of components) -> PostUpdate
// -> (each physics step: components' PhysicsStep, then Physics) -> (routines) -> Late
// -> (end-of-frame routines, destruction, scene loads) -> Render.
enum class FramePhase { Input, PreUpdate, PostUpdate, Physics, Late, Render };

// "Nothing of mine needs a frame": the answer of a layer with nothing waiting.
inline constexpr double NO_FRAME_DUE = std::numeric_limits<double>::infinity();

class FrameSystems {
public:
    using SystemId = int;
    // Seconds after the last frame began until the layer needs another one
    // (what a layer that stepped in that frame knows): 0 while something moves.
    using DueQuery = std::function<double()>;

    // Within a phase, systems run by ascending order, then in the order added.
    SystemId Add(FramePhase phase, std::string name, std::function<void()> run, int order = 0);
    // Asked after every frame; Remove takes it away like a system.
    SystemId AddDueQuery(std::string name, DueQuery query);
    // Safe to call from inside a running system.
    void Remove(SystemId id);
    bool Contains(SystemId id) const;

    void Run(FramePhase phase);
    // The soonest answer of the due queries, in their terms; NO_FRAME_DUE when
    // none waits. A query that throws is logged and counts as due now.
    double SecondsUntilDue();

private:
    struct System {
        SystemId id;
        FramePhase phase;
        int order;
        std::string name;
        std::function<void()> run;
        bool removed = false;
    };
    struct Query {
        SystemId id;
        std::string name;
        DueQuery query;
    };

    void Insert(System system);

    std::vector<System> systems;
    std::vector<System> pendingAdds;
    std::vector<Query> queries;
    SystemId nextId = 1;
    int running = 0;
};

} // namespace engine
