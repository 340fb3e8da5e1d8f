// The lifecycle of a component and the routines it owns.
#include "platform/engine/Component.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/VisualEpoch.h"

namespace engine {

const std::string& Component::Name() const
{
    return object->Name();
}

void Component::SetEnabled(bool enabled)
{
    if (enabledSelf == enabled) {
        return;
    }
    enabledSelf = enabled;
    Refresh();
}

void Component::Refresh()
{
    Engine& engine = object->engine;
    // The flag is set before Wake is called, so a Refresh triggered from inside Wake does not wake
    // the component twice.
    if (!woken && object->activeInHierarchy && !destroying) {
        woken = true;
        engine.Register(*this);
        engine.Call(*this, "Wake", [&] { Wake(); });
    }
    // Worked out after Wake, which may have switched the component off; in that case OnEnable is
    // not called at all.
    const bool shouldRun = woken && enabledSelf && object->activeInHierarchy && !destroying;
    if (shouldRun == enabledNow) {
        return;
    }
    // Stored before the callbacks, so a Refresh re-entered from OnEnable or OnDisable compares
    // against the new state instead of making the same call again.
    enabledNow = shouldRun;
    VisualEpoch::Bump();
    if (shouldRun) {
        engine.Call(*this, "OnEnable", [&] { OnEnable(); });
        if (!started) {
            engine.QueueStart(*this);
        }
        return;
    }
    engine.Call(*this, "OnDisable", [&] { OnDisable(); });
    // Switching a component off keeps its routines; losing its object does not.
    if (!object->activeInHierarchy || destroying) {
        StopAllRoutines();
    }
}

RoutineHandle Component::StartRoutine(Routine routine)
{
    if (destroying || object->IsBeingDestroyed() || !object->activeInHierarchy) {
        return {};
    }
    return Track(object->engine.GetRoutines().Start(std::move(routine), this));
}

RoutineHandle Component::StartRoutineFrom(std::function<Routine()> makeRoutine)
{
    if (destroying || object->IsBeingDestroyed() || !object->activeInHierarchy) {
        return {};
    }
    return Track(object->engine.GetRoutines().Start(std::move(makeRoutine), this));
}

RoutineHandle Component::Track(RoutineHandle handle)
{
    // Finished routines are dropped whenever a new one is tracked, which keeps the list from
    // growing with each start. A routine that has already ended is not stored, though its handle
    // is still returned.
    std::erase_if(routines, [](const RoutineHandle& each) { return !each.IsRunning(); });
    if (handle.IsRunning()) {
        routines.push_back(handle);
    }
    return handle;
}

void Component::StopAllRoutines()
{
    // The list is emptied first, so if stopping a routine leads back into Track or
    // StopAllRoutines, the loop's own vector does not change under it.
    std::vector<RoutineHandle> stopping;
    stopping.swap(routines);
    for (const auto& handle : stopping) {
        handle.Stop();
    }
}

void Component::Destroy()
{
    object->engine.RequestDestroy(*this);
}

} // namespace engine
