// The pause credit: a background pause or an outage during the bot's turn lets later thinking
// waits end early, by exactly the time lost, and the user's turn clears it.
#include "bots/PauseCredit.h"

#include <gtest/gtest.h>

namespace bots {
namespace {

using Turn = PauseCredit::Turn;

TEST(PauseCreditTest, ABackgroundPauseIsSkippedByLaterWaits)
{
    PauseCredit credit;
    credit.OnPause(Turn::Bot, 100.0);
    credit.OnResume(Turn::Bot, 110.0);
    EXPECT_DOUBLE_EQ(credit.pauseDuration, 10.0);
    EXPECT_DOUBLE_EQ(credit.pauseTime, 0.0);

    EXPECT_DOUBLE_EQ(credit.Wait(3.0), 0.0) << "covered by the credit";
    EXPECT_DOUBLE_EQ(credit.pauseDuration, 7.0);
    EXPECT_DOUBLE_EQ(credit.Wait(9.0), 2.0) << "lasts only what the credit does not cover";
    EXPECT_DOUBLE_EQ(credit.pauseDuration, 0.0);
    EXPECT_DOUBLE_EQ(credit.Wait(1.5), 1.5);
}

TEST(PauseCreditTest, TheUsersTurnKeepsNoCredit)
{
    PauseCredit credit;
    credit.OnPause(Turn::User, 100.0);
    credit.OnResume(Turn::User, 130.0);
    EXPECT_DOUBLE_EQ(credit.pauseDuration, 0.0);
    EXPECT_DOUBLE_EQ(credit.Wait(2.0), 2.0);

    credit.AddOffline(5.0);
    credit.Clear();
    EXPECT_DOUBLE_EQ(credit.Wait(2.0), 2.0);
}

TEST(PauseCreditTest, OutagesAddUpAndAPauseStartsAfresh)
{
    PauseCredit credit;
    credit.AddOffline(4.0);
    credit.AddOffline(2.0);
    EXPECT_DOUBLE_EQ(credit.pauseDuration, 6.0);
    credit.OnPause(Turn::Bot, 50.0);
    EXPECT_DOUBLE_EQ(credit.pauseDuration, 0.0);
    credit.OnResume(Turn::Bot, 53.0);
    EXPECT_DOUBLE_EQ(credit.pauseDuration, 3.0);
}

TEST(PauseCreditTest, AResumeWithoutAPauseChangesNothing)
{
    PauseCredit credit;
    credit.AddOffline(4.0);
    credit.OnResume(Turn::Bot, 80.0);
    EXPECT_DOUBLE_EQ(credit.pauseDuration, 4.0);
}

} // namespace
} // namespace bots
