// The process-wide account: the one place that holds the signed-in player's
// data (through the local cache), the handles of the four database instances
// and the file store, the board being played, the bot switches and the flags
// that tell the lobby which dialog to offer. Its first use builds it, and with
// it the persistent object "Game"; every other subsystem reads the player's
// data here and calls it to change the account.
//
//     auto& account = UltimateAccountManager::instance();   // needs the engine and the backend configuration
//     co_await account.Initialize(false, [](float p) { bar.SetValue(p); });
//     if (account.IsValidProfile()) { ... }
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/AssetInfo.h"
#include "account/HostedCall.h"
#include "core/CachedData.h"
#include "core/EventSender.h"
#include "core/EventSubscription.h"
#include "platform/backend/AuthClient.h"
#include "platform/backend/Database.h"
#include "platform/backend/HostedBackend.h"
#include "platform/backend/Task.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneLoader.h"

class GameMatch;
struct MatchResult;
namespace DatabaseEntities {
class Dice;
}
namespace Kestrune {
class AndroidLoginHelper;
}
namespace engine {
class SceneObject;
}

class UltimateAccountManager {
    // First of the members, so destroyed last: every handle below reaches into it.
    std::unique_ptr<backend::HostedBackend> hostedBackend;
    backend::Database defaultDB;

public:
    class DataWatchers;

    // Component of the persistent object whose per-frame call reaches the account.
    class UAMUpdater : public engine::Component {
    protected:
        void Update() override;
    };

    // What the check of the cached sign-in found. Only a definite answer of the
    // service that the user is gone replaces a cached sign-in; a network error
    // or a time-out keeps it.
    enum class CachedSignIn { Valid, NoUser, UserInvalid, Unverified };

    // The public profile mirror public/<userId>: key to value, merged as given.
    using PublicFields = std::map<std::string, backend::Value>;
    // Keys merged into users/<userId>/profile.
    using ProfileFields = std::map<std::string, backend::Value>;

    static constexpr const char* ACCOUNT_LINKED_KEY = "account_linked";
    static constexpr const char* ACCOUNT_SWITCHED_KEY = "account_switched";
    static constexpr const char* SELECTED_DICE_KEY = "c-dice";
    static constexpr const char* DEFAULT_DICE_ID = "d-01";
    static constexpr const char* SIGN_IN_FILE = "sign-in.json";

    // Changes how the services connect before the account opens them (tests and tools).
    static inline std::function<void(backend::HostedBackend::Options& options)> adjustBackendOptions;

    // The one account of the process, built on first use: it needs a running
    // engine and the backend configuration. Call from the main thread.
    static UltimateAccountManager& instance();
    static bool HasInstance();
    // Ends the account before its engine stops (the program's end; a test's).
    static void Release();

    // Only instance() makes one.
    class Key {
        friend class UltimateAccountManager;
        Key() = default;
    };
    explicit UltimateAccountManager(Key);
    ~UltimateAccountManager();
    UltimateAccountManager(const UltimateAccountManager&) = delete;
    UltimateAccountManager& operator=(const UltimateAccountManager&) = delete;

    // The hosted services of the configured server.
    backend::HostedBackend& Backend() { return *hostedBackend; }
    // The default database instance (users, settings, catalogues).
    backend::Database DefaultDatabase() const { return defaultDB; }

    // --- Data -----------------------------------------------------------------
    backend::Database cloudMatchesDB;
    backend::Database cloudDuelMatchesDB;
    backend::Database cloudChatsDB;
    backend::FileStoreClient* defaultCloudStorage = nullptr;
    // Made by the first Initialize; null before.
    std::unique_ptr<CachedData> cachedData;
    backend::AuthClient* auth = nullptr;
    // The user last seen by the sign-in state handler.
    backend::AuthClient::UserPtr user;
    std::string facebookAppId;
    std::string facebookGlobalClientToken;
    std::unique_ptr<DataWatchers> dataWatchers;
    std::vector<std::string> activeBoardsList;
    std::map<std::string, bool> megaStatusMap;
    std::map<std::string, int> megaLevelStatusMap;
    bool shouldShowFreeCoinOfferDialog = true;
    bool shouldShowRateDialog = false;
    bool shouldShowRulesDialog = false;
    // Country code the start-up imposes ("ir" in the regional case).
    std::string cachedCC;
    int lastMegaLevel = -1;
    int rateForce = -1;
    std::int64_t xpRequiredToRate = 0;
    // A result held until the last turn of the match is confirmed.
    std::shared_ptr<MatchResult> lastMatchResult;
    std::vector<AssetInfo> assets;
    // The board chosen in the lobby or being played.
    std::shared_ptr<DatabaseEntities::Board> selectedBoard;
    std::unique_ptr<Kestrune::AndroidLoginHelper> androidLoginHelper;

