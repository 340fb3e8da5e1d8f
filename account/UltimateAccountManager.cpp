// The account singleton: construction, the queries, the scene-change and popup
// hooks, the bus handler's dispatch and the hooks the lower layers read.
#include "account/UltimateAccountManager.h"

#include <algorithm>

#include "account/AccountHooks.h"
#include "account/AccountMatchResults.h"
#include "account/AccountSignIn.h"
#include "account/AccountWrites.h"
#include "account/AndroidLoginHelper.h"
#include "account/DataWatchers.h"
#include "account/MatchMakerHooks.h"
#include "account/PersistentGameObject.h"
#include "core/AppPreferences.h"
#include "core/Constants.h"
#include "core/Events.h"
#include "core/LevelUpManager.h"
#include "core/Logger.h"
#include "core/PingChecker.h"
#include "core/TimestampResolver.h"
#include "platform/engine/CrashReporter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UiSystem.h"

namespace {

// Holding the pointer in a function-local static creates it on first use, whatever the order in
// which other files' globals are initialised.
std::unique_ptr<UltimateAccountManager>& Slot()
{
    static std::unique_ptr<UltimateAccountManager> account;
    return account;
}

// Capacity the tween runner is sized for.
constexpr std::size_t TWEEN_CAPACITY = 600;

} // namespace

void UltimateAccountManager::UAMUpdater::Update()
{
    // The account has no per-frame work of its own; the component keeps its place.
}

// The slot is filled only after the constructor has returned. Code run during construction must
// therefore use the reference it is given: a call to instance() from there would start building a
// second account.
UltimateAccountManager& UltimateAccountManager::instance()
{
    auto& slot = Slot();
    if (!slot) {
        slot = std::make_unique<UltimateAccountManager>(Key());
    }
    return *slot;
}

// Lets callers ask without creating the account, which instance() would do.
bool UltimateAccountManager::HasInstance()
{
    return Slot() != nullptr;
}

// References obtained from instance() dangle afterwards. The slot is already empty while the
// destructor runs, so calling instance() from there would build a new account.
void UltimateAccountManager::Release()
{
    Slot().reset();
}

UltimateAccountManager::UltimateAccountManager(Key)
{
    auto& engine = engine::Engine::Instance();
    backend::HostedBackend::Options options;
    options.signInFile = engine.DataFolder() / SIGN_IN_FILE;
    // The hook runs before the backend is built, because the options are handed over at
    // construction; a later change to them would come too late.
    if (adjustBackendOptions) {
        adjustBackendOptions(options);
    }
    hostedBackend = std::make_unique<backend::HostedBackend>(
        backend::BackendConfiguration::Current(), engine.GetMainQueue(), options);
    // Fetched ahead of the watchers, which receive this account and prepare a watcher on a setting
    // in their constructor.
    defaultDB = hostedBackend->Databases().GetDefault();

    // 1. The watchers first (they prepare the settings/fb watcher), then the plain fields.
    dataWatchers = std::make_unique<DataWatchers>(*this);

    // 2. The three other instances, then the file store.
    auto& databases = hostedBackend->Databases();
    cloudMatchesDB = databases.GetInstance(backend::DatabaseInstances::RANDOM_MATCHES);
    cloudDuelMatchesDB = databases.GetInstance(backend::DatabaseInstances::FRIEND_MATCHES);
    cloudChatsDB = databases.GetInstance(backend::DatabaseInstances::CHAT);
    defaultCloudStorage = &hostedBackend->Files();

    // 3. Nothing is kept on the device, and nothing of an earlier run is sent.
    for (const auto* database : { &cloudMatchesDB, &cloudDuelMatchesDB, &cloudChatsDB, &defaultDB }) {
        // Applied to all four databases here, straight after they are obtained and before the
        // event handlers are subscribed.
        database->SetPersistenceEnabled(false);
        database->PurgeOutstandingWrites();
    }

    // 4. Haptic feedback is always on: the desktop stand-in has no switch for it.

    // 5. Before the persistent object, so the account hears each event before its components.
    localSubscription.Subscribe(
        Events::localEventHandlers, EventHandler::Of<&UltimateAccountManager::handleEvent>(this));
    remoteSubscription.Subscribe(
        Events::remoteEventHandlers, EventHandler::Of<&UltimateAccountManager::handleRemoteEvent>(this));

    // 6.
    sceneListener = engine.GetScenes().AddSceneChangedListener(
        [this](const engine::SceneInfo& from, const engine::SceneInfo& to) { sceneChanged(from, to); });

    // 7.
    gameObject = PersistentGameObject::Create().GetHandle();
    ConfigureConnectivityProbe();

    // 8 and 9 need the UI toolkit, which headless tools may run without.
    if (ui::UiSystem::HasInstance()) {
        auto& ui = ui::UiSystem::Instance();
        // Turns the toolkit's popup callback into a bus event, with the popup as sender and the
        // action as an int. It captures nothing, yet the destructor still clears it.
        ui.GetPopups().SetPopupCallback([](ui::Popup& popup, ui::PopupAction action) {
            Logger::Log("UiPopupAnimEvent: " + popup.Object().Name()
                + ", Type: " + (action == ui::PopupAction::Show ? "Show" : "Hide"));
            Events::ariseHandlers<Events::BASE_POPUP_ANIMATION_EVENT>(&popup, static_cast<int>(action));
        });
        ui.GetTweens().SetCapacity(TWEEN_CAPACITY);
    }

    // Done last, so the lower layers get their hooks only when the databases, watchers and
    // persistent object are in place.
    AccountHooks::Fill(*this);
}

