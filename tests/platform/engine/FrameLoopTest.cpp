// The order of one frame's work and the per-frame systems other layers plug in.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"

namespace engine {
namespace {

using Steps = std::vector<std::string>;

// Writes its calls into the same list as the systems, so both can be checked as one order. The
// overrides use steps unchecked, so it has to be set before the first frame; right after
// AddComponent is early enough, since Start waits for a frame.
struct Noter : Component {
    Steps* steps = nullptr;
    void Start() override { steps->push_back("start"); }
    void Update() override { steps->push_back("update"); }
    void PhysicsStep() override { steps->push_back("physics"); }
};

TEST(FrameLoopTest, OneFrameRunsItsPartsInOrder)
{
    Steps steps;
    // The delta equals one physics step of 0.02 s, so "physics" turns up once in the single frame.
    TestDriver driver(TestDriverOptions().FrameDelta(0.02));
    auto& systems = driver.GetEngine().GetSystems();
    auto& queue = driver.GetEngine().GetMainQueue();
    // The systems are added from the last phase to the first, so the expected order can come only
    // from their phases and not from the order of these calls.
    systems.Add(FramePhase::Render, "render", [&] { steps.push_back("render"); });
    systems.Add(FramePhase::Late, "tweens", [&] { steps.push_back("late"); });
    systems.Add(FramePhase::PostUpdate, "post", [&] { steps.push_back("post-update"); });
    systems.Add(FramePhase::PreUpdate, "pre", [&] { steps.push_back("pre-update"); });
    systems.Add(FramePhase::Input, "input", [&] { steps.push_back("input"); });
    auto& object = SceneObject::Create("o");
    object.AddComponent<Noter>().steps = &steps;
    // Both waits are over within the one frame: NextFrame resumes after physics and EndOfFrame
    // after the late systems, so "late" falls between the routine's two entries.
    StartRoutine([&]() -> Routine {
        co_await NextFrame();
        steps.push_back("routine");
        co_await EndOfFrame();
        steps.push_back("end-of-frame");
    });
    // The object is told to go near the start of the frame, yet it still starts, updates and takes
    // its physics step. Its OnDestroy comes after the end-of-frame routines and before Render, so
    // render systems no longer see it.
    queue.Post([&] {
        steps.push_back("queue");
        object.Destroy();
    });
    struct Destroyed : Component {
        Steps* steps = nullptr;
        void OnDestroy() override { steps->push_back("destroy"); }
    };
    object.AddComponent<Destroyed>().steps = &steps;
    driver.RunFrames(1);
    EXPECT_EQ(steps,
        (Steps{ "input", "queue", "pre-update", "start", "update", "post-update", "physics", "routine",
            "late", "end-of-frame", "destroy", "render" }));
}

TEST(FrameLoopTest, UpdatesAndStepsKeepWakeOrderThroughDestroysAndAddsMidPass)
{
    struct Named : Component {
        Steps* steps = nullptr;
        std::string name;
        std::function<void()> then;
        void Update() override
        {
            steps->push_back(name);
            // Emptying then before the call makes it run once. Left in place, it would run again
            // in the next frame, touching b after its destruction and adding a second d.
            if (then) {
                std::exchange(then, nullptr)();
            }
        }
        void PhysicsStep() override { steps->push_back(name + ".step"); }
    };
    struct Idle : Component { }; // neither overridden: dropped from both passes
    Steps steps;
    TestDriver driver(TestDriverOptions().FrameDelta(0.02));
    // Returns a reference to the component, so the test can hook into a and b after they are made.
    const auto add = [&](const std::string& name) -> Named& {
        auto& named = SceneObject::Create(name).AddComponent<Named>();
        named.steps = &steps;
        named.name = name;
        return named;
    };
    Named& a = add("a");
    SceneObject::Create("idle").AddComponent<Idle>();
    Named& b = add("b");
    add("c");
    driver.RunFrames(1);
    EXPECT_EQ(steps, (Steps{ "a", "b", "c", "a.step", "b.step", "c.step" }));

    // b, sent away mid-pass, still runs to the end of that frame; d, added
    // mid-pass, starts the frame after and comes last.
    steps.clear();
    // a updates first, so b is still ahead in the same pass when it is destroyed and d is added.
    // This is the case where changing the list in the middle of a pass could skip or repeat a
    // component.
    a.then = [&] {
        b.Object().Destroy();
        add("d");
    };
    driver.RunFrames(1);
    driver.RunFrames(1);
    // The first six entries are the frame in which b is destroyed, with its step still taken and
    // no d. The last six are the frame after: c follows a directly, and d comes last in both the
    // update and the step pass.
    EXPECT_EQ(steps, (Steps{ "a", "b", "c", "a.step", "b.step", "c.step", "a", "c", "d", "a.step", "c.step", "d.step" }));
}

TEST(FrameLoopTest, SystemsRunByOrderThenAdditionAndCanBeRemovedWhileRunning)
{
    TestDriver driver;
    auto& systems = driver.GetEngine().GetSystems();
    Steps steps;
    // Declared ahead of Add because the job captures it by reference: the id is known only once
    // Add has returned, and the job reads it later, when a frame runs.
    FrameSystems::SystemId selfRemoving = 0;
    // The last argument is the order within the phase, lower first. "once" gives none and lands
    // between -1 and 5; b and c share 5, so b, added earlier, goes first.
    systems.Add(
        FramePhase::Late, "b", [&] { steps.push_back("b"); }, 5);
    systems.Add(
        FramePhase::Late, "a", [&] { steps.push_back("a"); }, -1);
    selfRemoving = systems.Add(FramePhase::Late, "once", [&] {
        steps.push_back("once");
        systems.Remove(selfRemoving);
        // Order 10 would put this after c in the running frame, but a system added while its phase
        // runs waits for the next one. So frame 1 gives a, once, b, c and frame 2 gives a, b, c,
        // added.
        systems.Add(
            FramePhase::Late, "added", [&] { steps.push_back("added"); }, 10);
    });
    systems.Add(
        FramePhase::Late, "c", [&] { steps.push_back("c"); }, 5);
    driver.RunFrames(2);
    EXPECT_EQ(steps, (Steps{ "a", "once", "b", "c", "a", "b", "c", "added" }));
    EXPECT_FALSE(systems.Contains(selfRemoving));
}

TEST(FrameLoopTest, AThrowingSystemIsLoggedAndTheFrameGoesOn)
{
    TestDriver driver;
    const LogCapture log;
    int later = 0;
    // It throws in both frames, which gives the two logged exceptions: a failure does not
    // unregister a system. The log text joins the system's name and the exception's message, so
    // the name should tell a reader which system it was.
    driver.GetEngine().GetSystems().Add(
        FramePhase::Input, "broken input", [] { throw std::runtime_error("no pad"); });
    driver.GetEngine().GetSystems().Add(FramePhase::Render, "renderer", [&] { ++later; });
    driver.RunFrames(2);
    EXPECT_EQ(later, 2);
    EXPECT_EQ(log.Count(LogLevel::Exception), 2u);
    EXPECT_TRUE(log.Contains("frame system broken input: no pad"));
}

TEST(FrameLoopTest, RunPacesFramesAtTheTargetRateAndStopsWhenAsked)
{
    TestDriver driver;
    auto& engine = driver.GetEngine();
    engine.GetTime().SetTargetFrameRate(30);
    // Something that wants every frame.
    StartRoutine([]() -> Routine {
        // Waiting for the next frame without end keeps a frame due at all times. Without it the
        // loop would add its long idle waits between frames, and the clock would be well past 0.1
        // s.
        for (;;) {
            co_await NextFrame();
        }
    });
    // No condition is given, so the limit of 3 ends the run. The result is the number of frames
    // run by this call, not a total: the second Run below starts from zero again.
    EXPECT_EQ(engine.Run(nullptr, 3), 3u);
    // Paced on the simulated clock: three frame periods of 1/30 s.
    EXPECT_NEAR(driver.Clock().MonotonicSeconds(), 0.1, 1e-6);
    int frames = 0;
    // The condition passed to Run stays true and there is no limit, so only this request can end
    // the run. It comes in the Late phase of the second frame, and that frame still counts.
    engine.GetSystems().Add(FramePhase::Late, "quit", [&] {
        if (++frames == 2) {
            engine.RequestQuit();
        }
    });
    EXPECT_EQ(engine.Run([] { return true; }), 2u);
    EXPECT_TRUE(engine.IsQuitRequested());
}

} // namespace
} // namespace engine

