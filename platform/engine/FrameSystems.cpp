// Ordered per-frame hooks of other layers.
#include "platform/engine/FrameSystems.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"

namespace engine {

// Keeps the hooks of other layers in one list and runs those of a given phase, lowest order first,
// while separate due queries tell the loop how soon a frame is needed. The running count is above
// zero during a pass; additions then wait in pendingAdds and removals only set a flag, and the
// outermost Run applies both when it ends. Ids come from one counter for systems and queries, so
// Remove and Contains take either kind.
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

// Goes before the first system of its phase with a higher order, so equal orders keep the order
// they were added: 0 added to 0 and 10 gives 0, 0, 10.
void FrameSystems::Insert(System system)
{
    const auto position = std::find_if(systems.begin(), systems.end(),
        [&](const System& other) { return other.phase == system.phase && other.order > system.order; });
    systems.insert(position, std::move(system));
}

FrameSystems::SystemId FrameSystems::AddDueQuery(std::string name, DueQuery query)
{
    const SystemId id = nextId++;
    queries.push_back(Query{ id, std::move(name), std::move(query) });
    return id;
}

double FrameSystems::SecondsUntilDue()
{
    double due = NO_FRAME_DUE;
    // Indexes: a query may remove itself or another.
    for (std::size_t i = 0; i < queries.size(); ++i) {
        // Stays 0 if the query throws, which asks for a frame at once rather than letting the loop
        // sleep.
        double answer = 0.0;
        // A copy, so a query that removes itself does not destroy the function being called.
        const Query query = queries[i];
        RunGuardedDescribed([&] { return "frame due query " + query.name; }, [&] { answer = query.query(); });
        due = std::min(due, std::isnan(answer) ? 0.0 : std::max(answer, 0.0));
    }
    return due;
}

void FrameSystems::Remove(SystemId id)
{
    std::erase_if(queries, [&](const Query& query) { return query.id == id; });
    for (auto& system : systems) {
        if (system.id == id) {
            // The entry is kept while a pass runs, since erasing it would shift the list and could
            // destroy the function in progress.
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
        || std::any_of(pendingAdds.begin(), pendingAdds.end(), matches)
        || std::any_of(queries.begin(), queries.end(), [&](const Query& query) { return query.id == id; });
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
    // A system may call Run itself; the inner pass must leave the list alone because the outer one
    // is still walking it.
    if (running == 0) {
        std::erase_if(systems, [](const System& system) { return system.removed; });
        for (auto& added : pendingAdds) {
            Insert(std::move(added));
        }
        pendingAdds.clear();
    }
}

} // namespace engine