// Takes things down from the outside in: the lower layers lose their hooks first, then watchers
// and the sign-in handler stop, and only then do the scene listener, popup callback and persistent
// object go. A callback arriving midway would otherwise meet a half-destroyed account.
UltimateAccountManager::~UltimateAccountManager()
{
    AccountHooks::Clear();
    if (dataWatchers) {
        dataWatchers->ReleaseWatchers();
    }
    // No auth has been set when no sign-in was started, and then there is no state handler to
    // detach.
    if (auth != nullptr) {
        AccountSignIn::DetachStateHandler(*this);
    }
    // At shutdown the engine may be gone before the account, and asking for its instance then must
    // be avoided. The UI toolkit is checked separately because it is optional.
    if (engine::Engine::HasInstance()) {
        auto& engine = engine::Engine::Instance();
        engine.GetScenes().RemoveSceneChangedListener(sceneListener);
        if (ui::UiSystem::HasInstance()) {
            ui::UiSystem::Instance().GetPopups().SetPopupCallback(nullptr);
        }
        if (auto* game = gameObject.Get()) {
            game->Destroy();
        }
    }
}

void UltimateAccountManager::ConfigureConnectivityProbe()
{
    auto* checker = gameObject->GetComponent<PingChecker>();
    if (checker == nullptr) {
        return;
    }
    // The probe keeps a reference to the backend's HTTP client, so it must not be used after the
    // account has released its backend.
    backend::HttpClient& http = hostedBackend->Http();
    checker->SetProbe(
        [&http](const std::string& url, std::chrono::milliseconds timeout, PingChecker::ProbeDone done) {
            http.Get(url, timeout, [done = std::move(done)](const backend::WebResponse& response) {
                PingChecker::ProbeOutcome outcome;
                // Any answer below 400 counts as connected, redirects included: 302 passes, while
                // 404 fails with the text "HTTP 404". A connection error is tested first, since
                // there is no meaningful status then.
                outcome.ok = !response.IsConnectionError() && response.status < 400;
                if (!outcome.ok) {
                    outcome.error = response.IsConnectionError() ? response.error
                                                                 : "HTTP " + std::to_string(response.status);
                }
                done(outcome);
            });
        },
        hostedBackend->Configuration().ProbeUrl());
}

void UltimateAccountManager::sceneChanged(
    const engine::SceneInfo& source, const engine::SceneInfo& destination)
{
    engine::CrashReporter::Get().SetCustomKey(Logger::CURRENT_SCENE_KEY, destination.name);
    Logger::Log("UAM: sceneChanged: " + source.name + ", dst: " + destination.name);
    // Coming back from a game does not update the time; reaching the main scene from any other
    // scene does.
    if (source.name != Constants::GAMEPLAY_SCENE && destination.name == Constants::MAIN_SCENE) {
        UpdateLLT();
    }
    // Holds for both entering and leaving the splash scene, so each start-up offers the free coins
    // again and drops a pending rate dialog.
    if (source.name == Constants::SPLASH_SCENE || destination.name == Constants::SPLASH_SCENE) {
        shouldShowFreeCoinOfferDialog = true;
        shouldShowRateDialog = false;
    }
}

