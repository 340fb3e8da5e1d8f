// The engine of one run: the frame loop and the bookkeeping of components,
// destruction and services.
#include "platform/engine/Engine.h"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <thread>
#include <typeinfo>
#include <utility>

#include "platform/engine/Component.h"
#include "platform/engine/CrashReporter.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/DepthScope.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPreferences.h"
#include "platform/engine/RealTimeWaiter.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SystemClock.h"

namespace engine {
namespace {

// Drives the frame loop and keeps the books on components from waking to destruction. Run paces
// calls to Step, which takes the systems, components, physics and routines through one frame in a
// fixed order. Destruction asked for while inFrame or callbackDepth is set goes into pending
// lists, which FlushDestroys empties once the callbacks of the frame are done. The component lists
// are walked by index while callbacks may change them, so a removal leaves a null and
// CompactComponents closes the gaps later. This pointer is set for the engine's lifetime and is
// what Instance returns.
Engine* current = nullptr;

std::shared_ptr<Clock> ClockOrDefault(std::shared_ptr<Clock> clock)
{
    return clock ? std::move(clock) : std::make_shared<SystemClock>();
}

std::shared_ptr<FrameWaiter> WaiterOrDefault(std::shared_ptr<FrameWaiter> waiter)
{
    return waiter ? std::move(waiter) : std::make_shared<RealTimeWaiter>();
}

// How long a backgrounded app waits between looks at its window; the window's
// events (coming back, quit) end the wait sooner.
constexpr double BACKGROUND_WAIT = 0.25;

} // namespace

// The clock must be initialised before time, which is built from it, and time and callbackDepth
// before routines. Members are initialised in the order the class declares them, so moving a
// declaration there can break this.
Engine::Engine(EngineOptions options)
    : clock(ClockOrDefault(std::move(options.clock)))
    , waiter(WaiterOrDefault(std::move(options.waiter)))
    , maxIdleWait(options.maxIdleWait)
    , dataFolder(options.dataFolder.empty() ? DataFolder::Default() : options.dataFolder)
    , time(*clock, options.maxDeltaTime)
    , physicsStep(options.physicsStep)
    , maxPhysicsSteps(options.maxPhysicsStepsPerFrame)
    , routines(time, callbackDepth)
    , random(options.randomSeed.value_or(Random::SystemSeed()))
    , scenes(*this)
{
    assert(current == nullptr && "only one engine runs at a time");
    current = this;
    Log::SetMainThread(std::this_thread::get_id());
    mainQueue.SetMainThread(std::this_thread::get_id());
    // Work from other threads ends an idle wait, so its completion shows at once.
    mainQueue.SetWake([waiter = waiter] { waiter->Wake(); });
}

// The order matters: quitting is set first so destroy handlers can read it, preferences are saved
// after the scenes and routines have had their last chance to change them, and current is cleared
// last so those handlers can still call Instance.
Engine::~Engine()
{
    quitting = true;
    scenes.UnloadAll();
    routines.StopAll();
    if (preferences && preferences->HasUnsavedChanges()) {
        preferences->Save();
    }
    mainQueue.SetWake(nullptr);
    current = nullptr;
}

// Until this is first called the pointer stays null, which is why the destructor and SetAppPaused
// test it: a run that did not ask for preferences has nothing to save.
PlayerPreferences& Engine::GetPreferences()
{
    if (!preferences) {
        preferences = std::make_unique<PlayerPreferences>(dataFolder / PlayerPreferences::FILE_NAME);
    }
    return *preferences;
}

CrashReporter& Engine::GetCrashReporter()
{
    if (!crashReporter) {
        crashReporter = std::make_unique<CrashReporter>(dataFolder / CrashReporter::FILE_NAME);
    }
    return *crashReporter;
}

Engine& Engine::Instance()
{
    assert(current != nullptr && "no engine is running");
    return *current;
}

bool Engine::HasInstance()
{
    return current != nullptr;
}

std::string Engine::Describe(const Component& component, const char* what)
{
    int status = 0;
    // The demangled name is allocated with malloc, so it needs std::free rather than delete. If
    // demangling fails, the raw type name is used. A result reads like "Update of game::Board on
    // 'Table'".
    const std::unique_ptr<char, decltype(&std::free)> type(
        abi::__cxa_demangle(typeid(component).name(), nullptr, nullptr, &status), &std::free);
    const std::string typeName = status == 0 && type ? type.get() : typeid(component).name();
    return std::string(what) + " of " + typeName + " on '" + component.Name() + "'";
}

// inFrame stays true from start to end, so requests made by the steps below are queued rather than
// carried out under a running pass.
void Engine::Step()
{
    assert(!inFrame && "Step called from inside a frame");
    inFrame = true;
    // The idle time is handed over once and reset to zero, so it is not counted again in the
    // following frame.
    time.BeginFrame(std::exchange(idleBeforeFrame, 0.0));
    systems.Run(FramePhase::Input);
    mainQueue.Drain();
    systems.Run(FramePhase::PreUpdate);
    RunStarts();
    RunUpdates();
    systems.Run(FramePhase::PostUpdate);
    RunPhysics();
    routines.Tick();
    systems.Run(FramePhase::Late);
    routines.TickEndOfFrame();
    FlushDestroys();
    scenes.ProcessPending();
    // Loading scenes runs callbacks that may ask for destruction, so the lists are emptied again
    // before rendering. The flush after Render does the same for the render systems.
    FlushDestroys();
    systems.Run(FramePhase::Render);
    FlushDestroys();
    // Safe to renumber here because the passes over the component lists have ended.
    CompactComponents();
    inFrame = false;
}

std::uint64_t Engine::Run(const std::function<bool()>& keepRunning, std::uint64_t maxFrames)
{
    std::uint64_t frames = 0;
    // When the next frame may start at the earliest.
    double slot = clock->MonotonicSeconds();
    // The limits are tested before each frame, so a quit requested earlier, or a keepRunning that
    // says no at once, gives zero frames. An empty keepRunning sets no condition.
    while (!quitRequested && (maxFrames == 0 || frames < maxFrames) && (!keepRunning || keepRunning())) {
        if (appPaused) {
            // No frame while in the background; input systems still run so
            // the window can report that the app is back.
            {
                // Makes InCallback true outside a frame, so destruction asked for by an input
                // system is queued instead of happening under it.
                const DepthScope scope(callbackDepth);
                systems.Run(FramePhase::Input);
            }
            waiter->Wait(BACKGROUND_WAIT, WaitEnd::AtTimeOrWake);
            // Moves the schedule along with the pause, so the time spent in the background is not
            // treated as lateness.
            slot = clock->MonotonicSeconds();
            continue;
        }
        Step();
        ++frames;
        const double interval = 1.0 / time.TargetFrameRate();
        // Advancing the slot by the interval, not from the time the frame ended, keeps the rate
        // steady. At 60 frames a second a slot of 10.000 becomes 10.0167; if the frame ends at
        // 10.005 the wait is about 0.0117 seconds.
        slot += interval;
        double now = clock->MonotonicSeconds();
        if (slot <= now) {
            // Late: start the next frame now and do not try to catch up.
            slot = now;
        } else {
            waiter->Wait(slot - now, WaitEnd::AtTime);
        }
        const double due = SecondsUntilFrameNeeded();
        if (due > 0.0) {
            // Nothing moves: sleep until something is due or arrives. The wait
            // stays short enough that the frame after it is not cut to maxDeltaTime.
            const double longest = std::max(0.0, std::min(maxIdleWait, time.MaxDeltaTime() - interval));
            waiter->Wait(std::min(due, longest), WaitEnd::AtTimeOrWake);
            now = clock->MonotonicSeconds();
            if (now > slot) {
                // The part slept beyond the slot is passed to the next BeginFrame, and the slot
                // moves up so that frame does not count as late.
                idleBeforeFrame = now - slot;
                slot = now;
            }
        }
    }
    return frames;
}

double Engine::SecondsUntilFrameNeeded()
{
    if (quitRequested || mainQueue.Pending() > 0 || !pendingStart.empty() || !pendingObjectDestroys.empty()
        || !pendingComponentDestroys.empty() || scenes.IsLoadPending()) {
        return 0.0;
    }
    // The layers' answers count from the start of the frame, so the time already spent is taken
    // off: 0.50 seconds with 0.02 gone leaves 0.48. An overdue answer becomes 0.
    const double layers = systems.SecondsUntilDue() - time.SinceFrameStart();
    return std::min(routines.SecondsUntilDue(), std::max(0.0, layers));
}

void Engine::SetAppPaused(bool paused)
{
    if (paused == appPaused) {
        return;
    }
    appPaused = paused;
    if (!paused) {
        time.Resume();
    }
    // The count is fixed before the calls, so a component woken by a handler is not told of a
    // change that came before it. The list is indexed because waking one can reallocate it.
    const std::size_t count = components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = components[i];
        if (component != nullptr && component->enabledNow) {
            Call(*component, "OnAppPause", [&] { component->OnAppPause(paused); });
        }
    }
    // Comes after the handlers so that preferences they change are saved too.
    if (paused && preferences && preferences->HasUnsavedChanges()) {
        preferences->Save();
    }
    SettleAfterCall();
}