    // --- Queries ----------------------------------------------------------------
    // The cached records; null while there is no cache or no such record.
    std::shared_ptr<DatabaseEntities::Profile> Profile() const;
    std::shared_ptr<DatabaseEntities::Stat> Stat() const;
    // The cached list itself (later changes show); null while there is no cache.
    std::vector<std::shared_ptr<DatabaseEntities::OwnedDice>>* OwnedDices() const;
    // A new list of the cached catalogue in its order; none while there is no cache.
    std::optional<std::vector<std::shared_ptr<DatabaseEntities::Board>>> Boards() const;
    // The sign-in service has a signed-in user.
    bool IsAuthenticated() const;
    // Signed in with a cached profile: the start-up's test of a usable account.
    bool IsValidProfile() const;
    // The account is linked to an identity, or was switched to one.
    static bool IsAccountPermanent();
    // The selected dice skin (preference "c-dice", else "d-01").
    static std::string DefaultDice();
    std::shared_ptr<DatabaseEntities::OwnedDice> GetOwnedDiceById(std::string_view id) const;
    bool IsDiceOwned(std::string_view diceId) const;
    // Whether the store shows the dice as disabled for this player.
    bool IsDiceDisabled(const DatabaseEntities::Dice& dice) const;
    std::shared_ptr<DatabaseEntities::OwnedDice> GetDefaultOwnedDice() const;
    // Drops these entries (the same objects) from the cached owned dice and saves the cache.
    void RemoveOwnedDices(const std::vector<std::shared_ptr<DatabaseEntities::OwnedDice>>& dices);
    // The match-maker's current match; null without one.
    std::shared_ptr<GameMatch> currentMatch() const;
    // The friend-matches instance during a friend duel, the random-matches one otherwise.
    backend::Database currentMatchesDatabase() const;
    // App id and client token of the social network, joined by "|".
    std::string facebookGlobalAccessToken() const;
    AssetInfo* GetAssetByBoardId(std::string_view boardId);
    // Boards of the catalogue the player's level has reached.
    int ActiveBoardsCount() const;
    bool IsBoardPurchased(const DatabaseEntities::Board& board) const;
    bool IsBoardLocked(const DatabaseEntities::Board* board) const;
    static bool IsBoardActivateableByGem(const DatabaseEntities::Board& board);
    // The signed-in user's id ("" when signed out).
    std::string UserId() const;

    // --- Sign-in --------------------------------------------------------------------
    // Checks the cached sign-in, signs in when there is none, restores the cache
    // and loads the player's records (all of them when forced or new), syncs the
    // board catalogue, repairs the country and the public id and attaches the
    // live watchers. Reports 0.05 to 1 through progress. The outcome is judged
    // by IsValidProfile. Raises when a record or the catalogue is unreadable.
    // A progress lambda that captures more than references must be named before
    // the co_await: our compiler destroys a capturing temporary of a co_await
    // expression twice.
    engine::Routine Initialize(bool forcedBuildDB, std::function<void(float progress)> progress);
    // Whether the stored sign-in still holds (see CachedSignIn); never fails.
    std::shared_ptr<HostedCall<CachedSignIn>> ValidateCachedAuth();
    // Merges the public profile, built from the cached profile and then changed
    // by updater, into public/<userId>.
    backend::VoidTask UpdatePublicField(const std::function<void(PublicFields& fields)>& updater);

    // --- Bot switches ---------------------------------------------------------------
    bool IsMegaEnabled(std::string_view boardId) const;
    // The configured level of the board, else a random one of 1 to 3 other than the last.
    int GetMegaLevel(std::string_view boardId);
    void CacheMegaStatus();
    void CacheMegaLevelStatus();

    // --- Board catalogue ------------------------------------------------------------
    // BOARD_LOAD_RESULT with the catalogue, when it has boards.
    void LoadBoards() const;

    // --- Account writes -------------------------------------------------------------
    void SetMatchResult(const std::shared_ptr<MatchResult>& result);
    void UploadStat();
    void uploadProfile(std::function<void(bool stored)> callback);
    void UpdateProfileRemotely(
        const std::function<void(ProfileFields& fields)>& filler, std::function<void(bool stored)> callback);
    void EditProfile(const std::string& avatarId, const std::string& name, const std::string& fb);
    void SetUserRate(int rate, bool forced);
    void DisableRateForce();
    void UpdateLLT();
    bool ActivateBoardByGem();
    void OnPushTokenReceived(EventSender sender, const std::string& token);

    // --- Linking --------------------------------------------------------------------
    using LinkSuccess = std::function<void()>;
    using LinkFailure = std::function<void(const backend::HostedServiceError& error)>;
    void LinkWithGoogle(LinkSuccess success, LinkFailure failure);
    void ConfirmAccountSwitch(bool confirm);
    void LinkWithApple(LinkSuccess success, LinkFailure failure);

    // The bus handlers (local and remote).
    void handleEvent(EventSender sender, int eventId, const std::any& data);
    void handleRemoteEvent(EventSender sender, int eventId, const std::any& data);

    // The persistent object; gone only after Release.
    engine::Handle<engine::SceneObject> GameObject() const { return gameObject; }

    // Users/<userId>/<path> of the current user on the default instance.
    backend::DatabaseReference UserReference(std::string_view path) const;
    // Saves the cache next frame through the routine launcher; nothing without a cache.
    void SaveCache() const;
    // The profile key "Ab" split on ":" into activeBoardsList.
    void RebuildActiveBoards();

private:
    void sceneChanged(const engine::SceneInfo& source, const engine::SceneInfo& destination);
    void ConfigureConnectivityProbe();

    EventSubscription localSubscription;
    EventSubscription remoteSubscription;
    engine::SceneLoader::ListenerId sceneListener = 0;
    engine::Handle<engine::SceneObject> gameObject;
    // The sign-in state handler on auth; 0 when not attached.
    int authStateListener = 0;

    friend class AccountSignIn;
};
