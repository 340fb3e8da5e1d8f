// The single owner of the engine's state for one run: clocks, objects and
// scenes, routines, the main-thread queue, per-frame systems and services. The
// program makes one and runs it; each test makes its own (see TestDriver), so
// every test starts from a fresh engine.
//
// One frame (Step): input systems, the main-thread queue, Start then Update of
// enabled components, physics steps, routines, late systems (tweens),
// end-of-frame routines, destruction, scene loads, render systems.
//
//     engine::Engine engine;                       // real clocks; Engine::Instance() now works
//     engine.GetScenes().Register("SplashScene", 0, BuildSplash);
//     engine.GetScenes().Load("SplashScene");
//     engine.Run([] { return !quit; });            // frames at the target rate
//
// Run is the one frame loop, for the program and the tests alike: the window
// and the recording screen are frame systems (their input pump in the Input
// phase, drawing in Render), and the loop paces itself on the engine's clock
// through its FrameWaiter. While something moves it holds the target frame
// rate; when nothing needs a frame it sleeps until the next thing is due.
//
// Where to look:
//     SceneObject.h, Component.h     objects, components, lifecycle calls, lookup
//     Handle.h                       weak handles that read as gone after destruction
//     Routine.h, Wait.h              routines and their waits; StartRoutine below
//     SceneLoader.h                  scenes, loads, background loads, scene-changed
//     Time.h                         real time, game time, frame delta, wall clocks
//     FrameSystems.h                 hooks of other layers (input, tweens, render) and when they need frames
//     FrameWaiter.h                  how the loop passes the time between frames
//     MainThreadQueue.h              work handed to the main thread from other threads
//     PlayerPreferences.h            the preference store; DataFolder.h, AtomicFile.h
//     Random.h, CrashReporter.h      shared random numbers; the crash-report stand-in
//     Log.h, LogCapture.h            the console log and its boundary; captured lines in tests
//     TestDriver.h                   a fresh engine on a simulated clock for tests
//     Utf8.h                         UTF-8 checks and character steps for every layer
//
// Rules worth knowing:
//     - Destroy() and scene loads asked for during a frame (or inside any engine
//       callback) happen at the end of that frame; between frames they happen at once.
//     - Every callback (lifecycle call, routine step, system, queued job, scene
//       builder and listener) runs behind a boundary: an exception is logged and
//       the frame goes on.
//     - Component Update order is the order components woke (add order).
//     - Update runs in every frame the loop runs, but an idle loop runs few: a
//       component that polls a clock in Update is seen at least every
//       maxIdleWait seconds; one that changes the picture keeps frames coming.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/FrameSystems.h"
#include "platform/engine/FrameTime.h"
#include "platform/engine/FrameWaiter.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Random.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/SceneLoader.h"

namespace engine {

class Component;
class CrashReporter;
class PlayerPreferences;
class SceneObject;

struct EngineOptions {
    // The clock to read; null means the device's real clocks.
    std::shared_ptr<Clock> clock;
    // The user's data folder; empty means DataFolder::Default().
    std::filesystem::path dataFolder;
    // Seed of the shared random generator; none means a seed from the system.
    std::optional<std::uint64_t> randomSeed;
    // Seconds of game time per physics step.
    double physicsStep = 0.02;
    int maxPhysicsStepsPerFrame = 8;
    // The longest frame delta game time takes in one frame.
    double maxDeltaTime = 1.0 / 3.0;
    // How the loop waits between frames; null means real sleeps (RealTimeWaiter).
    // Tests pass a SimulatedWaiter that advances their simulated clock instead.
    std::shared_ptr<FrameWaiter> waiter;
    // The longest an idle loop sleeps before running a frame anyway, so per-frame
    // code that polls a clock still runs a few times a second.
    double maxIdleWait = 0.25;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this run; there is at most one at a time.
    static Engine& Instance();
    static bool HasInstance();

    // Runs one frame.
    void Step();
    // Runs frames until keepRunning says no, a quit is requested, or maxFrames
    // frames ran (0: no limit). Returns the frames run. Frames come at the
    // target frame rate while something needs them; otherwise the loop sleeps
    // until SecondsUntilFrameNeeded has passed (at most maxIdleWait) or it is
    // woken (posted work, window input). While the app is paused only the
    // input systems run.
    std::uint64_t Run(const std::function<bool()>& keepRunning, std::uint64_t maxFrames = 0);
    // How soon a frame is needed: 0 while something moves or waits for a
    // frame (queued jobs, starts, destruction, loads, routines waiting a
    // frame or a condition, a layer's due query saying so), else the seconds
    // until the next timed wait; NO_FRAME_DUE when nothing waits at all.
    double SecondsUntilFrameNeeded();

