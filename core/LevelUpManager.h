// Experience points and levels (1 to 99), and the rewards that depend on the
// level: gems at a level-up and the free-coin bonus. One instance keeps the
// signed-in player's level and raises LEVEL_UP when it rises.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/EventSender.h"
#include "core/EventSubscription.h"

namespace DatabaseEntities {
class Profile;
}
struct MatchResult;

class LevelUpManager {
public:
    static constexpr std::int32_t MIN_LEVEL = 1;
    static constexpr std::int32_t MAX_LEVEL = 99;

    // clang-format off
    // Entry i (1 to 98) is the largest XP that still counts as level i; entry 0
    // only bounds the search.
    static constexpr std::array<std::int64_t, 99> xpsToUnlockLevels = {
        0, 100, 299, 2699, 4999,
        22999, 40999, 160999, 280999, 520999,
        760999, 1000999, 1960999, 2920999, 3880999,
        6280999, 8680999, 11080999, 13480999, 15880999,
        20680999, 25480999, 30280999, 35080999, 39880999,
        49480999, 59080999, 68680999, 78280999, 87880999,
        107080999, 126280999, 145480999, 164680999, 183880999,
        203080999, 222280999, 241480999, 260680999, 279880999,
        375880999, 471880999, 567880999, 663880999, 759880999,
        855880999, 951880999, 1047880999, 1143880999, 1239880999,
        1431880999, 1623880999, 1815880999, 2007880999, 2199880999,
        2391880999, 2583880999, 2775880999, 2967880999, 3159880999,
        3543880999, 3927880999, 4311880999, 4695880999, 5079880999,
        5463880999, 5847880999, 6231880999, 6615880999, 6999880999,
        7767880999, 8535880999, 9303880999, 10071880999, 10839880999,
        11607880999, 12375880999, 13143880999, 13911880999, 14679880999,
        16215880999, 17751880999, 19287880999, 20823880999, 22359880999,
        23895880999, 25431880999, 26967880999, 28503880999, 30039880999,
        31575880999, 33111880999, 34647880999, 36183880999, 37719880999,
        39255880999, 40791880999, 42327880999, 45399880999,
    };
    // Index = level - 1.
    static constexpr std::array<std::int32_t, 100> rewardGemsByLevel = {
        5, 11, 16, 21, 25, 29, 33, 37, 41, 45,
        49, 52, 55, 58, 61, 62, 63, 64, 65, 66,
        67, 68, 69, 70, 71, 72, 73, 74, 75, 76,
        77, 78, 79, 80, 81, 82, 83, 84, 85, 86,
        87, 88, 89, 90, 91, 92, 93, 94, 95, 96,
        97, 98, 99, 100, 101, 102, 103, 104, 105, 106,
        107, 108, 109, 110, 111, 112, 113, 114, 115, 116,
        117, 118, 119, 120, 121, 122, 123, 124, 125, 126,
        127, 128, 129, 130, 131, 132, 133, 134, 135, 136,
        137, 138, 139, 140, 150, 160, 170, 180, 190, 200,
    };
    static constexpr std::array<std::int32_t, 100> rewardFreeCoinsByLevel = {
        100, 110, 120, 130, 140, 150, 170, 190, 210, 230,
        250, 280, 310, 340, 370, 400, 440, 480, 520, 560,
        700, 750, 800, 850, 900, 950, 1000, 1000, 1000, 1000,
        1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000,
        1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000,
        1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000,
        1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000,
        1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000,
        1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000,
        1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000,
    };
    // clang-format on
    static constexpr std::int32_t fallbackGem = 2;
    static constexpr std::int32_t fallbackFreeCoinReward = 70;
    // How long after the change LEVEL_UP is raised, in seconds of real time.
    static constexpr double LEVEL_UP_DELAY = 0.01;

    // Raises LEVEL_UP with the new level, LEVEL_UP_DELAY later.
    using LevelUpRaiser = std::function<void(std::int32_t level)>;

    // The process-wide instance; it raises LEVEL_UP on the local channel
    // LEVEL_UP_DELAY later through the shared routine launcher. CoreServices::Start
    // creates it when the process starts, so it hears the bus from then on.
    static LevelUpManager& instance();

    // What the layers above provide: the user's XP of a match result, and the
    // account's current profile (when unset, PROFILE_UPDATED's own profile is used).
    static inline std::function<std::int64_t(const MatchResult&)> resultUserXP;
    static inline std::function<std::shared_ptr<const DatabaseEntities::Profile>()> accountProfile;

    // Listens on the local channel for as long as it lives. Without a raiser it
    // raises LEVEL_UP on the bus, deferred.
    explicit LevelUpManager(LevelUpRaiser raiser = {});
    LevelUpManager(const LevelUpManager&) = delete;
    LevelUpManager& operator=(const LevelUpManager&) = delete;

    // GAME_RESULT gains the result's XP; PROFILE_UPDATED resets to the profile's XP.
    void handleEvent(EventSender sender, int eventId, const std::any& data);

    // The level of an XP amount: 1 up to 100 XP, 99 beyond the last entry.
    static std::int32_t XPsToLevel(std::int64_t xps);
    // Entry `level` of xpsToUnlockLevels (the largest XP of that level; 0 for
    // level 0); the last entry from level 99 on, entry 0 below level 0.
    static std::int64_t LevelToXP(std::int32_t level);

    // Gems granted on reaching a level; 0 means the current level.
    std::int32_t GetGemRewardsForLevel(std::int32_t level) const;
    // Coins of the free-coin bonus at the current level.
    std::int32_t GetHourlyBonusForLevel() const;

    // Takes the level of a newly loaded or changed XP; raises LEVEL_UP only when
    // a known level rises.
    void ResetData(const DatabaseEntities::Profile* profile);
    void ResetData(std::int64_t XP);
    // Adds a match's XP; gains at most one level per call.
    void GainExp(std::int64_t e);

    // 0 until the first XP is known.
    std::int32_t level = 0;
    std::int64_t currentXPs = 0;
    std::int64_t nextLevelXP = 0;

private:
    // LEVEL_UP on the bus, LEVEL_UP_DELAY later, unless this manager is gone by then.
    void RaiseLevelUpLater(std::int32_t newLevel);

    // Entry level + 1 while that is below the last level.
    void UpdateNextLevelXP();

    LevelUpRaiser raiser;
    std::shared_ptr<const char> lifeToken = std::make_shared<const char>('\0');
    EventSubscription subscription;
};
