// The order of one frame's work and the per-frame systems other layers plug in.
#include <gtest/gtest.h>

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

struct Noter : Component {
    Steps* steps = nullptr;
    void Start() override { steps->push_back("start"); }
    void Update() override { steps->push_back("update"); }
    void PhysicsStep() override { steps->push_back("physics"); }
};

TEST(FrameLoopTest, OneFrameRunsItsPartsInOrder)
{
    Steps steps;
    TestDriver driver(TestDriverOptions().FrameDelta(0.02));
    auto& systems = driver.GetEngine().GetSystems();
    auto& queue = driver.GetEngine().GetMainQueue();
    systems.Add(FramePhase::Render, "render", [&] { steps.push_back("render"); });
    systems.Add(FramePhase::Late, "tweens", [&] { steps.push_back("late"); });
    systems.Add(FramePhase::PostUpdate, "post", [&] { steps.push_back("post-update"); });
    systems.Add(FramePhase::PreUpdate, "pre", [&] { steps.push_back("pre-update"); });
    systems.Add(FramePhase::Input, "input", [&] { steps.push_back("input"); });
    auto& object = SceneObject::Create("o");
    object.AddComponent<Noter>().steps = &steps;
    StartRoutine([&]() -> Routine {
        co_await NextFrame();
        steps.push_back("routine");
        co_await EndOfFrame();
        steps.push_back("end-of-frame");
    });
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

TEST(FrameLoopTest, SystemsRunByOrderThenAdditionAndCanBeRemovedWhileRunning)
{
    TestDriver driver;
    auto& systems = driver.GetEngine().GetSystems();
    Steps steps;
    FrameSystems::SystemId selfRemoving = 0;
    systems.Add(
        FramePhase::Late, "b", [&] { steps.push_back("b"); }, 5);
    systems.Add(
        FramePhase::Late, "a", [&] { steps.push_back("a"); }, -1);
    selfRemoving = systems.Add(FramePhase::Late, "once", [&] {
        steps.push_back("once");
        systems.Remove(selfRemoving);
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
    EXPECT_EQ(engine.Run(nullptr, 3), 3u);
    // Paced on the simulated clock: three frame periods of 1/30 s.
    EXPECT_NEAR(driver.Clock().MonotonicSeconds(), 0.1, 1e-6);
    int frames = 0;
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
    EXPECT_EQ(engine.Run([&] { return turns++ < 3; }), 0u);
    EXPECT_EQ(inputs, 3);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(Time::FrameCount(), 0u);
}

} // namespace
} // namespace engine
