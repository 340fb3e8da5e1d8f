// The account's initialisation routine and the sign-in state handler.
#include "account/AccountSignIn.h"

#include "account/BoardCatalogue.h"
#include "account/DataWatchers.h"
#include "core/AppPreferences.h"
#include "core/Constants.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/LevelUpManager.h"
#include "core/Logger.h"
#include "core/TimestampResolver.h"
#include "platform/engine/CrashReporter.h"
#include "platform/engine/DeviceInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

using CachedSignIn = UltimateAccountManager::CachedSignIn;
using DatabaseEntities::OwnedDice;
using DatabaseEntities::Profile;
using DatabaseEntities::Stat;

namespace {

constexpr const char* COUNTRY_KEY = "cc";

template <class Task> bool Succeeded(const Task& task)
{
    return ExtensionMethods::IsSuccess(task);
}

// A task that has not completed ran out of waiting time and has no error to show yet. One that
// completed without an error gives empty text.
std::string ErrorText(const backend::Task<backend::DataSnapshot>& task)
{
    if (!task.IsCompleted()) {
        return "timed out";
    }
    const auto error = task.Error();
    return error ? error->ToString() : std::string();
}

// Reports the result of a check to its waiter and logs why it was not valid.
void Finish(const std::shared_ptr<HostedCall<CachedSignIn>>& call, CachedSignIn result)
{
    // Every verdict is stored as a success of the call, even NoUser. A waiter therefore takes a
    // call without success as a check that never ended, and reads the verdict from its value.
    call->outcome = backend::HostedResult<CachedSignIn>::Success(result);
}

// What a failed reload or token refresh says about the cached sign-in.
CachedSignIn Judge(const backend::HostedServiceError& error)
{
    // Just two kinds prove that the sign-in is over. Any other error leaves it Unverified, so a
    // passing failure does not cost the player the account.
    switch (error.kind) {
    case backend::HostedServiceErrorKind::UserInvalid:
        return CachedSignIn::UserInvalid;
    case backend::HostedServiceErrorKind::NotSignedIn:
        return CachedSignIn::NoUser;
    default:
        return CachedSignIn::Unverified;
    }
}

// Saves the cache and announces the profile once a repair's write has ended, whatever its outcome.
void SaveAndAnnounceWhenWritten(const backend::VoidTask& write)
{
    write.ContinueWith([](const backend::VoidTask&) {
        if (!UltimateAccountManager::HasInstance()) {
            return;
        }
        auto& account = UltimateAccountManager::instance();
        account.SaveCache();
        Events::ariseHandlers<Events::PROFILE_UPDATED>(&account, account.Profile());
    });
}

} // namespace

// Checks in two steps, reloading the user and then asking for a token, and returns before they
// finish. The call is shared with the callbacks, so one that arrives after the waiter has given up
// still has a place to write.
std::shared_ptr<HostedCall<CachedSignIn>> AccountSignIn::ValidateCachedAuth(UltimateAccountManager& account)
{
    auto call = std::make_shared<HostedCall<CachedSignIn>>();
    auto& service = account.Backend().Auth();
    // With no user there is nothing to ask the service, and the call is already finished when it
    // is returned.
    if (service.CurrentUser() == nullptr) {
        Finish(call, CachedSignIn::NoUser);
        return call;
    }
    // Shared by both steps, so a failed reload and a failed token request are judged by the same
    // rules.
    const auto failed = [call, &service](const backend::HostedServiceError& error) {
        const CachedSignIn verdict = Judge(error);
        if (verdict == CachedSignIn::UserInvalid) {
            engine::Log::Warning("User no longer exists: " + error.message);
            // The service no longer knows this user: the sign-in is over.
            service.SignOut();
        } else {
            Logger::Log("UAM: CachedSignInUnverified: " + error.ToString());
        }
        Finish(call, verdict);
    };
    service.Reload([call, &service, failed, &account](
                       const backend::HostedResult<backend::AuthClient::UserPtr>& reloaded) {
        if (!reloaded.Ok()) {
            return failed(*reloaded.error);
        }
        service.GetToken(true, [call, failed, &account](const backend::HostedResult<std::string>& token) {
            if (!token.Ok()) {
                return failed(*token.error);
            }
            // A restored sign-in's sockets connected before it had a token.
            account.Backend().ReauthenticateAll();
            // An empty token is not proof of a working sign-in, so it counts as Unverified
            // although the request itself succeeded.
            Finish(call, token.value->empty() ? CachedSignIn::Unverified : CachedSignIn::Valid);
        });
    });
    return call;
}

