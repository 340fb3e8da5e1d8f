// Applying match results: flags, records, bot-match coins and the settlement.
#include "account/AccountMatchResults.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "account/AccountWrites.h"
#include "account/IsoDate.h"
#include "account/MatchMakerHooks.h"
#include "core/AppPreferences.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/Logger.h"
#include "core/TimestampResolver.h"
#include "match/DoubleState.h"
#include "match/GameMatch.h"
#include "match/MatchResult.h"
#include "match/MatchSettlement.h"
#include "platform/engine/Time.h"

namespace {

constexpr const char* ACCEPTED_RULES_KEY = "did-accepted-rules";
constexpr const char* RATE_OFFERED_KEY = "rate-offerred";
constexpr const char* RATE_OFFERED_TIME_KEY = "rate-offerred-time";

// Stops at the ends of the 32-bit range, where a bare cast would change the value: 2147483650
// becomes 2147483647.
std::int32_t ClampToInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The profile as logged: its twin without the push token, which is a credential.
std::string ProfileForLog(const DatabaseEntities::Profile* profile)
{
    if (profile == nullptr) {
        return "null";
    }
    auto json = profile->ToSerializable().ToJson();
    json.erase("fcm");
    return json.dump();
}

std::string StatForLog(const DatabaseEntities::Stat* stat)
{
    return stat == nullptr ? std::string("null") : stat->ToSerializable().ToJson().dump();
}

// Whether a rating offer was made within the last hours; a stored time that
// does not read counts as none.
bool OfferedRecently()
{
    if (!AppPreferences::HasKey(RATE_OFFERED_TIME_KEY)) {
        return false;
    }
    const std::string stored = AppPreferences::GetString(RATE_OFFERED_TIME_KEY);
    const auto offered = IsoDate::Parse(stored);
    if (!offered) {
        Logger::LogInconsistency("UAM: Unreadable rate offer time ignored: " + stored);
        return false;
    }
    Logger::Log("LastRateOffer: " + IsoDate::Format(*offered));
    // The limit itself still counts: an offer made exactly six hours ago is recent. A stored time
    // ahead of the clock gives a negative age and counts as recent too.
    return engine::Time::UtcNow() - *offered
        <= std::chrono::hours(AccountMatchResults::RATE_OFFER_PAUSE_HOURS);
}

// Must run before the result is applied, because it adds the result's XP to the profile's old XP.
// With 500 XP required, 450 in the profile and 60 won, 510 reaches the mark; run afterwards, the
// 60 would count twice.
void SetDialogFlags(UltimateAccountManager& account, const MatchResult& result)
{
    account.shouldShowFreeCoinOfferDialog = !result.userWon;
    account.shouldShowRulesDialog = AppPreferences::GetInt(ACCEPTED_RULES_KEY, 0) != 1;
    const auto profile = account.Profile();
    // A required XP of 0, which Initialize stores when the setting is absent, turns the offer off.
    // So does an earlier offer or a rating already given.
    account.shouldShowRateDialog = profile && account.xpRequiredToRate > 0
        && profile->XP + result.userXPs >= account.xpRequiredToRate
        && AppPreferences::GetInt(RATE_OFFERED_KEY, 0) == 0 && profile->rate == 0;
    // Asked last, so the stored time is read and logged just when an offer is otherwise due.
    if (account.shouldShowRateDialog && OfferedRecently()) {
        account.shouldShowRateDialog = false;
    }
}

// Any value other than the duel database selects the ordinary matches database.
backend::Database MatchesDatabase(const UltimateAccountManager& account, Constants::MatchDatabase which)
{
    return which == Constants::MatchDatabase::cloudDuelMatchesDB ? account.cloudDuelMatchesDB
                                                                 : account.cloudMatchesDB;
}

// The winner's completion of the settlement, with the values the result
// captured when it was made: the session may be gone by the time it is written.
void CompleteSettlement(UltimateAccountManager& account, const MatchResult& result)
{
    // An empty settlement means this device has none to write, and nothing is sent.
    const auto settlement = MatchSettlement::ForWinner(result);
    if (!settlement) {
        return;
    }
    Logger::Log("MatchResult: winner? " + result.ToJson().dump());
    // Relies on ForWinner filling h and g in the record it returns; w alone may be absent.
    Logger::Log("MatchResult: winner? " + settlement->w.value_or("")
        + ", HostCoins: " + std::to_string(*settlement->h) + ", GuestCoins: " + std::to_string(*settlement->g)
        + ", IsUserHost? " + (result.isHost ? "True" : "False"));
    const auto reference = MatchesDatabase(account, result.matchesDatabase)
                               .GetReference("matches")
                               .Child(result.matchId)
                               .Child("stat");
    // Holds the location and the finished text by value, so the delayed run needs neither the
    // account nor the result.
    const auto write = [reference, record = settlement->ToJson().dump()] {
        reference.SetRawJsonValueAsync(record).ContinueWith([](const backend::VoidTask& task) {
            if (task.IsCompletedSuccessfully()) {
                Logger::Log("UAM: UpdateMathStatSuccess");
            } else {
                const auto error = task.Error();
                Logger::Log("UAM: UpdateMathStatError " + (error ? error->message : std::string()));
            }
        });
    };
    // The host writes at once. The guest's write starts 2 seconds later, and by then nothing it
    // uses depends on the session.
    if (result.isHost) {
        write();
    } else {
        ExtensionMethods::DoAfter(AccountMatchResults::GUEST_SETTLEMENT_DELAY_SECONDS, write);
    }
}

} // namespace

