// Ordered per-frame hooks of other layers.
#include "platform/engine/FrameSystems.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace engine {

FrameSystems::SystemId FrameSystems::Add(
    FramePhase phase, std::string name, std::function<void()> run, int order)
{
    const SystemId id = nextId++;
    if (running > 0) {
        // Joins after the current pass, so the pass never sees the list shift under it.
        pendingAdds.push_back(System{ id, phase, order, std::move(name), std::move(run) });
        return id;
    }
    Insert(System{ id, phase, order, std::move(name), std::move(run) });
    return id;
}

void FrameSystems::Insert(System system)
{
    const auto position = std::find_if(systems.begin(), systems.end(),
        [&](const System& other) { return other.phase == system.phase && other.order > system.order; });
    systems.insert(position, std::move(system));
}

void FrameSystems::Remove(SystemId id)
{
    for (auto& system : systems) {
        if (system.id == id) {
            system.removed = true;
        }
    }
    std::erase_if(pendingAdds, [&](const System& system) { return system.id == id; });
    if (running == 0) {
        std::erase_if(systems, [](const System& system) { return system.removed; });
    }
}

bool FrameSystems::Contains(SystemId id) const
{
    const auto matches = [&](const System& system) { return system.id == id && !system.removed; };
    return std::any_of(systems.begin(), systems.end(), matches)
        || std::any_of(pendingAdds.begin(), pendingAdds.end(), matches);
}

void FrameSystems::Run(FramePhase phase)
{
    ++running;
    // Indexes, not iterators: a system may add another while it runs.
    for (auto& system : systems) {
        if (system.phase == phase && !system.removed) {
            RunGuardedDescribed([&] { return "frame system " + system.name; }, system.run);
        }
    }
    --running;
    if (running == 0) {
        std::erase_if(systems, [](const System& system) { return system.removed; });
        for (auto& added : pendingAdds) {
            Insert(std::move(added));
        }
        pendingAdds.clear();
    }
}

} // namespace engine