namespace engine {
namespace {

TEST(FrameLoopTest, WhilePausedRunKeepsOnlyInputAlive)
{
    TestDriver driver;
    auto& engine = driver.GetEngine();
    int inputs = 0;
    int updates = 0;
    engine.GetSystems().Add(FramePhase::Input, "window", [&] { ++inputs; });
    engine.GetSystems().Add(FramePhase::PostUpdate, "count", [&] { ++updates; });
    engine.SetAppPaused(true);
    int turns = 0;
    // Run asks the condition once per turn. It holds for turns 0, 1 and 2 and fails on the fourth
    // call, which gives three input passes. Paused turns are not frames, so the result and the
    // frame count stay 0.
    EXPECT_EQ(engine.Run([&] { return turns++ < 3; }), 0u);
    EXPECT_EQ(inputs, 3);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(Time::FrameCount(), 0u);
}

} // namespace
} // namespace engine

namespace engine {
namespace {

TEST(FrameLoopTest, AnIdleLoopSleepsAsLongAsItMayAndTheFrameAfterKnowsIt)
{
    TestDriver driver;
    auto& engine = driver.GetEngine();
    engine.GetTime().SetTargetFrameRate(30);
    std::vector<double> idle;
    engine.GetSystems().Add(FramePhase::Late, "note", [&] { idle.push_back(Time::UnscaledDeltaTime()); });
    // A registered system does not by itself ask for frames: with no routine, job or due query
    // waiting, nothing is due, although "note" will run in each frame that does come.
    EXPECT_EQ(engine.SecondsUntilFrameNeeded(), NO_FRAME_DUE);
    EXPECT_EQ(engine.Run(nullptr, 3), 3u);
    // Each frame slot of 1/30 s, then the longest idle wait (a quarter second).
    EXPECT_NEAR(driver.Clock().MonotonicSeconds(), 3 * (1.0 / 30 + 0.25), 1e-6);
    ASSERT_EQ(idle.size(), 3u);
    // The second frame is the first with a wait before it, so its delta shows both parts, the slot
    // and the sleep. IdleTime below holds the sleep alone.
    EXPECT_NEAR(idle[1], 1.0 / 30 + 0.25, 1e-6);
    EXPECT_NEAR(engine.GetTime().IdleTime(), 0.25, 1e-6);
    // Game time goes on through the sleep (the first frame has no delta).
    EXPECT_NEAR(Time::GameTime(), 2 * (1.0 / 30 + 0.25), 1e-6);
}

TEST(FrameLoopTest, AnIdleLoopWakesWhenARoutineIsDue)
{
    TestDriver driver;
    auto& engine = driver.GetEngine();
    engine.GetTime().SetTargetFrameRate(30);
    std::uint64_t resumedIn = 0;
    double resumedAt = 0.0;
    // The frame number doubles as the stop signal for Run below: it stays 0 until the routine
    // resumes, and frames are counted from 1.
    StartRoutine([&]() -> Routine {
        co_await WaitSeconds(0.5);
        resumedIn = Time::FrameCount();
        resumedAt = Time::GameTime();
    });
    EXPECT_NEAR(engine.SecondsUntilFrameNeeded(), 0.5, 1e-9);
    // Frame 2 comes at 1/30 + 0.25 = 0.2833 s. After its slot the clock is at 0.3167 s, and the
    // next wait is cut from 0.25 to 0.1833 s, so frame 3 falls on 0.5 s. One more slot and a full
    // idle wait pass before the condition is asked again, hence the 0.7833 s on the clock.
    EXPECT_EQ(engine.Run([&] { return resumedIn == 0; }), 3u);
    // Frame 1 at 0, a longest idle wait to frame 2, then a wait cut to the deadline.
    EXPECT_EQ(resumedIn, 3u);
    EXPECT_NEAR(resumedAt, 0.5, 1e-6);
    EXPECT_NEAR(driver.Clock().MonotonicSeconds(), 0.5 + 1.0 / 30 + 0.25, 1e-6);
}

TEST(FrameLoopTest, LayersSayWhenTheyNeedAFrame)
{
    TestDriver driver;
    auto& engine = driver.GetEngine();
    auto& systems = engine.GetSystems();
    double answer = 0.0;
    const auto query = systems.AddDueQuery("tweens", [&] { return answer; });
    systems.AddDueQuery("nothing", [] { return NO_FRAME_DUE; });
    // The soonest answer wins: 0 means a frame is wanted now, and the query that has nothing due
    // does not hide it.
    EXPECT_EQ(engine.SecondsUntilFrameNeeded(), 0.0);
    answer = 0.1;
    EXPECT_NEAR(engine.SecondsUntilFrameNeeded(), 0.1, 1e-12);
    // Answers count from the start of the last frame.
    driver.Clock().Advance(0.04);
    // The query still says 0.1, but 0.04 s of that has already passed, which leaves 0.06.
    EXPECT_NEAR(engine.SecondsUntilFrameNeeded(), 0.06, 1e-9);
    // Frames come at the target rate while a layer says it moves.
    answer = 0.0;
    // Six frames take 0.1 s, so the rate is 60 per second when none is set, and no idle wait is
    // added while the answer is 0.
    EXPECT_EQ(engine.Run(nullptr, 6), 6u);
    EXPECT_NEAR(driver.Clock().MonotonicSeconds(), 0.04 + 0.1, 1e-6);
    // Due queries share their ids with systems, so the same Remove and Contains serve both.
    systems.Remove(query);
    EXPECT_FALSE(systems.Contains(query));
    EXPECT_EQ(engine.SecondsUntilFrameNeeded(), NO_FRAME_DUE);
    // Queued work, a pending start and a throwing query all want a frame now.
    engine.GetMainQueue().Post([] {});
    EXPECT_EQ(engine.SecondsUntilFrameNeeded(), 0.0);
    driver.RunFrames(1);
    struct Late : Component { };
    // Late overrides nothing, yet it wants one frame for its start. Once that has run, nothing is
    // due again.
    SceneObject::Create("o").AddComponent<Late>();
    EXPECT_EQ(engine.SecondsUntilFrameNeeded(), 0.0);
    driver.RunFrames(1);
    EXPECT_EQ(engine.SecondsUntilFrameNeeded(), NO_FRAME_DUE);
    const LogCapture log;
    systems.AddDueQuery("broken", []() -> double { throw std::runtime_error("no answer"); });
    // A query that fails counts as wanting a frame now, so an error costs extra frames rather than
    // leaving the loop asleep.
    EXPECT_EQ(engine.SecondsUntilFrameNeeded(), 0.0);
    EXPECT_TRUE(log.Contains("frame due query broken: no answer"));
}

TEST(FrameLoopTest, PhysicsSystemsRunOnEveryPhysicsStep)
{
    // At 0.05 s neither frame holds a whole number of steps. The half step left over from the
    // first has to carry into the second: 0.1 / 0.02 = 5, where dropping it would give 2 + 2 = 4.
    TestDriver driver(TestDriverOptions().FrameDelta(0.05));
    int steps = 0;
    driver.GetEngine().GetSystems().Add(FramePhase::Physics, "overlaps", [&] { ++steps; });
    driver.RunFrames(2);
    // 0.1 s of game time in steps of 0.02 s.
    EXPECT_EQ(steps, 5);
}

} // namespace
} // namespace engine
