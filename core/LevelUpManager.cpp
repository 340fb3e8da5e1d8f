// Level lookups, rewards and the level-up rules.
#include "core/LevelUpManager.h"

#include <algorithm>
#include <limits>

#include "core/DatabaseEntities/Profile.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"

// Keeps a running XP total and the level a table search gives it, and announces when that level
// rises. Two paths feed it through handleEvent: a match result is added in GainExp, while a
// profile replaces the total in ResetData. Both store the XP, level and next mark before calling
// the raiser, so whoever hears it reads settled values. The reward lookups depend on the level
// these paths leave behind.
LevelUpManager& LevelUpManager::instance()
{
    static LevelUpManager manager;
    return manager;
}

// The subscription is the last member, so it is built after the raiser and the level fields and
// destroyed before them; a handler therefore finds them alive. The default raiser captures this,
// which holds because copying is deleted.
LevelUpManager::LevelUpManager(LevelUpRaiser raiser)
    : raiser(raiser ? std::move(raiser) : [this](std::int32_t newLevel) { RaiseLevelUpLater(newLevel); })
    , subscription(Events::localEventHandlers, EventHandler::Of<&LevelUpManager::handleEvent>(this))
{
}

void LevelUpManager::RaiseLevelUpLater(std::int32_t newLevel)
{
    // The weak pointer expires with lifeToken, so a callback that outlives the manager returns
    // without touching this.
    ExtensionMethods::DoAfter(LEVEL_UP_DELAY, [this, newLevel, alive = std::weak_ptr<const char>(lifeToken)] {
        if (!alive.expired()) {
            Events::ariseHandlers<Events::LEVEL_UP>(this, newLevel);
        }
    });
}

void LevelUpManager::handleEvent(EventSender /*sender*/, int eventId, const std::any& data)
{
    if (eventId == Events::GAME_RESULT) {
        // The pointer form of any_cast gives null on a payload of another type instead of
        // throwing; the next line also tests the pointer held inside it.
        const auto* result = std::any_cast<EventDataT<Events::GAME_RESULT>>(&data);
        if (result != nullptr && *result && resultUserXP) {
            GainExp(resultUserXP(**result));
        }
    } else if (eventId == Events::PROFILE_UPDATED) {
        std::shared_ptr<const DatabaseEntities::Profile> profile;
        // A set accountProfile wins even when it returns null; the event's own profile is then not
        // consulted and ResetData changes nothing.
        if (accountProfile) {
            profile = accountProfile();
        } else if (const auto* raised = std::any_cast<EventDataT<Events::PROFILE_UPDATED>>(&data)) {
            profile = *raised;
        }
        ResetData(profile.get());
    }
}

std::int32_t LevelUpManager::XPsToLevel(std::int64_t xps)
{
    // Starting past entry 0 keeps zero and negative XP at level 1. 100 stops at entry 1, 101 at
    // entry 2, and an amount above the last entry gives 99.
    const auto first = xpsToUnlockLevels.begin() + MIN_LEVEL;
    const auto found = std::lower_bound(first, xpsToUnlockLevels.end(), xps);
    return found == xpsToUnlockLevels.end() ? MAX_LEVEL
                                            : static_cast<std::int32_t>(found - xpsToUnlockLevels.begin());
}

std::int64_t LevelUpManager::LevelToXP(std::int32_t level)
{
    // Entry 0 (0 XP) is the table's own; only levels outside it are held at its ends.
    const auto clamped = std::clamp(level, 0, MAX_LEVEL - 1);
    return xpsToUnlockLevels[static_cast<std::size_t>(clamped)];
}

std::int32_t LevelUpManager::GetGemRewardsForLevel(std::int32_t level) const
{
    const std::int32_t wanted = level == 0 ? this->level : level;
    // An unknown current level, still 0, ends here too. Level 5 reads index 4, which is 25 gems.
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
    // The first load moves the level from 0 and stays silent. A jump raises once with the final
    // level: 50 XP to 3000 XP goes from 1 to 4 and raises only 4.
    if (oldLevel != 0 && oldLevel < level) {
        raiser(level);
    }
}

void LevelUpManager::GainExp(std::int64_t e)
{
    // The amount is subtracted from the limit rather than added to the total, and the sign test
    // before it keeps that subtraction in range.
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
        raiser(level);
    }
}

void LevelUpManager::UpdateNextLevelXP()
{
    // At levels 98 and 99 the old mark stays in place; GainExp makes the same level test, so it
    // does not act on it.
    if (level + 1 < MAX_LEVEL) {
        nextLevelXP = xpsToUnlockLevels[static_cast<std::size_t>(level + 1)];
    }
}
