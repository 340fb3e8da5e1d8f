// Levels: the XP table in both directions at its edges, the rewards per level,
// and when a level-up is raised.
#include "core/LevelUpManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/DatabaseEntities/Profile.h"
#include "core/Events.h"
#include "core/RoutineStartHandler.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"

namespace {

// Checks the conversions between XP and level, the rewards, and how ResetData and GainExp move a
// manager's level. Two fixtures reach the manager differently. The first gives it a callback that
// records raised levels at once, without an engine. The second builds it without arguments, feeds
// it through the event bus and listens for LEVEL_UP, which arrives some simulated frames later.
// That fixture also sets static hooks on LevelUpManager, which outlive each test and so are
// cleared in its destructor.
class LevelUpManagerTest : public ::testing::Test {
protected:
    std::vector<std::int32_t> raised;
    LevelUpManager manager{ [this](std::int32_t level) { raised.push_back(level); } };
};

} // namespace

TEST(LevelTableTest, XPsToLevelAtTheEdges)
{
    // The pairs sit on both sides of a boundary: 100 is still level 1 and 101 is level 2. Negative
    // XP counts as level 1, and level 99 has no upper end.
    const std::pair<std::int64_t, std::int32_t> cases[] = {
        { std::numeric_limits<std::int64_t>::min(), 1 },
        { -1, 1 },
        { 0, 1 },
        { 100, 1 },
        { 101, 2 },
        { 299, 2 },
        { 300, 3 },
        { 2699, 3 },
        { 2700, 4 },
        { 5000000, 15 },
        { 42327880999, 97 },
        { 42327881000, 98 },
        { 45399880999, 98 },
        { 45399881000, 99 },
        { std::numeric_limits<std::int64_t>::max(), 99 },
    };
    for (const auto& [xp, level] : cases) {
        EXPECT_EQ(LevelUpManager::XPsToLevel(xp), level) << xp;
    }
}

TEST(LevelTableTest, LevelToXPIsTheLargestXPOfTheLevel)
{
    // Levels of 0 and below give 0. Level 99 is open-ended, so it and everything above give the
    // top of level 98.
    const std::pair<std::int32_t, std::int64_t> cases[]
        = { { 1, 100 }, { 2, 299 }, { 15, 6280999 }, { 98, 45399880999 }, { 99, 45399880999 },
              { 120, 45399880999 }, { 0, 0 }, { -5, 0 }, { std::numeric_limits<std::int32_t>::min(), 0 },
              { std::numeric_limits<std::int32_t>::max(), 45399880999 } };
    for (const auto& [level, xp] : cases) {
        EXPECT_EQ(LevelUpManager::LevelToXP(level), xp) << level;
    }
    // Ends at 98 because LevelToXP(99) repeats level 98's value and would not convert back to 99.
    for (std::int32_t level = 1; level < 99; ++level) {
        EXPECT_EQ(LevelUpManager::XPsToLevel(LevelUpManager::LevelToXP(level)), level);
        EXPECT_EQ(LevelUpManager::XPsToLevel(LevelUpManager::LevelToXP(level) + 1), level + 1);
    }
}

TEST_F(LevelUpManagerTest, RewardsPerLevel)
{
    // From 15 to 94 the listed rewards equal the level plus 46, so 16 gives 62. From 95 to 100
    // they are ten per level above 80, so 95 gives 150. Levels outside 1 to 100 give 2.
    const std::pair<std::int32_t, std::int32_t> gems[]
        = { { 1, 5 }, { 15, 61 }, { 16, 62 }, { 94, 140 }, { 95, 150 }, { 100, 200 }, { 101, 2 }, { -1, 2 } };
    for (const auto& [level, reward] : gems) {
        EXPECT_EQ(manager.GetGemRewardsForLevel(level), reward) << level;
    }
    EXPECT_EQ(manager.GetGemRewardsForLevel(0), 2); // no level known yet
    EXPECT_EQ(manager.GetHourlyBonusForLevel(), 70);

    // Each pair of neighbouring levels straddles a step in the bonus, such as 560 at level 20 and
    // 700 at level 21. LevelToXP supplies an XP that lies exactly in the wanted level.
    const std::pair<std::int64_t, std::int32_t> coins[] = { { 0, 100 }, { LevelUpManager::LevelToXP(6), 150 },
        { LevelUpManager::LevelToXP(7), 170 }, { LevelUpManager::LevelToXP(20), 560 },
        { LevelUpManager::LevelToXP(21), 700 }, { LevelUpManager::LevelToXP(26), 950 },
        { LevelUpManager::LevelToXP(27), 1000 }, { 45399881000, 1000 } };
    for (const auto& [xp, bonus] : coins) {
        manager.ResetData(xp);
        EXPECT_EQ(manager.GetHourlyBonusForLevel(), bonus) << xp;
    }
    manager.ResetData(LevelUpManager::LevelToXP(16));
    // An argument of 0 means the manager's own level, here 16, hence the same 62 as above.
    EXPECT_EQ(manager.GetGemRewardsForLevel(0), 62);
}