std::size_t Engine::ComponentCount() const
{
    return static_cast<std::size_t>(
        std::count_if(components.begin(), components.end(), [](const Component* c) { return c != nullptr; }));
}

// A new component joins both pass lists whether or not it overrides Update or PhysicsStep;
// CallEach drops it after the first call shows it does not. The remembered slots let Unregister
// find it without a search.
void Engine::Register(Component& component)
{
    component.slot = components.size();
    components.push_back(&component);
    component.updateSlot = updating.size();
    updating.push_back(&component);
    component.stepSlot = stepping.size();
    stepping.push_back(&component);
}

void Engine::Unregister(Component& component)
{
    if (component.woken && component.slot < components.size() && components[component.slot] == &component) {
        components[component.slot] = nullptr;
        componentsDirty = true;
    }
    // The slot may be out of date, because CallEach can drop a component that lives on. If A
    // leaves slot 0 and compaction moves B there, A still remembers 0, and the pointer comparison
    // keeps B from being cleared.
    if (component.woken && component.updateSlot < updating.size()
        && updating[component.updateSlot] == &component) {
        updating[component.updateSlot] = nullptr;
    }
    if (component.woken && component.stepSlot < stepping.size()
        && stepping[component.stepSlot] == &component) {
        stepping[component.stepSlot] = nullptr;
    }
    std::erase(pendingStart, &component);
}

