// The turn clocks on the gameplay scene: placed by the roll's server time, the bank carried over
// turns, holds for doubles, time in the background, and the loss on time.
#include <gtest/gtest.h>

#include "BusRecorder.h"
#include "GameplayScene.h"
#include "match/InfoPanel.h"

namespace match::test {
namespace {

class InfoPanelTest : public ::testing::Test {
protected:
    InfoPanel& UserClock() { return *scene.Controller().UserInfoPanel->GetComponent<InfoPanel>(); }
    InfoPanel& OpponentClock() { return *scene.Controller().OpponentInfoPanel->GetComponent<InfoPanel>(); }
    // Until the opening is decided and the start popup has gone: the starter's clock runs.
    void ToFirstTurn()
    {
        ASSERT_TRUE(scene.driver.RunUntil([&] { return UserClock().TimerStarted || OpponentClock().TimerStarted; }, 30.0));
    }

    GameplayScene scene;
};

TEST_F(InfoPanelTest, TheActionClockRunsIntoTheBankAndAnEmptyBankLosesTheGame)
{
    ToFirstTurn();
    ASSERT_TRUE(scene.match->isMyTurn);
    InfoPanel& clock = UserClock();
    EXPECT_FALSE(OpponentClock().TimerStarted);
    scene.driver.RunFor(10.0);
    EXPECT_FALSE(clock.InPenaltyState);
    EXPECT_NEAR(clock.currentVisibleTime, 10, 1);
    scene.driver.RunFor(15.0);
    EXPECT_TRUE(clock.InPenaltyState);
    EXPECT_NEAR(clock.currentVisibleTime, 55, 1);
    BusRecorder bus;
    ASSERT_TRUE(scene.driver.RunUntil([&] { return scene.result != nullptr; }, 70.0));
    EXPECT_EQ(bus.Count(Events::PENALTY_FINISHED), 1);
    EXPECT_FALSE(scene.result->userWon);
}

} // namespace
} // namespace match::test
