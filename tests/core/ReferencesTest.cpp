// The splash scene's buttons: leave the game, first opening its web page when
// asked, and run the start-up sequence again.
#include "core/References.h"

#include <gtest/gtest.h>

#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/ui/device/DeviceActions.h"

namespace {

// Calls the button handlers directly and checks what they leave behind: the engine's quit request
// and the recorded list of opened addresses. The address is a static field and the records are
// shared between tests, so the fixture clears both when it goes.
class ReferencesTest : public ::testing::Test {
protected:
    ReferencesTest()
        : references(engine::SceneObject::Create("References").AddComponent<References>())
    {
        ui::DeviceActions::ClearRecords();
    }
    ~ReferencesTest() override
    {
        References::appUrl.clear();
        ui::DeviceActions::ClearRecords();
    }

    engine::TestDriver driver;
    References& references;
};

TEST_F(ReferencesTest, ExitGameQuitsAndOpensThePageOnlyWhenAsked)
{
    References::appUrl = "https://game.invalid/backgammon";
    references.ExitGame(false);
    EXPECT_TRUE(driver.GetEngine().IsQuitRequested());
    EXPECT_TRUE(ui::DeviceActions::OpenedUrls().empty());

    references.ExitGame(true);
    // The list holds exactly one entry, which also shows that the earlier call with false opened
    // nothing. The address is opened although a quit was already requested.
    EXPECT_EQ(ui::DeviceActions::OpenedUrls(), std::vector<std::string>{ References::appUrl });
}

TEST_F(ReferencesTest, WithoutAnAddressExitGameStillQuits)
{
    // The address is still empty here, so asking for the page must open nothing and yet not hold
    // up the quit.
    references.ExitGame(true);
    EXPECT_TRUE(ui::DeviceActions::OpenedUrls().empty());
    EXPECT_TRUE(driver.GetEngine().IsQuitRequested());
}

TEST_F(ReferencesTest, InitializeAgainRunsTheStartUpOnceMore)
{
    int runs = 0;
    // No start-up function is set yet, so this call has to pass without effect. That is why three
    // calls give two runs.
    references.InitializeAgain();
    references.splashScreenInitialize = [&] { ++runs; };
    references.InitializeAgain();
    references.InitializeAgain();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(driver.GetEngine().IsQuitRequested());
}

} // namespace