// Enabling a component again before its start has run must not queue it twice.
void Engine::QueueStart(Component& component)
{
    if (std::find(pendingStart.begin(), pendingStart.end(), &component) == pendingStart.end()) {
        pendingStart.push_back(&component);
    }
}

void Engine::RunStarts()
{
    if (pendingStart.empty()) {
        return;
    }
    // Components enabled during this pass start in the next frame.
    std::vector<Component*> batch;
    batch.swap(pendingStart);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        Component* component = batch[i];
        if (component == nullptr || component->started || component->destroying) {
            continue;
        }
        if (!component->enabledNow) {
            // Starts when it is next enabled.
            continue;
        }
        // Set before the call, so a Start that throws is not repeated and the component still gets
        // its updates.
        component->started = true;
        Call(*component, "Start", [&] { component->Start(); });
    }
}

// Takes the list and the matching flag together, so Update and PhysicsStep share one pass. A
// cleared flag after the call means the component has nothing to run there, and its entry becomes
// null until compaction.
template <class F> void Engine::CallEach(std::vector<Component*>& list, bool Component::*runs, F run)
{
    // Components woken during the pass wait for the next one.
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = list[i];
        if (component != nullptr && component->enabledNow && component->started && component->*runs) {
            run(*component);
            // Read only while still listed: a component gone during the call is unlisted.
            if (list[i] == component && !(component->*runs)) {
                list[i] = nullptr;
                componentsDirty = true;
            }
        }
    }
}

void Engine::RunUpdates()
{
    CallEach(updating, &Component::runsUpdate,
        [this](Component& component) { Call(component, "Update", [&] { component.Update(); }); });
}

void Engine::RunPhysics()
{
    physicsAccumulator += time.DeltaTime();
    int steps = 0;
    // The tiny allowance lets a sum that rounding left just under a step still count as one. With
    // a step of 0.02, a delta of 0.05 runs two steps and carries 0.01 into the next frame.
    while (physicsAccumulator + 1e-9 >= physicsStep && steps < maxPhysicsSteps) {
        physicsAccumulator -= physicsStep;
        ++steps;
        CallEach(stepping, &Component::runsPhysics, [this](Component& component) {
            Call(component, "PhysicsStep", [&] { component.PhysicsStep(); });
        });
        systems.Run(FramePhase::Physics);
    }
    if (steps == maxPhysicsSteps) {
        // Drops the backlog when the step limit is reached, so a slow frame does not load the
        // following ones. A delta of 0.333 uses 8 steps, or 0.16, and the remaining 0.173 is cut
        // to 0.02.
        physicsAccumulator = std::min(physicsAccumulator, physicsStep);
    }
}

// Repeated requests for the same target are ignored. Outside a callback the target may be freed by
// DestroyNow, so it must not be touched after that; SettleAfterCall then handles what its
// OnDestroy asked for.
template <class T> void Engine::RequestDestroyOf(T& target, std::vector<Handle<T>>& pending)
{
    if (target.destroying || target.destroyRequested) {
        return;
    }
    target.destroyRequested = true;
    VisualEpoch::Bump();
    if (InCallback()) {
        pending.emplace_back(&target);
        return;
    }
    DestroyNow(target);
    SettleAfterCall();
}

void Engine::RequestDestroy(SceneObject& object)
{
    RequestDestroyOf(object, pendingObjectDestroys);
}

void Engine::RequestDestroy(Component& component)
{
    RequestDestroyOf(component, pendingComponentDestroys);
}

namespace {

// Only lists the subtree, parents before their children; DestroyNow sets the flags. A root A with
// children B and D, where B holds C, gives A, B, C, D.
void MarkDestroying(SceneObject& object, std::vector<SceneObject*>& order)
{
    order.push_back(&object);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        MarkDestroying(object.GetChild(i), order);
    }
}

} // namespace