// Decides when a result takes effect. A passive one is parked in lastMatchResult until
// OnMoveConfirmed picks it up, and any other is applied right away. The dialog flags are set first
// in both cases, so the lobby has them even while the result waits.
void AccountMatchResults::OnGameResult(
    UltimateAccountManager& account, const std::shared_ptr<MatchResult>& result)
{
    if (!result) {
        return;
    }
    SetDialogFlags(account, *result);
    // A result still held from an earlier match is applied rather than dropped.
    if (account.lastMatchResult && account.lastMatchResult != result) {
        SetMatchResult(account, account.lastMatchResult);
    }
    if (result->isPassive) {
        account.lastMatchResult = result;
    } else {
        SetMatchResult(account, result);
    }
}

void AccountMatchResults::OnMoveConfirmed(UltimateAccountManager& account)
{
    // Applied whether the confirmation was written or refused.
    if (const auto held = account.lastMatchResult) {
        // Passes a copy of the pointer, since SetMatchResult clears lastMatchResult while it still
        // reads its own parameter.
        SetMatchResult(account, held);
    }
}

// Changes the cached profile and statistics first, then starts the writes: statistics as a whole,
// gems and XP as a merge, and coins by a route that depends on the opponent. Without a result or a
// match it returns before touching anything.
void AccountMatchResults::SetMatchResult(
    UltimateAccountManager& account, const std::shared_ptr<MatchResult>& result)
{
    // The match the result carries is preferred, because the account's current match may already
    // be another one or none.
    const auto match = result && result->match ? result->match : account.currentMatch();
    if (!result || !match) {
        return;
    }
    // Emptied before anything is applied, so that a later confirmation finds nothing held and
    // cannot count the same match twice.
    account.lastMatchResult = nullptr;
    Logger::Log("UAM: SetMatchResult: " + std::to_string(TimestampResolver::GetServerCurrentTimestamp()));
    match->gameFinished = true;
    // The guard saves building the JSON text when logging is off.
    if (Logger::LOG_ENABLED) {
        Logger::Log("GameResult: " + result->ToJson().dump());
    }
    const auto profile = account.Profile();
    const auto stat = account.Stat();
    Logger::Log("DM: oldProfile: " + ProfileForLog(profile.get()));
    Logger::Log("DM: oldStat: " + StatForLog(stat.get()));

    // Collects just the keys to be merged. The coin balance is left out on purpose: it changes by
    // transaction for a bot match and through the settlement for a human one.
    UltimateAccountManager::ProfileFields fields;
    if (profile) {
        // The sum is made in 64 bits and then limited, so 2147483600 gems plus 100 stop at
        // 2147483647 and do not turn negative.
        profile->GemBalance = ClampToInt32(static_cast<std::int64_t>(profile->GemBalance) + result->userGems);
        profile->XP += result->userXPs;
        // Lifts a negative cached balance to 0. This is a local correction and is not among the
        // fields sent.
        profile->CoinBalance = std::max(profile->CoinBalance, 0);
        fields["bG"] = profile->GemBalance;
        fields["xp"] = profile->XP;
    }
    if (stat) {
        if (result->userWon) {
            stat->Wins += 1;
        } else {
            stat->Loses += 1;
        }
        // The three highest values can only rise, so a smaller result leaves them as they are. A
        // match without a doubling state leaves HighestDouble untouched.
        stat->HighestWin = std::max(stat->HighestWin, ClampToInt32(result->userCoins()));
        if (result->doubleState) {
            stat->HighestDouble = std::max(stat->HighestDouble, result->doubleState->CurrentMultiplier);
        }
        stat->HighestBet = std::max(stat->HighestBet, result->board.Price);
        stat->GamesPlayed += 1;
    }
    Logger::Log("DM: newProfile: " + ProfileForLog(profile.get()));
    Logger::Log("DM: newStat: " + StatForLog(stat.get()));
    // The upload is deferred and reads the statistics when it runs, so it has to follow the
    // changes above.
    account.UploadStat();

    // Both amounts are made positive here, and the sign is chosen where they are used: a lost bot
    // match over 500 coins becomes a change of -500.
    const std::int64_t won = std::llabs(result->winnerCoins);
    const std::int64_t lost = std::llabs(result->looserCoinsDB());
    // Either flag is enough to treat the opponent as a bot. Against a human the winner's device
    // writes the settlement, and the loser's device makes no coin write here.
    if (match->isBot || result->isBot) {
        Logger::Log("UpdateMathStatPlayingWithBot");
        // Applied to the stored balance, so a credit that arrived meanwhile stays.
        AccountWrites::AddCoins(account, result->userWon ? won : -lost);
    } else if (result->userWon) {
        CompleteSettlement(account, *result);
    }

    // The continuation runs after a failed write as well. Saving the cache and releasing the
    // session both belong there, so that the session is not given up before the profile write has
    // ended.
    AccountWrites::MergeProfile(account, fields).ContinueWith([](const backend::VoidTask& task) {
        if (task.IsCompletedSuccessfully()) {
            Logger::Log("UAM: ProfileStored");
        } else {
            const auto error = task.Error();
            Logger::Log("UAM: ProfileStoreError" + (error ? error->ToString() : std::string()));
        }
        // The account may have ended while the write was under way, so it is looked up again and
        // not captured.
        if (UltimateAccountManager::HasInstance()) {
            UltimateAccountManager::instance().SaveCache();
        }
        MatchMakerHooks::ReleaseCurrentSession();
    });
}