TEST_F(LevelUpManagerTest, FirstResetSetsTheLevelSilently)
{
    manager.ResetData(5000000);
    EXPECT_EQ(manager.level, 15);
    EXPECT_EQ(manager.currentXPs, 5000000);
    // nextLevelXP is the top of the level above the current one, not the XP at which that level
    // begins.
    EXPECT_EQ(manager.nextLevelXP, LevelUpManager::xpsToUnlockLevels[16]);
    EXPECT_TRUE(raised.empty());
}

TEST_F(LevelUpManagerTest, RisingXPRaisesOneLevelUpAndFallingNone)
{
    manager.ResetData(50);
    manager.ResetData(150);
    EXPECT_EQ(raised, std::vector<std::int32_t>{ 2 });
    // Neither the same XP again nor a drop calls the callback, though the drop does lower the
    // level.
    manager.ResetData(150);
    manager.ResetData(50);
    EXPECT_EQ(manager.level, 1);
    EXPECT_EQ(raised, std::vector<std::int32_t>{ 2 });
}

TEST_F(LevelUpManagerTest, ResetFromAProfile)
{
    manager.ResetData(static_cast<const DatabaseEntities::Profile*>(nullptr));
    EXPECT_EQ(manager.level, 0);
    DatabaseEntities::Profile profile;
    profile.XP = 45399881000;
    manager.ResetData(&profile);
    EXPECT_EQ(manager.level, 99);
    EXPECT_EQ(manager.nextLevelXP, 0); // no level above: it keeps its value
}

TEST_F(LevelUpManagerTest, GainExpGainsAtMostOneLevelPastTheNextLevelsTop)
{
    manager.ResetData(50); // level 1, next top 299
    // The total of 150 would be level 2 by the table, but GainExp compares with nextLevelXP, 299,
    // so the level stays 1. ResetData, which uses the table, would have raised it.
    manager.GainExp(100);
    EXPECT_EQ(manager.level, 1);
    EXPECT_TRUE(raised.empty());
    // 1000150 lies far beyond several levels, yet one call gains a single level and moves
    // nextLevelXP to 2699, the top of level 3.
    manager.GainExp(1000000);
    EXPECT_EQ(manager.level, 2);
    EXPECT_EQ(manager.currentXPs, 1000150);
    EXPECT_EQ(manager.nextLevelXP, 2699);
    EXPECT_EQ(raised, std::vector<std::int32_t>{ 2 });
}

TEST_F(LevelUpManagerTest, GainExpBeforeAnyResetRisesFromNoLevelToTheFirst)
{
    // Before any reset both level and nextLevelXP are 0, so even 10 XP passes the threshold.
    manager.GainExp(10);
    EXPECT_EQ(manager.level, 1);
    EXPECT_EQ(manager.nextLevelXP, 299);
    EXPECT_EQ(raised, std::vector<std::int32_t>{ 1 });
}