void Engine::DestroyNow(SceneObject& object)
{
    if (object.destroying) {
        return;
    }
    const DepthScope scope(callbackDepth);
    std::vector<SceneObject*> subtree;
    MarkDestroying(object, subtree);
    // The whole tree is flagged before a handler runs, so a handler that asks to destroy another
    // part of it is ignored by RequestDestroyOf.
    for (SceneObject* each : subtree) {
        each->destroying = true;
        each->ForgetLookups();
        for (auto& component : each->components) {
            component->destroying = true;
        }
    }
    // First every component of the tree is disabled, then every one is destroyed.
    for (SceneObject* each : subtree) {
        // Indexed, with the size read afresh, because these calls run component code that could
        // change the list.
        for (std::size_t i = 0; i < each->components.size(); ++i) {
            each->components[i]->Refresh();
        }
    }
    for (SceneObject* each : subtree) {
        for (std::size_t i = 0; i < each->components.size(); ++i) {
            Component& component = *each->components[i];
            if (component.woken) {
                Call(component, "OnDestroy", [&] { component.OnDestroy(); });
            }
            // Must come before the owner is dropped, or the engine's lists would keep pointers to
            // freed components.
            Unregister(component);
        }
    }
    // Dropping the owner frees the tree; handles to it now read as gone.
    std::unique_ptr<SceneObject> owned;
    if (object.parent != nullptr) {
        owned = object.parent->Extract(object);
    } else if (object.scene != nullptr) {
        auto& roots = object.scene->roots;
        const auto it = std::find_if(
            roots.begin(), roots.end(), [&](const auto& root) { return root.get() == &object; });
        if (it != roots.end()) {
            owned = std::move(*it);
            roots.erase(it);
        }
    }
}

void Engine::DestroyNow(Component& component)
{
    if (component.destroying) {
        return;
    }
    const DepthScope scope(callbackDepth);
    component.destroying = true;
    component.object->ForgetLookups();
    component.Refresh();
    if (component.woken) {
        Call(component, "OnDestroy", [&] { component.OnDestroy(); });
    }
    Unregister(component);
    SceneObject& holder = *component.object;
    auto& owned = holder.components;
    const auto it
        = std::find_if(owned.begin(), owned.end(), [&](const auto& c) { return c.get() == &component; });
    if (it != owned.end()) {
        // Taken out of the list before it is freed, so its destructor does not run while the
        // holder still lists it.
        const std::unique_ptr<Component> doomed = std::move(*it);
        owned.erase(it);
    }
    // Repeated because the handlers above could look components up while this one was still
    // listed.
    holder.ForgetLookups();
}

// Each batch is swapped out first, since handlers may queue more, and the loop goes round until
// both lists are empty. Handles make overlaps harmless: if a parent and its child are both queued,
// destroying the parent empties the child's handle and it is skipped.
void Engine::FlushDestroys()
{
    while (!pendingObjectDestroys.empty() || !pendingComponentDestroys.empty()) {
        std::vector<Handle<Component>> componentBatch;
        componentBatch.swap(pendingComponentDestroys);
        for (const auto& handle : componentBatch) {
            if (Component* component = handle.Get()) {
                DestroyNow(*component);
            }
        }
        std::vector<Handle<SceneObject>> objectBatch;
        objectBatch.swap(pendingObjectDestroys);
        for (const auto& handle : objectBatch) {
            if (SceneObject* object = handle.Get()) {
                DestroyNow(*object);
            }
        }
    }
}

void Engine::SettleAfterCall()
{
    if (!InCallback()) {
        FlushDestroys();
        CompactComponents();
    }
}

// Erasing keeps the relative order, so components still update in the order they woke. It must not
// run during a pass, as the indexes would shift.
void Engine::CompactComponents()
{
    if (!componentsDirty) {
        return;
    }
    std::erase(components, nullptr);
    for (std::size_t i = 0; i < components.size(); ++i) {
        components[i]->slot = i;
    }
    std::erase(updating, nullptr);
    for (std::size_t i = 0; i < updating.size(); ++i) {
        updating[i]->updateSlot = i;
    }
    std::erase(stepping, nullptr);
    for (std::size_t i = 0; i < stepping.size(); ++i) {
        stepping[i]->stepSlot = i;
    }
    componentsDirty = false;
}

RoutineHandle StartRoutine(Routine routine)
{
    return Engine::Instance().GetRoutines().Start(std::move(routine), nullptr);
}

// When the host is gone the routine is discarded and an empty handle is returned.
RoutineHandle StartRoutine(Handle<Component> host, Routine routine)
{
    Component* live = host.Get();
    if (live == nullptr) {
        return {};
    }
    return live->StartRoutine(std::move(routine));
}

} // namespace engine
