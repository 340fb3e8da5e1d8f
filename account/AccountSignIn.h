// Sign-in and loading of the player's records: the check of the cached sign-in,
// the anonymous sign-in of a new player, the restore of the local cache, the
// read of the user record the server creates, the repairs of the country code
// and the public id, and the handler of sign-in state changes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/UltimateAccountManager.h"
#include "platform/engine/Routine.h"

class AccountSignIn {
public:
    // Every wait on a service or database task.
    static constexpr double WAIT_SECONDS = 10.0;
    // A new player's record is read again this often until it exists...
    static constexpr double RECORD_RETRY_SECONDS = 0.5;
    // ...for at most this long, then the load has failed.
    static constexpr double RECORD_WAIT_LIMIT_SECONDS = 30.0;
    // The public id: a number in [10000, 99999) followed by the server's seconds.
    static constexpr int PUBLIC_ID_MIN = 10000;
    static constexpr int PUBLIC_ID_END = 99999;

    static engine::Routine Initialize(
        UltimateAccountManager& account, bool forcedBuildDB, std::function<void(float progress)> progress);
    static std::shared_ptr<HostedCall<UltimateAccountManager::CachedSignIn>> ValidateCachedAuth(
        UltimateAccountManager& account);

    // Adds the state handler to the account's sign-in service, or removes it.
    static void AttachStateHandler(UltimateAccountManager& account);
    static void DetachStateHandler(UltimateAccountManager& account);
    // A change of the service's current user; a user gone is a sign-out.
    static void AuthStateChanged(UltimateAccountManager& account);

    static std::string NewPublicId();

    // Preferences the rewarded-ad session is kept in.
    static constexpr const char* AD_WATCH_TIME_KEY = "ad-wdt";
    static constexpr const char* AD_WATCH_COUNT_KEY = "ad-wc";

private:
    // Reads the location; read holds the snapshot when the read succeeded in time.
    static engine::Routine Read(
        backend::DatabaseReference reference, std::optional<backend::DataSnapshot>& read);
    // Stat "Ld" or "Aw" as the server keeps it, into its preference and the cached statistics.
    static void KeepAdSession(
        UltimateAccountManager& account, const backend::DataSnapshot& value, const char* preference);
    // Reads users/<userId> until it exists; false (logged) when the load failed.
    static engine::Routine ReadUserRecord(
        UltimateAccountManager& account, backend::DataSnapshot& record, bool& loaded);
    // Caches the record's profile, statistics and owned dice, as progress goes on.
    static void CacheRecord(UltimateAccountManager& account, const backend::DataSnapshot& record,
        const std::function<void(float)>& report);
    static void RepairCountry(UltimateAccountManager& account);
    static void RepairPublicId(UltimateAccountManager& account);
};