// Needs account.auth to be set. The id it stores is what DetachStateHandler uses to remove the
// listener, so attaching twice without detaching would lose the first id.
void AccountSignIn::AttachStateHandler(UltimateAccountManager& account)
{
    account.authStateListener = account.auth->AddStateListener([&account] { AuthStateChanged(account); });
}

// May be called when nothing is attached: a missing service or an id of 0 skips the removal.
// Zeroing the id makes a second call harmless.
void AccountSignIn::DetachStateHandler(UltimateAccountManager& account)
{
    if (account.auth != nullptr && account.authStateListener != 0) {
        account.auth->RemoveStateListener(account.authStateListener);
    }
    account.authStateListener = 0;
}

// Compares the service's current user with the one the account remembers and treats the step from
// a user to none as a sign-out. Going from no user to one raises no event here; Initialize
// announces a new sign-in itself.
void AccountSignIn::AuthStateChanged(UltimateAccountManager& account)
{
    const auto current = account.auth->CurrentUser();
    if (current == account.user) {
        return;
    }
    const auto previous = account.user;
    // The new user is stored before the event goes out, so a handler that asks the account no
    // longer sees the old one. The event carries the previous user instead.
    account.user = current;
    if (current == nullptr && previous != nullptr) {
        Logger::Log("UAM: Signed out " + previous->uid);
        AppPreferences::SetInt(UltimateAccountManager::ACCOUNT_LINKED_KEY, 0);
        AppPreferences::SetInt(UltimateAccountManager::ACCOUNT_SWITCHED_KEY, 0);
        AppPreferences::Save();
        // Comes after the two flags are saved, because the account's own handler, OnUnlinked,
        // deletes all preferences in response.
        Events::ariseHandlers<Events::ACCOUNT_UNLINKED>(&account, previous);
    }
}

// Joins two numbers as text, not as a sum: 54321 drawn at a server time of 5000000 milliseconds
// gives "543215000". The time part keeps equal draws made in different seconds apart.
std::string AccountSignIn::NewPublicId()
{
    const int number = engine::Random::Get().Range(PUBLIC_ID_MIN, PUBLIC_ID_END);
    return std::to_string(number) + std::to_string(TimestampResolver::GetServerCurrentTimestamp() / 1000);
}

