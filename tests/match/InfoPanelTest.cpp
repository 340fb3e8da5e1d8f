// The turn clocks on the gameplay scene: placed by the roll's server time, the bank carried over
// turns, holds for doubles, time in the background, and the loss on time.
#include <gtest/gtest.h>

#include "BusRecorder.h"
#include "GameplayScene.h"
#include "match/InfoPanel.h"
#include "platform/ui/core/Image.h"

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
    // The first turn counts from the decision, before the start popup has gone.
    const int atStart = clock.currentVisibleTime;
    EXPECT_LT(atStart, 20);
    scene.driver.RunFor(10.0);
    EXPECT_FALSE(clock.InPenaltyState);
    EXPECT_NEAR(clock.currentVisibleTime, atStart - 10, 1);
    scene.driver.RunFor(15.0);
    EXPECT_TRUE(clock.InPenaltyState);
    EXPECT_NEAR(clock.currentVisibleTime, 60 - (25 - atStart), 1);
    BusRecorder bus;
    ASSERT_TRUE(scene.driver.RunUntil([&] { return scene.result != nullptr; }, 70.0));
    EXPECT_EQ(bus.Count(Events::PENALTY_FINISHED), 1);
    EXPECT_FALSE(scene.result->userWon);
}

// Neither panel shows a picture-less action (a white box): the opponent's shows the chat
// picture, the user's stays hidden behind the screen's own resign button.
TEST_F(InfoPanelTest, TheOpponentsActionShowsTheChatPictureAndTheUsersStaysHidden)
{
    scene.driver.RunFrames(1);
    const ui::Image* opponent = OpponentClock().Action.Get();
    const ui::Image* user = UserClock().Action.Get();
    ASSERT_NE(opponent, nullptr);
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(opponent->Object().IsActiveInHierarchy());
    EXPECT_TRUE(static_cast<bool>(opponent->GetSprite()));
    EXPECT_FALSE(user->Object().IsActiveSelf());
}

TEST_F(InfoPanelTest, ADoubleHoldsTheClockAndTheAppAwayTakesItsTime)
{
    ToFirstTurn();
    InfoPanel& clock = UserClock();
    clock.Pause();
    const int held = clock.currentVisibleTime;
    scene.driver.RunFor(5.0);
    EXPECT_EQ(clock.currentVisibleTime, held) << "held while the double is pending";
    clock.Resume();
    // Away for 8 s: the clock moves on by those 8 s when the app is back.
    scene.driver.Background(8.0);
    scene.driver.RunFrames(2);
    EXPECT_NEAR(clock.currentVisibleTime, held - 8, 1);
}

} // namespace
} // namespace match::test
