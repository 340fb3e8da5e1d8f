// Level lookups, rewards and the level-up rules.
#include "core/LevelUpManager.h"

#include <algorithm>
#include <limits>

#include "core/DatabaseEntities/Profile.h"

LevelUpManager::LevelUpManager(LevelUpRaiser raiser)
    : raiser(std::move(raiser))
{
}

std::int32_t LevelUpManager::XPsToLevel(std::int64_t xps)
{
    const auto first = xpsToUnlockLevels.begin() + MIN_LEVEL;
    const auto found = std::lower_bound(first, xpsToUnlockLevels.end(), xps);
    return found == xpsToUnlockLevels.end() ? MAX_LEVEL
                                            : static_cast<std::int32_t>(found - xpsToUnlockLevels.begin());
}

std::int64_t LevelUpManager::LevelToXP(std::int32_t level)
{
    const auto clamped = std::clamp(level, MIN_LEVEL, MAX_LEVEL - 1);
    return xpsToUnlockLevels[static_cast<std::size_t>(clamped)];
}

std::int32_t LevelUpManager::GetGemRewardsForLevel(std::int32_t level) const
{
    const std::int32_t wanted = level == 0 ? this->level : level;
    if (wanted < 1 || wanted > static_cast<std::int32_t>(rewardGemsByLevel.size())) {
        return fallbackGem;
    }
    return rewardGemsByLevel[static_cast<std::size_t>(wanted - 1)];
}

std::int32_t LevelUpManager::GetHourlyBonusForLevel() const
{
    if (level < 1 || level > static_cast<std::int32_t>(rewardFreeCoinsByLevel.size())) {
        return fallbackFreeCoinReward;
    }
    return rewardFreeCoinsByLevel[static_cast<std::size_t>(level - 1)];
}

void LevelUpManager::ResetData(const DatabaseEntities::Profile* profile)
{
    if (profile != nullptr) {
        ResetData(profile->XP);
    }
}

void LevelUpManager::ResetData(std::int64_t XP)
{
    const std::int32_t oldLevel = level;
    currentXPs = XP;
    level = XPsToLevel(XP);
    UpdateNextLevelXP();
    if (oldLevel != 0 && oldLevel < level && raiser) {
        raiser(level);
    }
}

void LevelUpManager::GainExp(std::int64_t e)
{
    constexpr auto MOST = std::numeric_limits<std::int64_t>::max();
    constexpr auto LEAST = std::numeric_limits<std::int64_t>::min();
    // Held at the 64-bit limits: the sum of a corrupt amount must not overflow.
    if (e > 0 && currentXPs > MOST - e) {
        currentXPs = MOST;
    } else if (e < 0 && currentXPs < LEAST - e) {
        currentXPs = LEAST;
    } else {
        currentXPs += e;
    }
    if (currentXPs >= nextLevelXP && level + 1 < MAX_LEVEL) {
        level += 1;
        UpdateNextLevelXP();
        if (raiser) {
            raiser(level);
        }
    }
}

void LevelUpManager::UpdateNextLevelXP()
{
    if (level + 1 < MAX_LEVEL) {
        nextLevelXP = xpsToUnlockLevels[static_cast<std::size_t>(level + 1)];
    }
}