// Runs sign-in and loading as one sequence. A required read that fails or times out ends it early,
// before the watchers are started and before progress reaches 1, so a report of 1 is the caller's
// sign of a complete run. Running it again is expected: the restore is skipped then, and handler
// and watchers are replaced, not doubled.
engine::Routine AccountSignIn::Initialize(
    UltimateAccountManager& account, bool forcedBuildDB, std::function<void(float progress)> progress)
{
    const auto report = [progress](float value) {
        if (progress) {
            progress(value);
        }
    };
    auto& service = account.Backend().Auth();

    // 1. The cached sign-in; a check that does not end in time proves nothing either way.
    const auto check = ValidateCachedAuth(account);
    co_await ExtensionMethods::WaitFor(check, WAIT_SECONDS);
    // A check that timed out is treated like an unclear answer. If the service still has a user,
    // the run goes on with that sign-in.
    const CachedSignIn checked = check->Succeeded() ? check->Value() : CachedSignIn::Unverified;

    // 2. The handler is attached once, whatever earlier runs did.
    DetachStateHandler(account);
    // Has to stand between the two calls: detaching needs the service the old listener was added
    // to, attaching needs the new one.
    account.auth = &service;
    AttachStateHandler(account);
    // Remembering the user here makes a later notification about the same user a no-op in
    // AuthStateChanged.
    account.user = service.CurrentUser();
    bool NewLogin = false;

    // 3. The cache is in place before it is read, so that a document that does
    // not read fails this run only: the next run skips it and the next save replaces it.
    if (!account.cachedData) {
        account.cachedData = std::make_unique<CachedData>();
        account.cachedData->Restore();
        account.RebuildActiveBoards();
    }
    report(0.05F);

    // 5.
    const bool definitelySignedOut = checked == CachedSignIn::NoUser || checked == CachedSignIn::UserInvalid;
    // An Unverified sign-in that still has a user does not come in here. Signing in anonymously in
    // that case would swap the player's account for a new one merely because a check had failed.
    if (definitelySignedOut || service.CurrentUser() == nullptr) {
        Logger::Log("UAM: NewUser: LoggingIn");
        const auto signIn = HostedCall<backend::AuthClient::UserPtr>::Start(
            [&service](auto done) { service.SignInAnonymously(done); });
        co_await ExtensionMethods::WaitFor(signIn, WAIT_SECONDS);
        if (!signIn->Succeeded()) {
            Logger::Log("UAM: LoginError: " + signIn->ErrorText());
            co_return;
        }
        // Set directly, so the steps below do not depend on when the state handler is notified.
        account.user = signIn->Value();
        NewLogin = true;
        // Records restored from the device belong to whoever was signed in before.
        account.cachedData->Reset(false);
        account.activeBoardsList.clear();
        Events::ariseHandlers<Events::USER_AUTHENTICATED>(&account, account.user);
    }

    // 6.
    report(0.15F);
    const auto root = account.DefaultDatabase().GetReference();
    // Read after the sign-in step, since a new player has no id before it.
    const std::string userId = service.UserId();

    // 7 and 8: the rewarded-ad session kept on the server.
    std::optional<backend::DataSnapshot> adTime;
    // An empty optional means the read failed or timed out and ends the run. A snapshot of a value
    // that does not exist is a good answer, and KeepAdSession then leaves things as they are.
    co_await Read(account.UserReference("stat/Ld"), adTime);
    if (!adTime) {
        co_return;
    }
    KeepAdSession(account, *adTime, AD_WATCH_TIME_KEY);
    std::optional<backend::DataSnapshot> adCount;
    co_await Read(account.UserReference("stat/Aw"), adCount);
    if (!adCount) {
        co_return;
    }
    KeepAdSession(account, *adCount, AD_WATCH_COUNT_KEY);

    // 9.
    engine::CrashReporter::Get().SetUserId(userId);
    Logger::Log("UAM: UserId: " + userId);
    Logger::Log("UAM: BuildingCacheDB:\u200C" + userId);

    // 10.
    Logger::Log("UAM: GettingRateXP");
    std::optional<backend::DataSnapshot> rateXp;
    co_await Read(root.Child("settings/rate_xp"), rateXp);
    if (!rateXp) {
        co_return;
    }
    Logger::Log("UAM: GotRateXP");
    report(0.2F);
    // A missing setting becomes 0, which SetDialogFlags takes as no rating offer at all.
    account.xpRequiredToRate = rateXp->Exists() ? ExtensionMethods::ToLong(rateXp->GetValue().ToJson()) : 0;

    // 11 to 13.
    if (forcedBuildDB || NewLogin || account.Profile() == nullptr) {
        backend::DataSnapshot record;
        bool loaded = false;
        co_await ReadUserRecord(account, record, loaded);
        if (!loaded) {
            co_return;
        }
        CacheRecord(account, record, report);
    }

    // 14.
    report(0.7F);
    const auto profile = account.Profile();
    // Written once, for a profile that has no model yet. The run does not wait for this write or
    // look at its outcome.
    if (profile && profile->deviceModel.empty()) {
        profile->deviceModel = engine::DeviceInfo::Model();
        (void)account.UserReference("profile/d").SetValueAsync(profile->deviceModel);
    }

    // 15.
    std::optional<backend::DataSnapshot> catalogue;
    // Read after the profile is in place, and awaited, so the boards are handled before the
    // repairs and the watchers begin.
    co_await Read(root.Child("settings/bup"), catalogue);
    if (!catalogue) {
        co_return;
    }
    report(0.8F);
    co_await BoardCatalogue::boardsUpdated(account, *catalogue);

    // 16 to 18.
    report(0.9F);
    // The profile can still be missing when the record has no "profile" child. Both repairs use it
    // without asking, so this check protects them.
    if (account.Profile()) {
        RepairCountry(account);
        RepairPublicId(account);
        Logger::Log("UAM: uid " + account.Profile()->uid);
    }

    // 19.
    account.dataWatchers->ReleaseWatchers();
    account.dataWatchers->Watch();

    // 20.
    report(1.0F);
}

