// The shared routine launcher: unset until the starter exists, the same
// delegates on every enable, withdrawn when its component goes.
#include "core/RoutineStartHandler.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/engine/Wait.h"

namespace {

// Launches a coroutine that counts frames through the delegates that RoutineStartHandler publishes
// in Events, and checks when those delegates appear, stay the same, are replaced and are
// withdrawn. The coroutine never ends by itself and writes through a reference, so the caller's
// counter must outlive it.
engine::Routine CountFrames(int& frames)
{
    for (;;) {
        ++frames;
        co_await engine::NextFrame();
    }
}

class RoutineStartHandlerTest : public ::testing::Test {
protected:
    engine::TestDriver driver;
};

TEST_F(RoutineStartHandlerTest, LaunchingBeforeTheStarterExistsIsAClearError)
{
    int frames = 0;
    ASSERT_FALSE(Events::routineLauncher);
    try {
        Events::LaunchRoutine(CountFrames(frames));
        FAIL() << "launch without a launcher";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("routineLauncher is not set"), std::string::npos);
    }
    // Calling CountFrames only creates the routine. Its body starts when it is launched, so a
    // failed launch leaves the counter at 0.
    EXPECT_EQ(frames, 0);
}

TEST_F(RoutineStartHandlerTest, ReEnablingPublishesTheSameDelegatesAndASecondStarterReplacesThem)
{
    auto& game = engine::SceneObject::Create("Game");
    auto& starter = game.AddComponent<RoutineStartHandler>();
    // Copies are taken so that the published delegates can be compared after the component has
    // been switched off and on.
    const auto launcher = Events::routineLauncher;
    const auto canceller = Events::routineCancellerV2;
    ASSERT_TRUE(launcher);
    starter.SetEnabled(false);
    starter.SetEnabled(true);
    EXPECT_EQ(Events::routineLauncher, launcher);
    EXPECT_EQ(Events::routineCancellerV2, canceller);
    engine::SceneObject::Create("Other").AddComponent<RoutineStartHandler>();
    EXPECT_NE(Events::routineLauncher, launcher);
}

TEST_F(RoutineStartHandlerTest, LaunchedRoutinesSurviveSceneLoadsAndStopThroughTheCanceller)
{
    driver.Scenes().Register("MainScene", 1, [](engine::Scene&) {});
    driver.Scenes().Register("GamePlayScene", 2, [](engine::Scene&) {});
    driver.Scenes().Load("MainScene");
    auto& game = engine::SceneObject::Create("Game");
    // The starter has to outlive the scene change, or it would go with the scene and withdraw its
    // launcher.
    game.MarkPersistent();
    game.AddComponent<RoutineStartHandler>();
    int frames = 0;
    const auto handle = Events::LaunchRoutine(CountFrames(frames));
    // Launching runs the body at once up to its first wait, so the count is 1 before any frame has
    // passed. Three frames later it is 4.
    EXPECT_EQ(frames, 1);
    driver.Scenes().Load("GamePlayScene");
    driver.RunFrames(3);
    EXPECT_EQ(frames, 4);
    (*Events::routineCancellerV2)(handle);
    driver.RunFrames(2);
    // Two more frames leave the count unchanged, so the cancelled routine was not resumed.
    EXPECT_EQ(frames, 4);
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineStartHandlerTest, DestroyedStarterWithdrawsItsLauncher)
{
    auto& game = engine::SceneObject::Create("Game");
    game.AddComponent<RoutineStartHandler>();
    game.Destroy();
    // The frame lets the destruction take effect, and with it the withdrawal of the launcher.
    driver.RunFrames(1);
    int frames = 0;
    EXPECT_FALSE(Events::routineLauncher);
    EXPECT_THROW(Events::LaunchRoutine(CountFrames(frames)), std::logic_error);
}

} // namespace
