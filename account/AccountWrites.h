// The changes the player's own device makes to the player's records, and the
// account's reactions to the bus: rewards, level-up gems, dice use, bought
// dice, the resume and sign-out rules, and the profile and statistics writes
// other subsystems call. Each change goes to the cache and to the database; a
// change of the coin balance is always a transaction on the stored balance,
// never a write of the cached one, so no credit made meanwhile is lost.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>

#include "account/UltimateAccountManager.h"
#include "core/EventSender.h"

class AccountWrites {
public:
    // Preference of the coins one rewarded ad pays.
    static constexpr const char* REWARD_AD_COINS_KEY = "s-reward-ad-coins";
    // Pauses of this many whole minutes or more send the player back to the splash scene.
    static constexpr int LONG_PAUSE_MINUTES = 6;

    static void HandleEvent(
        UltimateAccountManager& account, EventSender sender, int eventId, const std::any& data);

    // Adds delta to the stored balance in one step, held within 0 and the
    // 32-bit range; the cache follows through the balance watcher.
    static void AddCoins(UltimateAccountManager& account, std::int64_t delta);

    static void UploadStat(UltimateAccountManager& account);
    static void uploadProfile(UltimateAccountManager& account, std::function<void(bool stored)> callback);
    static void UpdateProfileRemotely(UltimateAccountManager& account,
        const std::function<void(UltimateAccountManager::ProfileFields& fields)>& filler,
        std::function<void(bool stored)> callback);
    static void EditProfile(UltimateAccountManager& account, const std::string& avatarId,
        const std::string& name, const std::string& fb);
    static void SetUserRate(UltimateAccountManager& account, int rate, bool forced);
    static void DisableRateForce(UltimateAccountManager& account);
    static void UpdateLLT(UltimateAccountManager& account);
    static bool ActivateBoardByGem(UltimateAccountManager& account);
    static void OnPushTokenReceived(UltimateAccountManager& account, const std::string& token);

    // Merges fields into the profile node.
    static backend::VoidTask MergeProfile(
        UltimateAccountManager& account, const UltimateAccountManager::ProfileFields& fields);

private:
    static void UseDice(UltimateAccountManager& account);
    static void AddPurchasedDice(UltimateAccountManager& account, const DatabaseEntities::Dice& dice);
    static void OnResumed(UltimateAccountManager& account, float seconds);
    static void OnUnlinked(UltimateAccountManager& account);
    static void AddLevelGems(UltimateAccountManager& account);
    static void CollectCoins(UltimateAccountManager& account, std::int64_t coins);
    static void CountDouble(UltimateAccountManager& account);
};