// --- Queries ------------------------------------------------------------------

std::shared_ptr<DatabaseEntities::Profile> UltimateAccountManager::Profile() const
{
    // Null has two causes: no cache yet, or a cache without a profile. Callers need not tell them
    // apart.
    return cachedData ? cachedData->profile : nullptr;
}

std::shared_ptr<DatabaseEntities::Stat> UltimateAccountManager::Stat() const
{
    return cachedData ? cachedData->stat : nullptr;
}

std::vector<std::shared_ptr<DatabaseEntities::OwnedDice>>* UltimateAccountManager::OwnedDices() const
{
    // Points into the cache itself, so changes made through it alter the account's data, and the
    // pointer must not be kept across a replacement of the cache.
    return cachedData ? &cachedData->ownedDices : nullptr;
}

std::optional<std::vector<std::shared_ptr<DatabaseEntities::Board>>> UltimateAccountManager::Boards() const
{
    // No value means there is no cache, which differs from an empty list, where the cache exists
    // but holds no boards. The list is returned as a copy.
    if (!cachedData) {
        return std::nullopt;
    }
    return cachedData->boards;
}

bool UltimateAccountManager::IsAuthenticated() const
{
    // The auth pointer is tested first because it stays null until a sign-in sets it.
    return auth != nullptr && auth->CurrentUser() != nullptr;
}

bool UltimateAccountManager::IsValidProfile() const
{
    // Being signed in is not enough: the profile may not have been loaded yet.
    return IsAuthenticated() && Profile() != nullptr;
}

bool UltimateAccountManager::IsAccountPermanent()
{
    // Either flag is enough. A switch sets both, a plain link only the first.
    return AppPreferences::GetInt(ACCOUNT_LINKED_KEY, 0) == 1
        || AppPreferences::GetInt(ACCOUNT_SWITCHED_KEY, 0) == 1;
}

std::string UltimateAccountManager::DefaultDice()
{
    return AppPreferences::GetString(SELECTED_DICE_KEY, DEFAULT_DICE_ID);
}

std::shared_ptr<DatabaseEntities::OwnedDice> UltimateAccountManager::GetOwnedDiceById(
    std::string_view id) const
{
    if (!cachedData) {
        return nullptr;
    }
    for (const auto& dice : cachedData->ownedDices) {
        // Empty entries are skipped, so the list may contain null pointers without harm.
        if (dice && dice->ID == id) {
            return dice;
        }
    }
    return nullptr;
}

bool UltimateAccountManager::IsDiceOwned(std::string_view diceId) const
{
    return GetOwnedDiceById(diceId) != nullptr;
}

bool UltimateAccountManager::IsDiceDisabled(const DatabaseEntities::Dice& dice) const
{
    return dice.IsDisabled(IsDiceOwned(dice.ID));
}

std::shared_ptr<DatabaseEntities::OwnedDice> UltimateAccountManager::GetDefaultOwnedDice() const
{
    // Null when the selected dice is not among the owned ones, which can also happen for the
    // fallback id.
    return GetOwnedDiceById(DefaultDice());
}

void UltimateAccountManager::RemoveOwnedDices(
    const std::vector<std::shared_ptr<DatabaseEntities::OwnedDice>>& dices)
{
    if (!cachedData) {
        return;
    }
    // Compares the pointers, not the ids: a separate object with the same id removes nothing, so
    // pass entries taken from the cache. The cache is saved even when nothing matched.
    std::erase_if(cachedData->ownedDices,
        [&](const auto& owned) { return std::find(dices.begin(), dices.end(), owned) != dices.end(); });
    SaveCache();
}

std::shared_ptr<GameMatch> UltimateAccountManager::currentMatch() const
{
    return MatchMakerHooks::CurrentMatch();
}