    // The app goes to the background (no frames run, real time goes on) or
    // comes back; every enabled component hears OnAppPause. Unsaved
    // preferences are saved on the way out, as a phone may end a paused app.
    void SetAppPaused(bool paused);
    bool IsAppPaused() const { return appPaused; }

    // Safe from any thread and from a signal handler; an idle loop notices
    // within maxIdleWait.
    void RequestQuit() { quitRequested = true; }
    bool IsQuitRequested() const { return quitRequested; }
    // True while the engine shuts down (destroy handlers can tell a quit from an unload).
    bool IsQuitting() const { return quitting; }

    FrameTime& GetTime() { return time; }
    const Clock& GetClock() const { return *clock; }
    SceneLoader& GetScenes() { return scenes; }
    RoutineScheduler& GetRoutines() { return routines; }
    MainThreadQueue& GetMainQueue() { return mainQueue; }
    FrameSystems& GetSystems() { return systems; }
    FrameWaiter& GetWaiter() { return *waiter; }
    const std::filesystem::path& DataFolder() const { return dataFolder; }
    // Made on first use, in the data folder.
    PlayerPreferences& GetPreferences();
    CrashReporter& GetCrashReporter();
    Random& GetRandom() { return random; }

    // Whether an engine callback is running or a frame is in progress; object
    // destruction and scene loads asked for now wait for the end of the frame.
    bool InCallback() const { return inFrame || callbackDepth > 0; }
    std::size_t ComponentCount() const;

private:
    friend class Component;
    friend class SceneObject;
    friend class SceneLoader;

    int NextInstanceId() { return nextInstanceId++; }
    void Register(Component& component);
    void Unregister(Component& component);
    void QueueStart(Component& component);

    // Runs one engine callback of a component behind the boundary.
    template <class F> void Call(Component& component, const char* what, F&& call)
    {
        ++callbackDepth;
        RunGuardedDescribed([&] { return Describe(component, what); }, std::forward<F>(call));
        --callbackDepth;
    }
    static std::string Describe(const Component& component, const char* what);

    template <class T> void RequestDestroyOf(T& target, std::vector<Handle<T>>& pending);
    void RequestDestroy(SceneObject& object);
    void RequestDestroy(Component& component);
    void DestroyNow(SceneObject& object);
    void DestroyNow(Component& component);
    void FlushDestroys();
    // After a call made from outside any callback: carries out the
    // destruction its callbacks asked for.
    void SettleAfterCall();
    void CompactComponents();
    void RunStarts();
    void RunUpdates();
    void RunPhysics();
    // Calls each component of list that runs (Update or PhysicsStep), dropping
    // from the list the ones whose base version answered.
    template <class F> void CallEach(std::vector<Component*>& list, bool Component::*runs, F run);

    std::shared_ptr<Clock> clock;
    std::shared_ptr<FrameWaiter> waiter;
    double maxIdleWait;
    // How long Run slept past the coming frame's slot; given to that frame's time.
    double idleBeforeFrame = 0.0;
    std::filesystem::path dataFolder;
    FrameTime time;
    int callbackDepth = 0;
    bool inFrame = false;
    bool appPaused = false;
    std::atomic<bool> quitRequested{ false };
    bool quitting = false;
    double physicsStep;
    int maxPhysicsSteps;
    double physicsAccumulator = 0.0;
    int nextInstanceId = 1;

    MainThreadQueue mainQueue;
    FrameSystems systems;
    RoutineScheduler routines;
    // Woken components in wake order; a null slot is a destroyed one awaiting compaction.
    std::vector<Component*> components;
    // The same, less those whose type turned out not to override Update
    // (PhysicsStep): the frame's passes walk only these. Nulls await compaction.
    std::vector<Component*> updating;
    std::vector<Component*> stepping;
    std::vector<Component*> pendingStart;
    bool componentsDirty = false;
    std::vector<Handle<SceneObject>> pendingObjectDestroys;
    std::vector<Handle<Component>> pendingComponentDestroys;
    Random random;
    std::unique_ptr<PlayerPreferences> preferences;
    std::unique_ptr<CrashReporter> crashReporter;
    SceneLoader scenes;
};

// Starts a routine owned by no object: it runs until it ends or is stopped
// and survives scene loads.
RoutineHandle StartRoutine(Routine routine);
template <class F>
requires std::invocable<F&> && std::same_as<std::invoke_result_t<F&>, Routine> RoutineHandle StartRoutine(
    F&& makeRoutine)
{
    return Engine::Instance().GetRoutines().Start(
        std::function<Routine()>(std::forward<F>(makeRoutine)), nullptr);
}
// Starts a routine on host; does nothing when the host is gone or inactive.
RoutineHandle StartRoutine(Handle<Component> host, Routine routine);

} // namespace engine
