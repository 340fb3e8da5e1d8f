// The account's writes and its event handler.
#include "account/AccountWrites.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "account/AccountMatchResults.h"
#include "account/DataWatchers.h"
#include "core/AppPreferences.h"
#include "core/Backgammon.h"
#include "core/Constants.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/LevelUpManager.h"
#include "core/Logger.h"
#include "core/TimestampResolver.h"
#include "platform/engine/SceneLoader.h"

using DatabaseEntities::OwnedDice;

namespace {

std::string Lower(std::string text)
{
    // The characters go through unsigned char because std::tolower is undefined for negative
    // values, which a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string ActiveSceneLower()
{
    return Lower(engine::SceneLoader::Get().ActiveSceneName());
}

// Takes sums made in 64 bits, so 2147483000 plus 1000 ends at 2147483647 and does not wrap round.
std::int32_t ClampToInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Logs a failed write in full; nothing for a successful one.
bool Failed(const backend::VoidTask& task)
{
    if (task.IsCompletedSuccessfully()) {
        return false;
    }
    // A task can fail without an error object. The caller still gets true, but nothing is logged.
    if (const auto error = task.Error()) {
        ExtensionMethods::LogAll(*error);
    }
    return true;
}

std::string ErrorText(const backend::VoidTask& task)
{
    const auto error = task.Error();
    return error ? error->ToString() : std::string();
}

// Runs the action on the account once the write has ended, if the account is still there.
void WhenWritten(const backend::VoidTask& write,
    std::function<void(UltimateAccountManager&, const backend::VoidTask&)> action)
{
    // The account is looked up when the write ends. A captured reference could outlive it, and if
    // a new account has taken its place, the action gets the new one.
    write.ContinueWith([action = std::move(action)](const backend::VoidTask& task) {
        if (UltimateAccountManager::HasInstance()) {
            action(UltimateAccountManager::instance(), task);
        }
    });
}

void RaiseProfileUpdated(UltimateAccountManager& account)
{
    Events::ariseHandlers<Events::PROFILE_UPDATED>(&account, account.Profile());
}

// The profile as changed is announced at once and saved once the write is stored.
void AnnounceAndSaveWhenStored(UltimateAccountManager& account, const backend::VoidTask& write)
{
    // Listeners see the change without waiting for the network. The save waits, so a failed write
    // does not put the change on disk from here.
    RaiseProfileUpdated(account);
    WhenWritten(write, [](UltimateAccountManager& owner, const backend::VoidTask& task) {
        if (task.IsCompletedSuccessfully()) {
            owner.SaveCache();
        }
    });
}

// Writes one key of the profile; once stored, the cached profile takes the
// value again and is saved. A failure is logged in full.
void StoreProfileKey(UltimateAccountManager& account, const char* key, const backend::Value& value,
    std::function<void(DatabaseEntities::Profile& stored)> keep)
{
    WhenWritten(account.UserReference(std::string("profile/") + key).SetValueAsync(value),
        [keep = std::move(keep)](UltimateAccountManager& owner, const backend::VoidTask& task) {
            if (Failed(task)) {
                return;
            }
            // Asks for the profile again, because the object changed before the write may have
            // been replaced by a freshly loaded one.
            if (const auto stored = owner.Profile()) {
                keep(*stored);
            }
            owner.SaveCache();
        });
}

// "UAM: ProfileStored" and a save, or "UAM: ProfileStoreError" with the error; whether it was stored.
bool SaveWhenProfileStored(UltimateAccountManager& owner, const backend::VoidTask& task)
{
    if (!task.IsCompletedSuccessfully()) {
        Logger::Log("UAM: ProfileStoreError" + ErrorText(task));
        return false;
    }
    Logger::Log("UAM: ProfileStored");
    owner.SaveCache();
    return true;
}

} // namespace

// Hands each event to the method that does the work and ignores ids it does not know. The payload
// is read with the type belonging to the event id, so a sender has to raise an event with its own
// data type.
void AccountWrites::HandleEvent(
    UltimateAccountManager& account, EventSender /*sender*/, int eventId, const std::any& data)
{
    switch (eventId) {
    case Events::GAME_STARTS:
        UseDice(account);
        break;
    case Events::DEFAULT_DICE_CHANGED:
        // Changing the dice costs a play during a game, where the new dice are used at once.
        // Elsewhere the change is free, and the play is counted when the next game starts.
        if (Constants::isGameplayScene()) {
            UseDice(account);
        }
        break;
    case Events::DICE_PURCHASED:
        if (const auto& dice = Events::DataOf<Events::DICE_PURCHASED>(data)) {
            AddPurchasedDice(account, *dice);
        }
        break;
    case Events::APP_RESUMED:
        OnResumed(account, Events::DataOf<Events::APP_RESUMED>(data));
        break;
    case Events::ACCOUNT_UNLINKED:
        OnUnlinked(account);
        break;
    case Events::LEVEL_UP:
        AddLevelGems(account);
        break;
    case Events::GAME_RESULT:
        AccountMatchResults::OnGameResult(account, Events::DataOf<Events::GAME_RESULT>(data));
        break;
    case Events::CONFIRM_MOVE_RESULT:
        AccountMatchResults::OnMoveConfirmed(account);
        break;
    case Events::FORGET_CURRENT_MATCH:
        Backgammon::ResetOpponentAvatar();
        break;
    case Events::COLLECT_AD_REWARD: {
        // The amount is kept as text in a preference. A missing or unreadable amount becomes 0
        // coins.
        const auto coins
            = ExtensionMethods::ParseInvariantLong(AppPreferences::GetString(REWARD_AD_COINS_KEY, "0"));
        CollectCoins(account, coins.value_or(0));
        break;
    }
    case Events::COLLECT_REWARD:
        CollectCoins(account, Events::DataOf<Events::COLLECT_REWARD>(data));
        break;
    case Events::DOUBLE_CLICKED:
        CountDouble(account);
        break;
    default:
        break;
    }
}

// Changes the balance on the server's side of the cache: it works on the stored value, not on the
// cached profile, so changes from elsewhere are not overwritten. A negative delta takes coins
// away. Callers that want the cached balance to move must change it themselves, as CollectCoins
// does.
void AccountWrites::AddCoins(UltimateAccountManager& account, std::int64_t delta)
{
    account.UserReference("profile/bC")
        .RunTransaction([delta](backend::MutableData& data) {
            // A missing balance counts as 0, so a first credit creates it.
            const backend::Value& stored = data.GetValue();
            std::int64_t balance = 0;
            if (stored.Kind() == backend::ValueKind::Integer) {
                balance = stored.AsInteger();
            } else if (!stored.IsNull()) {
                // Not a balance: leave it for the server to mend rather than overwrite it.
                return backend::TransactionDecision::Abort;
            }
            // The balance stays between 0 and the largest 32-bit number: 300 stored with a change
            // of -500 gives 0, not -200.
            const std::int64_t changed
                = std::clamp<std::int64_t>(balance + delta, 0, std::numeric_limits<std::int32_t>::max());
            data.SetValue(backend::Value(changed));
            return backend::TransactionDecision::Commit;
        })
        .ContinueWith([delta](const backend::Task<backend::TransactionResult>& task) {
            if (!task.IsCompletedSuccessfully()) {
                if (const auto error = task.Error()) {
                    ExtensionMethods::LogAll(*error);
                }
                Logger::Log("UAM: CoinChangeFailed: " + std::to_string(delta));
            } else if (!task.Result().committed) {
                Logger::LogInconsistency(
                    "UAM: Stored coin balance unreadable: " + task.Result().snapshot.GetRawJsonValue());
            }
        });
}

// Sends just the given keys, and the other keys of the stored profile keep their values. The
// cached profile is not changed and nothing is announced; callers do both around the returned
// task.
backend::VoidTask AccountWrites::MergeProfile(
    UltimateAccountManager& account, const UltimateAccountManager::ProfileFields& fields)
{
    const std::vector<std::pair<std::string, backend::Value>> children(fields.begin(), fields.end());
    return account.UserReference("profile").UpdateChildrenAsync(children);
}

void AccountWrites::UploadStat(UltimateAccountManager& account)
{
    // Runs later and takes nothing from the caller, so it finds the account and its statistics
    // anew and sends the counters as they are by then. If either is gone, nothing is written.
    ExtensionMethods::DoAfter(0, [] {
        if (!UltimateAccountManager::HasInstance()) {
            return;
        }
        auto& current = UltimateAccountManager::instance();
        const auto stat = current.Stat();
        if (!stat) {
            return;
        }
        // Replaces the whole "stat" record, unlike the profile's merge, so the cached statistics
        // must be complete.
        const auto write
            = current.UserReference("stat").SetRawJsonValueAsync(stat->ToSerializable().ToJson().dump());
        // Announced while the write is still under way. The cache is saved later, and just if the
        // write succeeds.
        Events::ariseHandlers<Events::STAT_UPDATED>(&current, stat);
        WhenWritten(write, [](UltimateAccountManager& owner, const backend::VoidTask& task) {
            if (task.IsCompletedSuccessfully()) {
                Logger::Log("UAM: StatStored");
                owner.SaveCache();
            } else {
                Logger::Log("UAM: StatStoreError" + ErrorText(task));
            }
        });
    });
    (void)account;
}

// Sends the cached profile shortly after the call. The callback gets false when there is no
// profile and the write's outcome otherwise. If the account ends before either point, the callback
// is not called, so nothing should depend on it for cleaning up.
void AccountWrites::uploadProfile(UltimateAccountManager& account, std::function<void(bool stored)> callback)
{
    Logger::Log("UAM: UploadingProfile");
    (void)account;
    ExtensionMethods::DoAfter(0, [callback = std::move(callback)] {
        if (!UltimateAccountManager::HasInstance()) {
            return;
        }
        auto& current = UltimateAccountManager::instance();
        const auto profile = current.Profile();
        if (!profile) {
            if (callback) {
                callback(false);
            }
            return;
        }
        // Every key of the twin but the match id, which only the server sets, and
        // the coin balance, which changes only by transactions on the stored value.
        UltimateAccountManager::ProfileFields fields;
        const auto twin = profile->ToSerializable().ToUploadJson();
        for (const auto& [key, value] : twin.items()) {
            // Sending the cached balance would undo a credit that AddCoins or the server has
            // stored since the profile was loaded.
            if (key != "bC") {
                fields[key] = backend::Value::FromJson(value);
            }
        }
        const auto write = MergeProfile(current, fields);
        RaiseProfileUpdated(current);
        WhenWritten(write, [callback](UltimateAccountManager& owner, const backend::VoidTask& task) {
            const bool stored = SaveWhenProfileStored(owner, task);
            if (callback) {
                callback(stored);
            }
        });
    });
}

// Writes fields chosen by the caller and leaves the cached profile alone. The filler runs before
// this returns and may use the caller's locals; the callback runs later and must own what it uses.
// With no filler the merge is still started, with no fields.
void AccountWrites::UpdateProfileRemotely(UltimateAccountManager& account,
    const std::function<void(UltimateAccountManager::ProfileFields& fields)>& filler,
    std::function<void(bool stored)> callback)
{
    UltimateAccountManager::ProfileFields fields;
    if (filler) {
        filler(fields);
    }
    MergeProfile(account, fields)
        .ContinueWith([callback = std::move(callback)](const backend::VoidTask& task) {
            if (callback) {
                callback(task.IsCompletedSuccessfully());
            }
        });
}

void AccountWrites::EditProfile(UltimateAccountManager& account, const std::string& avatarId,
    const std::string& name, const std::string& fb)
{
    const auto profile = account.Profile();
    if (!profile) {
        return;
    }
    // The cached profile changes first, so the announcement below already shows the new name and
    // picture while the write is running.
    profile->AvatarId = avatarId;
    profile->Name = name;
    profile->fb = fb;
    const auto write = MergeProfile(account, { { "aId", avatarId }, { "n", name }, { "fb", fb } });
    RaiseProfileUpdated(account);
    (void)account.UpdatePublicField([&](UltimateAccountManager::PublicFields& fields) {
        // The public record receives two of the three values; the name is not among them.
        fields["fb"] = fb;
        fields["aId"] = avatarId;
    });
    WhenWritten(write, [](UltimateAccountManager& owner, const backend::VoidTask& task) {
        SaveWhenProfileStored(owner, task);
    });
}

// Any rate other than 0 also ends the rating offers, since SetDialogFlags asks for a profile with
// rate 0.
void AccountWrites::SetUserRate(UltimateAccountManager& account, int rate, bool forced)
{
    const auto profile = account.Profile();
    if (!profile) {
        return;
    }
    profile->rate = rate;
    if (forced) {
        profile->rateForce = 1;
    }
    UltimateAccountManager::ProfileFields fields{ { "rate", rate } };
    // The mark is sent once it is set, whether by this call or an earlier one, and is never
    // lowered here. A forced rate of 5 sends rate 5 and rf 1.
    if (profile->rateForce == 1) {
        fields["rf"] = 1;
    }
    AnnounceAndSaveWhenStored(account, MergeProfile(account, fields));
}

// Sets the same mark as a forced rating but leaves the rate itself unchanged.
void AccountWrites::DisableRateForce(UltimateAccountManager& account)
{
    const auto profile = account.Profile();
    if (!profile) {
        return;
    }
    profile->rateForce = 1;
    AnnounceAndSaveWhenStored(account, account.UserReference("profile/rf").SetValueAsync(1));
}

void AccountWrites::UpdateLLT(UltimateAccountManager& account)
{
    const auto profile = account.Profile();
    if (!profile) {
        return;
    }
    // Taken once, so the cached profile, the stored profile and the public record all get the same
    // time.
    const std::int64_t now = TimestampResolver::GetServerCurrentTimestamp();
    profile->LastLogonTime = now;
    Logger::Log("UAM: UpdatingLLT");
    StoreProfileKey(
        account, "llt", now, [now](DatabaseEntities::Profile& stored) { stored.LastLogonTime = now; });
    (void)account.UpdatePublicField(
        [now](UltimateAccountManager::PublicFields& fields) { fields["llt"] = now; });
}

// Returns true when the purchase has been sent, not when it is done; BOARD_ACTIVATED tells of
// that. Until the write is stored, neither gems nor boards change on the device, so a refused
// purchase needs no undoing. A balance equal to the price is enough.
bool AccountWrites::ActivateBoardByGem(UltimateAccountManager& account)
{
    const auto board = account.selectedBoard;
    const auto profile = account.Profile();
    if (!board || !profile || profile->GemBalance < board->MinimumGem) {
        return false;
    }
    // Boards are kept as one text with colons between the ids: "a:b" and a new board c give
    // "a:b:c". With 30 gems and a price of 12, 18 remain.
    const std::string activeBoards = profile->ActiveBoards + ":" + board->ID;
    const std::int32_t gems = profile->GemBalance - board->MinimumGem;
    // Gems and boards travel in one merge, so the price is not sent without the board it pays for.
    WhenWritten(MergeProfile(account, { { "Ab", activeBoards }, { "bG", gems } }),
        [board, activeBoards, gems](UltimateAccountManager& owner, const backend::VoidTask& task) {
            if (Failed(task)) {
                Logger::Log("UAM: CantActivateBoard: " + ErrorText(task));
                return;
            }
            if (const auto stored = owner.Profile()) {
                stored->ActiveBoards = activeBoards;
                stored->GemBalance = gems;
            }
            // This list is kept apart from the profile's text and has to be extended as well,
            // before listeners are told.
            owner.activeBoardsList.push_back(board->ID);
            owner.SaveCache();
            RaiseProfileUpdated(owner);
            Events::ariseHandlers<Events::BOARD_ACTIVATED>(&owner, board);
        });
    return true;
}

void AccountWrites::OnPushTokenReceived(UltimateAccountManager& account, const std::string& token)
{
    const auto profile = account.Profile();
    // A token that arrives before the profile is loaded is not kept, and neither is an empty one.
    if (token.empty() || !profile) {
        return;
    }
    profile->fcmToken = token;
    StoreProfileKey(
        account, "fcm", token, [token](DatabaseEntities::Profile& stored) { stored.fcmToken = token; });
}

// Takes one play from the default dice, saves it locally and writes the new count under the dice's
// own id.
void AccountWrites::UseDice(UltimateAccountManager& account)
{
    const auto dice = account.GetDefaultOwnedDice();
    // 0 plays left means unlimited.
    if (!dice || dice->PlayCount == 0) {
        return;
    }
    // The last play goes from 1 to -1, skipping 0, because 0 would make used-up dice unlimited.
    // Three plays run 3, 2, 1, -1.
    dice->PlayCount = dice->PlayCount == 1 ? -1 : dice->PlayCount - 1;
    account.SaveCache();
    WhenWritten(account.UserReference("dices/" + dice->ID + "/t").SetValueAsync(dice->PlayCount),
        [dice](UltimateAccountManager& owner, const backend::VoidTask&) {
            // Raised whatever the outcome of the write, since the play has already been taken from
            // the cached dice.
            Events::ariseHandlers<Events::DICE_CONSUMED>(&owner, dice);
        });
}

void AccountWrites::AddPurchasedDice(UltimateAccountManager& account, const DatabaseEntities::Dice& dice)
{
    auto* owned = account.OwnedDices();
    if (owned == nullptr) {
        return;
    }
    // Dice with the same id are removed first, so buying them again replaces the entry, with its
    // remaining plays, and the list holds each id once.
    std::erase_if(*owned, [&](const auto& each) { return each && each->ID == dice.ID; });
    auto bought = std::make_shared<OwnedDice>(dice);
    Logger::Log("UAM:NewDice: " + bought->ID + ", t: " + std::to_string(bought->PlayCount));
    owned->push_back(std::move(bought));
    account.SaveCache();
}

void AccountWrites::OnResumed(UltimateAccountManager& account, float seconds)
{
    // Whole minutes, rounded down: 59 seconds count as 0 and 119 as 1.
    const int minutes = static_cast<int>(seconds / 60.0F);
    Logger::Log("UAM: AppResumed: " + std::to_string(minutes));
    // Both sides of the comparisons below are in lower case, so the spelling of a scene's name
    // cannot decide the outcome.
    const std::string scene = ActiveSceneLower();
    if (minutes >= LONG_PAUSE_MINUTES && scene != Lower(std::string(Constants::SPLASH_SCENE))) {
        Logger::Log("UAM:  5MinutesSplashLoading");
        engine::SceneLoader::Get().Load(Constants::SPLASH_SCENE);
        // Ends here because the splash scene takes over, so the shorter pause's update is not made
        // as well.
        return;
    }
    if (minutes >= 1 && scene == Lower(std::string(Constants::MAIN_SCENE))) {
        Logger::Log("UAM: UpdatingLLT After resume");
        UpdateLLT(account);
    }
}

// Removes what the device holds of the old account: preferences, cached records, active boards and
// watchers. All of it is gone before the splash scene is loaded, so that whatever starts there
// finds no remains of the previous player.
void AccountWrites::OnUnlinked(UltimateAccountManager& account)
{
    AppPreferences::DeleteAll();
    if (account.cachedData) {
        account.cachedData->Reset(false);
    }
    account.activeBoardsList.clear();
    account.dataWatchers->ReleaseWatchers();
    Logger::Log("UAM: RemovingCionBalanceUpdatesListener");
    auto& scenes = engine::SceneLoader::Get();
    // Loading is skipped when the splash scene is already active, as it would start over.
    if (scenes.ActiveSceneIndex() != Constants::SPLASH_SCENE_INDEX) {
        scenes.Load(Constants::SPLASH_SCENE_INDEX);
    }
}

void AccountWrites::AddLevelGems(UltimateAccountManager& account)
{
    const auto profile = account.Profile();
    if (!profile) {
        return;
    }
    // Added in 64 bits and limited, then written as the new total and not as an increase.
    profile->GemBalance = ClampToInt32(
        static_cast<std::int64_t>(profile->GemBalance) + LevelUpManager::instance().GetGemRewardsForLevel(0));
    (void)account.UserReference("profile/bG").SetValueAsync(profile->GemBalance);
}

void AccountWrites::CollectCoins(UltimateAccountManager& account, std::int64_t coins)
{
    const auto profile = account.Profile();
    if (!profile) {
        return;
    }
    // Moves the cached balance at once, while AddCoins applies the same change to the stored one.
    // Without a profile neither is touched.
    profile->CoinBalance = ClampToInt32(static_cast<std::int64_t>(profile->CoinBalance) + coins);
    AddCoins(account, coins);
}

void AccountWrites::CountDouble(UltimateAccountManager& account)
{
    const auto stat = account.Stat();
    if (!stat) {
        return;
    }
    // Counted in the cached statistics first, because the upload sends those as a whole.
    stat->doublesOfferred += 1;
    UploadStat(account);
}