backend::Database UltimateAccountManager::currentMatchesDatabase() const
{
    // Chosen anew on each call from the kind of session, so a database obtained before the session
    // changes may be the wrong one for the next match.
    return MatchMakerHooks::IsFriendRequestSession() ? cloudDuelMatchesDB : cloudMatchesDB;
}

std::string UltimateAccountManager::facebookGlobalAccessToken() const
{
    return facebookAppId + "|" + facebookGlobalClientToken;
}

AssetInfo* UltimateAccountManager::GetAssetByBoardId(std::string_view boardId)
{
    const auto found
        = std::find_if(assets.begin(), assets.end(), [&](const AssetInfo& a) { return a.name == boardId; });
    // The pointer leads into the assets container; do not keep it while entries may be added or
    // removed.
    return found == assets.end() ? nullptr : &*found;
}

int UltimateAccountManager::ActiveBoardsCount() const
{
    if (!cachedData) {
        return 0;
    }
    const int level = LevelUpManager::instance().level;
    // Counts by level alone and ignores purchases: at level 5, boards of level 0, 3, 5 and 8 give
    // 3.
    return static_cast<int>(std::count_if(cachedData->boards.begin(), cachedData->boards.end(),
        [level](const auto& board) { return board && board->Level <= level; }));
}

bool UltimateAccountManager::IsBoardPurchased(const DatabaseEntities::Board& board) const
{
    // Boards of level 0 count as purchased for everyone. Others must be in the list built by
    // RebuildActiveBoards, so that has to run after the profile's boards change.
    return board.Level == 0
        || std::find(activeBoardsList.begin(), activeBoardsList.end(), board.ID) != activeBoardsList.end();
}

bool UltimateAccountManager::IsBoardLocked(const DatabaseEntities::Board* board) const
{
    // Reaching the board's level exactly unlocks it. A null board is reported as not locked, so
    // this does not prove that a board exists.
    return board != nullptr && LevelUpManager::instance().level < board->Level;
}

bool UltimateAccountManager::IsBoardActivateableByGem(const DatabaseEntities::Board& board)
{
    return board.MinimumGem > 0;
}

std::string UltimateAccountManager::UserId() const
{
    return hostedBackend->Auth().UserId();
}

backend::DatabaseReference UltimateAccountManager::UserReference(std::string_view path) const
{
    std::string full = "users/" + UserId();
    // An empty path gives the user's root without a trailing slash; "a/b" gives "users/<id>/a/b".
    if (!path.empty()) {
        full += "/";
        full += path;
    }
    return defaultDB.GetReference(full);
}

void UltimateAccountManager::SaveCache() const
{
    if (cachedData) {
        cachedData->Save();
    }
}

