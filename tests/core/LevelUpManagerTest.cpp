// Levels: the XP table in both directions at its edges, the rewards per level,
// and when a level-up is raised.
#include "core/LevelUpManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/DatabaseEntities/Profile.h"

namespace {

class LevelUpManagerTest : public ::testing::Test {
protected:
    std::vector<std::int32_t> raised;
    LevelUpManager manager{ [this](std::int32_t level) { raised.push_back(level); } };
};

} // namespace

TEST(LevelTableTest, XPsToLevelAtTheEdges)
{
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
    const std::pair<std::int32_t, std::int64_t> cases[] = { { 1, 100 }, { 2, 299 }, { 15, 6280999 },
        { 98, 45399880999 }, { 99, 45399880999 }, { 120, 45399880999 }, { 0, 100 }, { -5, 100 },
        { std::numeric_limits<std::int32_t>::min(), 100 },
        { std::numeric_limits<std::int32_t>::max(), 45399880999 } };
    for (const auto& [level, xp] : cases) {
        EXPECT_EQ(LevelUpManager::LevelToXP(level), xp) << level;
    }
    for (std::int32_t level = 1; level < 99; ++level) {
        EXPECT_EQ(LevelUpManager::XPsToLevel(LevelUpManager::LevelToXP(level)), level);
        EXPECT_EQ(LevelUpManager::XPsToLevel(LevelUpManager::LevelToXP(level) + 1), level + 1);
    }
}

TEST_F(LevelUpManagerTest, RewardsPerLevel)
{
    const std::pair<std::int32_t, std::int32_t> gems[]
        = { { 1, 5 }, { 15, 61 }, { 16, 62 }, { 94, 140 }, { 95, 150 }, { 100, 200 }, { 101, 2 }, { -1, 2 } };
    for (const auto& [level, reward] : gems) {
        EXPECT_EQ(manager.GetGemRewardsForLevel(level), reward) << level;
    }
    EXPECT_EQ(manager.GetGemRewardsForLevel(0), 2); // no level known yet
    EXPECT_EQ(manager.GetHourlyBonusForLevel(), 70);

    const std::pair<std::int64_t, std::int32_t> coins[] = { { 0, 100 }, { LevelUpManager::LevelToXP(6), 150 },
        { LevelUpManager::LevelToXP(7), 170 }, { LevelUpManager::LevelToXP(20), 560 },
        { LevelUpManager::LevelToXP(21), 700 }, { LevelUpManager::LevelToXP(26), 950 },
        { LevelUpManager::LevelToXP(27), 1000 }, { 45399881000, 1000 } };
    for (const auto& [xp, bonus] : coins) {
        manager.ResetData(xp);
        EXPECT_EQ(manager.GetHourlyBonusForLevel(), bonus) << xp;
    }
    manager.ResetData(LevelUpManager::LevelToXP(16));
    EXPECT_EQ(manager.GetGemRewardsForLevel(0), 62);
}

TEST_F(LevelUpManagerTest, FirstResetSetsTheLevelSilently)
{
    manager.ResetData(5000000);
    EXPECT_EQ(manager.level, 15);
    EXPECT_EQ(manager.currentXPs, 5000000);
    EXPECT_EQ(manager.nextLevelXP, LevelUpManager::xpsToUnlockLevels[16]);
    EXPECT_TRUE(raised.empty());
}

TEST_F(LevelUpManagerTest, RisingXPRaisesOneLevelUpAndFallingNone)
{
    manager.ResetData(50);
    manager.ResetData(150);
    EXPECT_EQ(raised, std::vector<std::int32_t>{ 2 });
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
    EXPECT_EQ(manager.nextLevelXP, 0);  // no level above: it keeps its value
}

TEST_F(LevelUpManagerTest, GainExpGainsAtMostOneLevelPastTheNextLevelsTop)
{
    manager.ResetData(50); // level 1, next top 299
    manager.GainExp(100);
    EXPECT_EQ(manager.level, 1);
    EXPECT_TRUE(raised.empty());
    manager.GainExp(1000000);
    EXPECT_EQ(manager.level, 2);
    EXPECT_EQ(manager.currentXPs, 1000150);
    EXPECT_EQ(manager.nextLevelXP, 2699);
    EXPECT_EQ(raised, std::vector<std::int32_t>{ 2 });
}

TEST_F(LevelUpManagerTest, GainExpStopsBelowTheLastLevel)
{
    manager.ResetData(LevelUpManager::LevelToXP(97));
    manager.GainExp(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(manager.level, 98);
    EXPECT_EQ(manager.currentXPs, std::numeric_limits<std::int64_t>::max());
    manager.GainExp(1);
    EXPECT_EQ(manager.level, 98);
    EXPECT_EQ(raised, std::vector<std::int32_t>{ 98 });
}
