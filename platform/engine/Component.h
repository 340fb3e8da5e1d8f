// Base of every behaviour attached to a scene object. The engine calls, in
// this order: Wake (once, when the object is first active), OnEnable, Start
// (once, before the first Update), Update each frame and PhysicsStep each fixed
// step while enabled, OnDisable, OnDestroy; OnAppPause when the app goes to
// the background and comes back. Every call runs behind a boundary that logs
// an exception and lets the frame go on.
//
//     class Spinner : public engine::Component {
//     protected:
//         void Wake() override { label = GetComponent<Label>(); }
//         void Start() override { StartRoutine(Spin()); }
//         engine::Routine Spin() { for (;;) { co_await engine::WaitSeconds(0.1); ++turns; } }
//     };
//     auto& spinner = engine::SceneObject::Create("Spinner").AddComponent<Spinner>();
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Lifetime.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"

namespace engine {

class Engine;
class RoutineState;
class SceneObject;

class Component : public Lifetime {
public:
    Component() = default;
    virtual ~Component() = default;

    SceneObject& Object() const { return *object; }
    const std::string& Name() const;

    // The component's own switch; it runs only while also its object is active in the hierarchy.
    bool IsEnabled() const { return enabledSelf; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return enabledNow; }
    bool IsBeingDestroyed() const { return destroying || destroyRequested; }

    template <class T> T* GetComponent() const;

    template <class T = Component> Handle<T> GetHandle() { return Handle<T>(static_cast<T*>(this)); }

    // Starts a routine owned by this component: it runs at once up to its
    // first wait and ends when the object is deactivated or destroyed. Does
    // nothing (returns an empty handle) while the object is inactive or dying.
    RoutineHandle StartRoutine(Routine routine);
    template <class F>
    requires std::invocable<F&> && std::same_as<std::invoke_result_t<F&>, Routine> RoutineHandle StartRoutine(
        F&& makeRoutine)
    {
        return StartRoutineFrom(std::function<Routine()>(std::forward<F>(makeRoutine)));
    }
    void StopAllRoutines();

    // Removes this component at the end of the frame (disable, then destroy).
    void Destroy();

protected:
    virtual void Wake() { }
    virtual void OnEnable() { }
    virtual void Start() { }
    // The base versions do nothing and note it, so the engine stops calling
    // them for types that do not override them.
    virtual void Update() { runsUpdate = false; }
    virtual void PhysicsStep() { runsPhysics = false; }
    virtual void OnDisable() { }
    virtual void OnDestroy() { }
    virtual void OnAppPause(bool paused) { (void)paused; }

private:
    friend class Engine;
    friend class SceneObject;

    RoutineHandle StartRoutineFrom(std::function<Routine()> makeRoutine);
    RoutineHandle Track(RoutineHandle handle);
    // Brings enabledNow in line with the flags, waking the component the first
    // time its object is active, and makes the matching calls.
    void Refresh();

    SceneObject* object = nullptr;
    bool enabledSelf = true;
    bool woken = false;
    bool enabledNow = false;
    bool started = false;
    bool destroying = false;
    bool destroyRequested = false;
    bool runsUpdate = true;
    bool runsPhysics = true;
    std::size_t slot = 0;
    std::size_t updateSlot = 0;
    std::size_t stepSlot = 0;
    std::vector<RoutineHandle> routines;
};

} // namespace engine

// Component::GetComponent needs the whole SceneObject; it is defined there.
#include "platform/engine/SceneObject.h"