// Leaves read empty on failure or timeout, which is how callers notice either. The reference is
// taken by value and so lives in the routine's own frame, while read refers to the caller's
// variable and requires the caller to await this routine.
engine::Routine AccountSignIn::Read(
    backend::DatabaseReference reference, std::optional<backend::DataSnapshot>& read)
{
    const auto task = reference.GetValueAsync();
    co_await ExtensionMethods::WaitFor(task, WAIT_SECONDS);
    if (Succeeded(task)) {
        read = task.Result();
    }
}

void AccountSignIn::KeepAdSession(
    UltimateAccountManager& account, const backend::DataSnapshot& value, const char* preference)
{
    // An absent value changes neither the preference nor the statistics, so a session already kept
    // on the device stays.
    if (!value.Exists()) {
        return;
    }
    const auto stat = account.Stat();
    // Compares the text, as comparing two char pointers would compare addresses. Whatever is not
    // the time key is stored as the count.
    if (preference == std::string_view(AD_WATCH_TIME_KEY)) {
        const std::int64_t time = ExtensionMethods::ToLong(value.GetValue().ToJson());
        AppPreferences::SetLong(preference, time);
        // The statistics may not be loaded yet, as after a new sign-in. The preference is then the
        // one place the value is kept.
        if (stat) {
            stat->firstAdWatchTime = time;
        }
    } else {
        const std::int32_t count = ExtensionMethods::ToInteger(value.GetValue().ToJson());
        AppPreferences::SetInt(preference, count);
        if (stat) {
            stat->adWatchCountRecord = count;
        }
    }
    AppPreferences::Save();
}

engine::Routine AccountSignIn::ReadUserRecord(
    UltimateAccountManager& account, backend::DataSnapshot& record, bool& loaded)
{
    // The server writes a new player's record as it signs the player in; a
    // record that is still absent is read again, but not for ever.
    const double giveUpAt = engine::Time::RealtimeSinceStartup() + RECORD_WAIT_LIMIT_SECONDS;
    for (;;) {
        Logger::Log("UAM: Getting user INFO");
        const auto read = account.UserReference("").GetValueAsync();
        co_await ExtensionMethods::WaitFor(read, WAIT_SECONDS);
        // Just an absent record is worth another try. A read that failed or timed out ends the
        // load at once, and loaded stays false.
        if (!Succeeded(read)) {
            Logger::Log("UAM: DataDownloadError: " + ErrorText(read));
            co_return;
        }
        if (read.Result().Exists()) {
            record = read.Result();
            loaded = true;
            co_return;
        }
        // The limit is checked after a read, never during one. A read begun shortly before 30
        // seconds may still use its own 10, so the whole wait can last somewhat longer than the
        // limit.
        if (engine::Time::RealtimeSinceStartup() >= giveUpAt) {
            Logger::Log("UAM: DataDownloadError: the user record did not appear");
            co_return;
        }
        co_await engine::WaitRealSeconds(RECORD_RETRY_SECONDS);
    }
}