TEST_F(LevelUpManagerTest, GainExpStopsBelowTheLastLevel)
{
    manager.ResetData(LevelUpManager::LevelToXP(97));
    // The sum would overflow, so the XP stops at the 64-bit maximum. The next gain leaves it there
    // and does not reach level 99.
    manager.GainExp(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(manager.level, 98);
    EXPECT_EQ(manager.currentXPs, std::numeric_limits<std::int64_t>::max());
    manager.GainExp(1);
    EXPECT_EQ(manager.level, 98);
    EXPECT_EQ(raised, std::vector<std::int32_t>{ 98 });
}

// Core only names the match result; its fields belong to the match layer.
struct MatchResult {
    std::int64_t userXP = 0;
};

namespace {

// The bus path on the simulated clock, in frames of 5 ms.
class LevelUpEventsTest : public ::testing::Test {
protected:
    static engine::TestDriverOptions FiveMillisecondFrames()
    {
        engine::TestDriverOptions options;
        // Frames this short let a test look both before and after the ten-millisecond delay of a
        // level-up.
        options.frameDelta = 0.005;
        return options;
    }

    LevelUpEventsTest()
    {
        engine::SceneObject::Create("Game").AddComponent<RoutineStartHandler>();
        LevelUpManager::resultUserXP = [](const MatchResult& result) { return result.userXP; };
    }
    ~LevelUpEventsTest() override
    {
        LevelUpManager::resultUserXP = nullptr;
        LevelUpManager::accountProfile = nullptr;
    }

    void ProfileUpdated(std::int64_t xp)
    {
        auto profile = std::make_shared<DatabaseEntities::Profile>();
        profile->XP = xp;
        Events::ariseHandlers<Events::PROFILE_UPDATED>(nullptr, profile);
    }

    // Declared first so that the engine exists before the constructor body creates a scene object,
    // and is destroyed after the listener and the manager.
    engine::TestDriver driver{ FiveMillisecondFrames() };
    std::vector<std::int32_t> levelUps;
    EventSubscription listener{ Events::localEventHandlers,
        EventHandler(this, nullptr, [this](EventSender, int eventId, const std::any& data) {
            // The handler list carries other events as well, and their data has other types, so
            // the id is checked before the data is read.
            if (eventId == Events::LEVEL_UP) {
                levelUps.push_back(Events::DataOf<Events::LEVEL_UP>(data));
            }
        }) };
    LevelUpManager manager;
};

} // namespace

TEST_F(LevelUpEventsTest, ProfileXPRisingPastALevelRaisesLevelUpTenMillisecondsLater)
{
    ProfileUpdated(50);
    driver.RunFor(0.1);
    EXPECT_TRUE(levelUps.empty());
    ProfileUpdated(150);
    // The level changes at once; only the event is delayed.
    EXPECT_EQ(manager.level, 2);
    // One frame is 5 ms, too early for the event; two more make 15 ms. The full second afterwards
    // shows that it is not repeated.
    driver.RunFrames(1);
    EXPECT_TRUE(levelUps.empty());
    driver.RunFrames(2);
    EXPECT_EQ(levelUps, std::vector<std::int32_t>{ 2 });
    driver.RunFor(1.0);
    EXPECT_EQ(levelUps, std::vector<std::int32_t>{ 2 });
}

TEST_F(LevelUpEventsTest, FirstProfileAndFallingXPRaiseNothing)
{
    ProfileUpdated(5000000);
    EXPECT_EQ(manager.level, 15);
    ProfileUpdated(50);
    EXPECT_EQ(manager.level, 1);
    driver.RunFor(0.5);
    EXPECT_TRUE(levelUps.empty());
}

TEST_F(LevelUpEventsTest, TheAccountsProfileIsPreferredToTheRaisedOne)
{
    auto account = std::make_shared<DatabaseEntities::Profile>();
    account->XP = 300;
    LevelUpManager::accountProfile = [account] { return account; };
    // The raised profile alone would give level 15; the account's 300 XP gives 3.
    ProfileUpdated(5000000);
    EXPECT_EQ(manager.level, 3);
    LevelUpManager::accountProfile = [] { return std::shared_ptr<const DatabaseEntities::Profile>(); };
    ProfileUpdated(5000000);
    EXPECT_EQ(manager.level, 3); // no account profile: nothing changes
}

TEST_F(LevelUpEventsTest, AMatchResultWithEnoughXPGainsALevel)
{
    ProfileUpdated(50);
    Events::ariseHandlers<Events::GAME_RESULT>(nullptr, std::make_shared<MatchResult>(MatchResult{ 100 }));
    // A null result must be ignored, leaving the XP at 50 + 100 = 150.
    Events::ariseHandlers<Events::GAME_RESULT>(nullptr, std::shared_ptr<MatchResult>());
    EXPECT_EQ(manager.currentXPs, 150);
    EXPECT_EQ(manager.level, 1);
    // The total of 1150 passes the threshold of 299, and the gain again stops after one level.
    Events::ariseHandlers<Events::GAME_RESULT>(nullptr, std::make_shared<MatchResult>(MatchResult{ 1000 }));
    EXPECT_EQ(manager.level, 2);
    driver.RunFor(0.05);
    EXPECT_EQ(levelUps, std::vector<std::int32_t>{ 2 });
}

TEST_F(LevelUpEventsTest, ALevelUpPendingForAManagerThatIsGoneIsDropped)
{
    {
        // The second reset schedules a level-up, but the manager is destroyed before a frame runs,
        // so the delayed step must not touch it or raise the event.
        LevelUpManager shortLived;
        shortLived.ResetData(50);
        shortLived.ResetData(150);
    }
    driver.RunFor(0.05);
    EXPECT_TRUE(levelUps.empty());
}

TEST(LevelUpSingletonTest, OneInstanceForTheProcess)
{
    EXPECT_EQ(&LevelUpManager::instance(), &LevelUpManager::instance());
}
