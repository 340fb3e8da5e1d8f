// The account's live watchers: value listeners on single keys of the player's
// profile and statistics keep the cache in step with the database (balances,
// XP, name, country, birth date, cups) and a ban turned on stops play at once;
// listeners on the remote settings keep the bot switches, the bot levels, the
// forced-rating switch and the social network's keys.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/UltimateAccountManager.h"
#include "platform/backend/DatabaseEvent.h"
#include "platform/backend/DatabaseReference.h"
#include "platform/backend/ListenerHandle.h"

class UltimateAccountManager::DataWatchers {
public:
    // A value listener on one reference that forwards every notification to action.
    class DataWatcher {
    public:
        using Action = std::function<void(EventSender sender, const backend::DatabaseEvent& event)>;

        DataWatcher(backend::DatabaseReference reference, Action action);
        void Watch();
        void UnWatch();

        backend::DatabaseReference reference;
        Action action;

    private:
        backend::ListenerHandle handle;
    };

    static constexpr const char* MEGA_STATUS_KEY = "mega-status";
    static constexpr const char* MEGA_LEVEL_STATUS_KEY = "mega-level-status";

    // Prepares the settings/fb watcher; attaches nothing.
    explicit DataWatchers(UltimateAccountManager& account);
    ~DataWatchers();
    DataWatchers(const DataWatchers&) = delete;
    DataWatchers& operator=(const DataWatchers&) = delete;

    // Sets the references for the current user and attaches every listener.
    void Watch();
    // Detaches every attached listener; the references stay.
    void ReleaseWatchers();

    // Reads "id:value;id:value" from the preference key: clear once, then perEntry
    // for each entry; a malformed entry is logged and ends the reading there. An
    // absent or empty preference changes nothing.
    static void ParseBoardSwitches(const char* key,
        const std::function<void(const std::string& id, int value, const std::string& text)>& perEntry,
        const std::function<void()>& clear);

    backend::DatabaseReference coinBalanceWatch;
    backend::DatabaseReference countryCodeWatch;
    backend::DatabaseReference blockWatch;
    backend::DatabaseReference cupsWatch;
    backend::DatabaseReference gemBalanceWatch;
    backend::DatabaseReference xpBalanceWatch;
    backend::DatabaseReference nameWatch;
    backend::DatabaseReference ageReference;
    backend::DatabaseReference megaStatusWatch;
    backend::DatabaseReference megaLevelStatusWatch;
    backend::DatabaseReference rateForceWatch;
    std::vector<std::unique_ptr<DataWatcher>> watchers;

private:
    using Reaction = void (DataWatchers::*)(const backend::DatabaseEvent& event);
    struct Attached {
        const backend::DatabaseReference* reference;
        Reaction reaction;
        backend::ListenerHandle handle;
    };

    // The profile guard: a cached profile and a value in the notification.
    bool HasProfileAnd(const backend::DatabaseEvent& event) const;
    void RefreshMirror(const char* key, const backend::Value& value);
    // Refreshes the mirror with the value, then takes it into the profile's
    // field when it differs (logging changedLine and the value); true when it did.
    bool TakeMirroredText(const backend::DatabaseEvent& event, const char* key,
        std::string DatabaseEntities::Profile::*field, const char* changedLine);

    void OnCoinBalance(const backend::DatabaseEvent& event);
    void OnCountryCode(const backend::DatabaseEvent& event);
    void OnBlock(const backend::DatabaseEvent& event);
    void OnCups(const backend::DatabaseEvent& event);
    void OnGemBalance(const backend::DatabaseEvent& event);
    void OnXp(const backend::DatabaseEvent& event);
    void OnName(const backend::DatabaseEvent& event);
    void OnBirthDate(const backend::DatabaseEvent& event);
    // A board-switch setting into its preference, then parsed into its map.
    void KeepBoardSwitches(
        const backend::DatabaseEvent& event, const char* preference, void (UltimateAccountManager::*parse)());
    void OnMegaStatus(const backend::DatabaseEvent& event);
    void OnMegaLevelStatus(const backend::DatabaseEvent& event);
    void OnRateForce(const backend::DatabaseEvent& event);
    void OnSocialSettings(EventSender sender, const backend::DatabaseEvent& event);

    UltimateAccountManager& account;
    // In attach order; detached in the order ReleaseWatchers gives.
    std::vector<Attached> attached;
};