void AccountSignIn::CacheRecord(UltimateAccountManager& account, const backend::DataSnapshot& record,
    const std::function<void(float)>& report)
{
    Logger::Log("UAM: DataLoadedSuccessfully");
    // Starts at 0.3 and adds 0.1 for each known section, so a full record ends at 0.6, below the
    // 0.7 that Initialize reports next.
    float progressed = 0.3F;
    report(progressed);
    auto& cache = *account.cachedData;
    for (const auto& child : record.Children()) {
        if (child.Key() == "profile") {
            Logger::Log("UAM: CachingProfile");
            cache.profile = std::make_shared<Profile>(child);
            // The list of active boards is rebuilt as soon as the profile is replaced, so the two
            // do not drift apart.
            account.RebuildActiveBoards();
        } else if (child.Key() == "stat") {
            Logger::Log("UAM: CachingState");
            cache.stat = std::make_shared<Stat>(child);
        } else if (child.Key() == "dices") {
            Logger::Log("UAM: CachingDices");
            // The record's dice replace the cached ones: a second load must not repeat them.
            std::vector<std::shared_ptr<OwnedDice>> owned;
            for (const auto& entry : child.Children()) {
                auto dice = std::make_shared<OwnedDice>(entry);
                Logger::Log(
                    "UAM: OwnedDice: " + dice->ID + ", json: " + dice->ToSerializable().ToJson().dump());
                owned.push_back(std::move(dice));
            }
            // The list is exchanged when it is complete. A record without a "dices" child never
            // gets here and keeps the cached dice.
            cache.ownedDices = std::move(owned);
        } else {
            continue;
        }
        progressed += 0.1F;
        report(progressed);
    }
    Logger::Log("UAM: EndOfLoadingData");
    auto boards = nlohmann::ordered_json::array();
    for (const auto& board : cache.boards) {
        boards.push_back(board->ToSerializable().ToJson());
    }
    Logger::Log("UAM: boards: " + boards.dump());
    Logger::Log(
        "UAM: Stat: " + (cache.stat ? cache.stat->ToSerializable().ToJson().dump() : std::string("null")));
    Logger::Log("UAM: OwnedDices: " + std::to_string(cache.ownedDices.size()));
    Logger::Log("UAM: Boards: " + std::to_string(cache.boards.size()));
    // The level manager is reset before the events go out, so a listener that asks it does not see
    // the previous player's data.
    LevelUpManager::instance().ResetData(cache.profile.get());
    account.SaveCache();
    // All three events are raised even if the record lacked a section, so handlers must accept a
    // null profile or null statistics.
    Events::ariseHandlers<Events::PROFILE_UPDATED>(&account, cache.profile);
    Events::ariseHandlers<Events::STAT_UPDATED>(&account, cache.stat);
    Events::ariseHandlers<Events::OWNED_DICES_UPDATED>(&account, cache.ownedDices);
}

// Judges a code by its length alone: two characters are kept and anything else is replaced. Needs
// a cached profile, which the caller checks.
void AccountSignIn::RepairCountry(UltimateAccountManager& account)
{
    const auto profile = account.Profile();
    if (profile->CountryCode.size() == 2) {
        return;
    }
    // Takes the account's cached code if it has at least two characters, then the stored
    // preference, then the default.
    const std::string code = account.cachedCC.size() > 1
        ? account.cachedCC
        : AppPreferences::GetString(COUNTRY_KEY, Constants::DEFAULT_COUNTRY_CODE);
    // The cached profile has the code before the write starts, so the save that follows includes
    // it even when the write failed.
    profile->CountryCode = code;
    SaveAndAnnounceWhenWritten(account.UserReference("profile/cc").SetValueAsync(code));
}

// A new id is made just for an empty one. The public copy is updated on each run, repaired or not,
// and takes the id after the repair. Needs a cached profile, like RepairCountry.
void AccountSignIn::RepairPublicId(UltimateAccountManager& account)
{
    const auto profile = account.Profile();
    if (profile->uid.empty()) {
        profile->uid = NewPublicId();
        SaveAndAnnounceWhenWritten(account.UserReference("profile/uid").SetValueAsync(profile->uid));
    }
    (void)account.UpdatePublicField([uid = profile->uid](auto& fields) { fields["uid"] = uid; });
}