void UltimateAccountManager::RebuildActiveBoards()
{
    // Cleared before the profile is looked up, so without a profile the list ends up empty and
    // does not keep the previous user's boards.
    activeBoardsList.clear();
    const auto profile = Profile();
    if (!profile) {
        return;
    }
    // Every piece in order, empty pieces too.
    std::string_view rest = profile->ActiveBoards;
    // The shared pointer above keeps the viewed text alive during the loop. "a::b" gives "a", ""
    // and "b", and an empty text gives one empty piece, because the last piece is added before the
    // loop ends.
    for (;;) {
        const auto colon = rest.find(':');
        activeBoardsList.emplace_back(rest.substr(0, colon));
        if (colon == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(colon + 1);
    }
}

// --- Public profile mirror -------------------------------------------------------

backend::VoidTask UltimateAccountManager::UpdatePublicField(
    const std::function<void(PublicFields& fields)>& updater)
{
    Logger::Log("UAM: UpdatePublicField");
    PublicFields fields;
    // Without a profile no standard fields are filled in, and the update carries just what the
    // updater adds.
    if (const auto profile = Profile()) {
        fields["fb"] = profile->fb;
        fields["aId"] = profile->AvatarId;
        fields["uid"] = profile->uid;
        fields["n"] = profile->Name;
        fields["cc"] = profile->CountryCode;
        fields["xp"] = profile->XP;
        fields["llt"] = TimestampResolver::GetServerCurrentTimestamp();
    }
    // Runs after the defaults, so the updater can overwrite or remove any of them before they are
    // sent.
    if (updater) {
        updater(fields);
    }
    std::vector<std::pair<std::string, backend::Value>> children(fields.begin(), fields.end());
    return defaultDB.GetReference("public/" + UserId()).UpdateChildrenAsync(children);
}

// --- Bot switches -------------------------------------------------------------------

bool UltimateAccountManager::IsMegaEnabled(std::string_view boardId) const
{
    // A board without an entry counts as switched off.
    const auto found = megaStatusMap.find(std::string(boardId));
    return found != megaStatusMap.end() && found->second;
}

int UltimateAccountManager::GetMegaLevel(std::string_view boardId)
{
    // A stored level other than 0 wins; 0 is treated like a missing entry and leads to the random
    // choice.
    if (const auto found = megaLevelStatusMap.find(std::string(boardId));
        found != megaLevelStatusMap.end() && found->second != 0) {
        lastMegaLevel = found->second;
        return lastMegaLevel;
    }
    std::vector<int> candidates{ 1, 2, 3 };
    // Leaves out the level returned last so that two random picks in a row differ: after 2 the
    // candidates are 1 and 3. The last level is one field shared by all boards, and a fixed level
    // updates it too.
    if (lastMegaLevel > 0) {
        std::erase(candidates, lastMegaLevel);
    }
    lastMegaLevel = candidates[static_cast<std::size_t>(
        engine::Random::Get().Range(0, static_cast<int>(candidates.size())))];
    return lastMegaLevel;
}

void UltimateAccountManager::CacheMegaStatus()
{
    DataWatchers::ParseBoardSwitches(
        DataWatchers::MEGA_STATUS_KEY,
        [this](const std::string& id, int value, const std::string& text) {
            Logger::Log("MS: id: " + id + ", enabled? " + text);
            // Only 1 switches a board on; any other number is stored as off.
            megaStatusMap[id] = value == 1;
        },
        [this] { megaStatusMap.clear(); });
}

void UltimateAccountManager::CacheMegaLevelStatus()
{
    DataWatchers::ParseBoardSwitches(
        DataWatchers::MEGA_LEVEL_STATUS_KEY,
        [this](const std::string& id, int value, const std::string&) { megaLevelStatusMap[id] = value; },
        [this] { megaLevelStatusMap.clear(); });
}

// --- Linking -----------------------------------------------------------------------

void UltimateAccountManager::LinkWithGoogle(LinkSuccess success, LinkFailure failure)
{
    // Returns without calling either callback, so a caller that shows a waiting state must check
    // these conditions first.
    if (IsAccountPermanent() || hostedBackend->Auth().CurrentUser() == nullptr) {
        return;
    }
    // Held in a member because the login ends later and may wait for the player's answer about
    // switching. A second call replaces the earlier helper.
    androidLoginHelper
        = std::make_unique<Kestrune::AndroidLoginHelper>(hostedBackend->Auth(), hostedBackend->Identity());
    auto& helper = *androidLoginHelper;
    helper.successCallback = [success] {
        // Saved before the event and the caller's callback, so both already see the account as
        // permanent.
        AppPreferences::SetInt(ACCOUNT_LINKED_KEY, 1);
        AppPreferences::Save();
        Events::ariseHandlers(&instance(), Events::ACCOUNT_LINKED);
        if (success) {
            success();
        }
    };
    helper.failureCallback = [failure](const backend::HostedServiceError& error) {
        Logger::Log("UAM: LoginFailed: " + error.ToString());
        if (failure) {
            failure(error);
        }
    };
    helper.switchSuccessCallback = [this] {
        AppPreferences::SetInt(ACCOUNT_SWITCHED_KEY, 1);
        // A switch also counts as a link, hence both flags are set and saved together.
        AppPreferences::SetInt(ACCOUNT_LINKED_KEY, 1);
        AppPreferences::Save();
        // The other user's records replace this one's; the catalogue is the same for both.
        dataWatchers->ReleaseWatchers();
        // Reset only after the watchers are released, so they cannot write the former user's
        // records into the emptied cache.
        if (cachedData) {
            cachedData->Reset(false);
        }
        activeBoardsList.clear();
        // The other user's level is not a level-up of this one.
        LevelUpManager::instance().level = 0;
        // Builds the data anew for the other user, with the forced flag and no progress callback.
        // It runs as a launched routine because this callback cannot wait for it.
        Events::LaunchRoutine([this] { return Initialize(true, nullptr); });
    };
    helper.requiresSwitchCallback
        = [] { Events::ariseHandlers(&instance(), Events::SHOULD_CONFIRM_ACCOUNT_SWITCH); };
    helper.PerformLogin();
}

void UltimateAccountManager::ConfirmAccountSwitch(bool confirm)
{
    // An answer with no login ever started is ignored.
    if (!androidLoginHelper) {
        return;
    }
    if (confirm) {
        androidLoginHelper->ConfirmSwitch();
    } else {
        androidLoginHelper->RejectSwitch();
    }
}

// Neither callback is called, so callers must not wait for one.
void UltimateAccountManager::LinkWithApple(LinkSuccess /*success*/, LinkFailure /*failure*/)
{
    // There is no such sign-in on this platform.
}

// --- Bus -----------------------------------------------------------------------------

void UltimateAccountManager::handleEvent(EventSender sender, int eventId, const std::any& data)
{
    // Subscribed in the constructor ahead of the persistent object, so these writes are handled
    // before its components see the same event.
    AccountWrites::HandleEvent(*this, sender, eventId, data);
}

void UltimateAccountManager::handleRemoteEvent(
    EventSender /*sender*/, int /*eventId*/, const std::any& /*data*/)
{
    // The opponent's events are the match's business.
}

// --- Sign-in and catalogue ------------------------------------------------------------

engine::Routine UltimateAccountManager::Initialize(
    bool forcedBuildDB, std::function<void(float progress)> progress)
{
    return AccountSignIn::Initialize(*this, forcedBuildDB, std::move(progress));
}

std::shared_ptr<HostedCall<UltimateAccountManager::CachedSignIn>> UltimateAccountManager::ValidateCachedAuth()
{
    return AccountSignIn::ValidateCachedAuth(*this);
}

void UltimateAccountManager::LoadBoards() const
{
    // With nothing loaded no event is raised, so listeners get no result for an early call and
    // must not count on one.
    if (cachedData && !cachedData->boards.empty()) {
        Events::ariseHandlers<Events::BOARD_LOAD_RESULT>(this, cachedData->boards);
    }
}

// --- Account writes --------------------------------------------------------------------

void UltimateAccountManager::SetMatchResult(const std::shared_ptr<MatchResult>& result)
{
    AccountMatchResults::SetMatchResult(*this, result);
}

void UltimateAccountManager::UploadStat()
{
    AccountWrites::UploadStat(*this);
}

void UltimateAccountManager::uploadProfile(std::function<void(bool stored)> callback)
{
    // The callback is moved on, not copied, as it is not needed here afterwards.
    AccountWrites::uploadProfile(*this, std::move(callback));
}

void UltimateAccountManager::UpdateProfileRemotely(
    const std::function<void(ProfileFields& fields)>& filler, std::function<void(bool stored)> callback)
{
    AccountWrites::UpdateProfileRemotely(*this, filler, std::move(callback));
}

void UltimateAccountManager::EditProfile(
    const std::string& avatarId, const std::string& name, const std::string& fb)
{
    AccountWrites::EditProfile(*this, avatarId, name, fb);
}

void UltimateAccountManager::SetUserRate(int rate, bool forced)
{
    AccountWrites::SetUserRate(*this, rate, forced);
}

void UltimateAccountManager::DisableRateForce()
{
    AccountWrites::DisableRateForce(*this);
}

void UltimateAccountManager::UpdateLLT()
{
    // Also called by sceneChanged on arrival in the main scene, so it runs without any action by
    // the player.
    AccountWrites::UpdateLLT(*this);
}

bool UltimateAccountManager::ActivateBoardByGem()
{
    return AccountWrites::ActivateBoardByGem(*this);
}

void UltimateAccountManager::OnPushTokenReceived(EventSender /*sender*/, const std::string& token)
{
    AccountWrites::OnPushTokenReceived(*this, token);
}
