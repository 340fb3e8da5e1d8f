// Shared constants and lookups: scene tests, preference keys, age on the
// server date and the database of the current match.
#include "core/Constants.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/AppPreferences.h"
#include "core/CoreHooks.h"
#include "core/TimestampResolver.h"
#include "platform/engine/TestDriver.h"

namespace {

using namespace std::chrono;

class ConstantsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        TimestampResolver::ServerTime = 0;
        CoreHooks::Reset();
    }

    // Puts the server clock at midday of that date.
    static void ServerDateIs(year_month_day date)
    {
        const auto midday = sys_days(date) + hours(12);
        TimestampResolver::ResetTo(duration_cast<milliseconds>(midday.time_since_epoch()).count());
    }

    engine::TestDriver driver;
};

TEST_F(ConstantsTest, SceneTestsFollowTheActiveScenesBuildIndex)
{
    driver.Scenes().Register("SplashScene", 0, [](engine::Scene&) {});
    driver.Scenes().Register("MainScene", 1, [](engine::Scene&) {});
    driver.Scenes().Register("GamePlayScene", 2, [](engine::Scene&) {});
    for (const int index : { 0, 1, 2 }) {
        driver.Scenes().Load(index);
        EXPECT_EQ(Constants::isSplashScene(), index == Constants::SPLASH_SCENE_INDEX);
        EXPECT_EQ(Constants::isMainScene(), index == Constants::MAIN_SCENE_INDEX);
        EXPECT_EQ(Constants::isGameplayScene(), index == Constants::GAMEPLAY_SCENE_INDEX);
    }
}

TEST_F(ConstantsTest, AgeCountsWholeYearsOnTheServerDate)
{
    struct Case {
        year_month_day today;
        year_month_day birth;
        int age;
    };
    const std::vector<Case> cases = {
        { 2024y / 3 / 10, 2003y / 3 / 10, 21 },
        { 2024y / 3 / 10, 2003y / 3 / 11, 20 },
        { 2024y / 3 / 10, 2003y / 4 / 1, 20 },
        { 2024y / 3 / 10, 2003y / 2 / 28, 21 },
        { 2023y / 2 / 28, 2004y / 2 / 29, 18 },
        { 2023y / 3 / 1, 2004y / 2 / 29, 19 },
    };
    for (const auto& [today, birth, age] : cases) {
        ServerDateIs(today);
        EXPECT_EQ(Constants::GetAge(birth), age) << static_cast<int>(birth.year());
    }
    // The device's own date has no say.
    driver.Clock().SetUtc(driver.Clock().UtcNow() + hours(24 * 365 * 3));
    EXPECT_EQ(Constants::GetAge(2004y / 2 / 29), 19);
}

TEST_F(ConstantsTest, AgeNeedsARealDateAndTheServerClock)
{
    EXPECT_THROW(Constants::GetAge(2003y / 3 / 10), std::logic_error);
    ServerDateIs(2024y / 3 / 10);
    EXPECT_THROW(Constants::GetAge(2003y / 2 / 30), std::invalid_argument);
}

TEST_F(ConstantsTest, LightAnimationMarkIsSetAndRemoved)
{
    EXPECT_FALSE(Constants::IsLightAnimated("b-03"));
    Constants::MarkLightAnimationAsPlayed("b-03", true);
    EXPECT_TRUE(Constants::IsLightAnimated("b-03"));
    EXPECT_EQ(AppPreferences::GetInt("lights-anim-b-03"), 1);
    Constants::MarkLightAnimationAsPlayed("b-03", false);
    EXPECT_FALSE(Constants::IsLightAnimated("b-03"));
    EXPECT_FALSE(AppPreferences::HasKey("lights-anim-b-03"));
}

TEST_F(ConstantsTest, SettingIsEnabledOnlyWhenItReadsOne)
{
    EXPECT_TRUE(Constants::IsSettingEnabled("sets-music", 1));
    EXPECT_FALSE(Constants::IsSettingEnabled("sets-music", 0));
    AppPreferences::SetInt("sets-music", 0);
    EXPECT_FALSE(Constants::IsSettingEnabled("sets-music", 1));
    AppPreferences::SetInt("sets-music", 2);
    EXPECT_FALSE(Constants::IsSettingEnabled("sets-music", 1));
    EXPECT_EQ(Constants::GetHashStoreKey("dices"), "a_hash_dices");
}

TEST_F(ConstantsTest, MatchDatabaseFollowsTheSessionKind)
{
    using Db = Constants::MatchDatabase;
    EXPECT_EQ(Constants::GetMatchDatabase(), Db::cloudMatchesDB);
    for (const bool duel : { false, true }) {
        CoreHooks::isFriendDuelSession = [duel] { return duel; };
        Db sent = duel ? Db::cloudMatchesDB : Db::cloudDuelMatchesDB;
        Constants::SendMatchData([&sent](Db database) { sent = database; });
        EXPECT_EQ(sent, duel ? Db::cloudDuelMatchesDB : Db::cloudMatchesDB);
    }
}

TEST(ConstantsValuesTest, FixedValues)
{
    EXPECT_EQ(Constants::BASE_DATE.time_since_epoch().count(), 0);
    EXPECT_EQ(Constants::DEFAULT_COUNTRY_CODE, "us");
    EXPECT_EQ(Constants::DEFAULT_LANGUAGE, "English");
}

} // namespace
