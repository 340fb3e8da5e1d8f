/*
 * Runs the first start-up step as one chain of awaited routines: fetch the geolocation reply,
 * store country and clock, compare versions, then read the remote settings one after another. A
 * fake progress routine runs beside the chain and ends early once the finished flag is set.
 * Failures go into the step's result, and the chain stops at the first one that has no stored
 * value to fall back on. The order matters: the country saved early decides how long the version
 * check waits, and the base address read later is left in the shared data for the following steps.
 */
#include "account/SplashScreenInitialDataFetcher.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "account/GameAdManager.h"
#include "account/IsoDate.h"
#include "account/UltimateAccountManager.h"
#include "core/AppPreferences.h"
#include "core/Backgammon.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/Logger.h"
#include "core/TimestampResolver.h"
#include "platform/backend/AssetBundleCache.h"
#include "platform/backend/WebRequestOperation.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"

namespace {

using Fetcher = SplashScreen::InitialDataFetcher;

// Rounds to the nearest millisecond, so 5.0 gives 5000 and a product a hair below a whole number
// does not lose a millisecond.
std::chrono::milliseconds Milliseconds(double seconds)
{
    return std::chrono::milliseconds(std::llround(seconds * 1000.0));
}

std::string Trimmed(std::string text)
{
    // The parameter is unsigned char because std::isspace is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), space));
    // base() of the reverse iterator points just past the last non-space character, so the erase
    // removes the trailing run alone: "ir  " becomes "ir". Text of spaces alone is already empty
    // here.
    text.erase(std::find_if_not(text.rbegin(), text.rend(), space).base(), text.end());
    return text;
}

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Checks the form, not whether the country exists: "zz" passes, "usa" and "u1" do not. Either case
// of letters is accepted.
bool IsCountryCode(std::string_view code)
{
    return code.size() == 2
        && std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

// A missing field and one of another JSON type both give an empty string, so callers test for
// emptiness and get() cannot throw on a number or null.
std::string TextField(const nlohmann::json& reply, const char* name)
{
    const auto field = reply.find(name);
    return field != reply.end() && field->is_string() ? field->get<std::string>() : std::string();
}

// Answers from the stored preference, so it reflects the last country saved; with none stored the
// default country makes it false.
bool IsRegional()
{
    return AppPreferences::GetString("cc", Fetcher::DEFAULT_COUNTRY) == Fetcher::REGIONAL_COUNTRY;
}

// Saves before raising the event, so a handler that reads the preference finds the new country.
void SaveCountry(Fetcher& step, const std::string& code)
{
    AppPreferences::SetString("cc", code);
    AppPreferences::Save();
    Events::ariseHandlers<Events::COUNTRY_CODE_UPDATED>(&step, code);
}

} // namespace

std::optional<Fetcher::GeoLocation0> Fetcher::GeoLocation0::Parse(std::string_view reply)
{
    // With exceptions turned off, malformed text yields a discarded value, which the is_object
    // test below rejects along with arrays and plain values.
    const nlohmann::json json = nlohmann::json::parse(reply, nullptr, false);
    if (!json.is_object()) {
        return std::nullopt;
    }
    GeoLocation0 parsed{ TextField(json, "ip"), TextField(json, "country_code"), TextField(json, "time") };
    // Only a time with its zone names one instant whatever the device's zone and language.
    const auto time = IsoDate::Parse(parsed.time);
    if (parsed.ip.empty() || !IsCountryCode(parsed.country_code) || !time) {
        return std::nullopt;
    }
    // For example "1970-01-01T01:00:01+01:00" is one second after the epoch in UTC, so timestamp
    // becomes 1000.
    parsed.timestamp = ExtensionMethods::ToTimestampMilliseconds(*time);
    return parsed;
}

// Derives the fraction from the clock and not from a frame count, so slow frames do not stretch
// the bar. With 5 seconds and 3750 ms remaining it reports 1 - 3750/5000 = 0.25.
engine::Routine Fetcher::AutoProgressor(float seconds)
{
    // Seconds are rounded to a whole number first, so 2.4 runs for 2000 ms. The argument must
    // round to at least 1, because the duration is the divisor below.
    const auto duration = std::chrono::milliseconds(std::llround(seconds) * 1000);
    const auto end = engine::Time::UtcNow() + duration;
    while (!finished) {
        const auto remaining
            = std::chrono::duration_cast<std::chrono::milliseconds>(end - engine::Time::UtcNow());
        // More time remaining than the whole duration means the device clock was set back; going
        // on would report a negative fraction and could run far too long.
        if (remaining.count() < 0 || remaining > duration) {
            Logger::Log("AutoProgress finished");
            break;
        }
        ReportProgress(1.0f - static_cast<float>(remaining.count()) / static_cast<float>(duration.count()));
        co_await engine::NextFrame();
    }
}

engine::Routine Fetcher::Fetch()
{
    // Cleared before the fake routine starts, since its loop tests the flag and a value left from
    // an earlier run would end it at once.
    finished = false;
    fake = Screen().StartRoutine(AutoProgressor(static_cast<float>(FAKE_PROGRESS_SECONDS)));
    Screen().SetStatus(GETTING_VERSION_TERM);
    auto& account = UltimateAccountManager::instance();
    if (!AppPreferences::HasKey("cc") && account.IsAuthenticated()) {
        // A sign-in older than any stored country: start again as a new player (a one-off migration).
        Logger::Log("DOOOOOOOMS DAYYYYYYYYYY");
        Logger::LogWarning("DooomsDAYYYYYYYYY");
        backend::AssetBundleCache::ForEngine().ClearCache();
        account.Backend().Auth().SignOut();
    }
    Logger::Log("Fetching location");
    const auto request = backend::WebRequestOperation::Get(account.Backend().Http(),
        account.Backend().Configuration().HttpUrl() + GEOLOCATION_PATH,
        Milliseconds(GEOLOCATION_TIMEOUT_SECONDS));
    auto answered = engine::WaitUntil([request] { return request->IsDone(); });
    co_await answered;
    const backend::WebResponse& response = request->Response();
    // Tested before the status, so a 403 with no body ends here as a failure that may be retried,
    // not in the regional branch.
    if (response.body.empty()) {
        Logger::Log("Location error");
        Fail(false, false);
        co_return;
    }
    Logger::Log("GeoLocation: " + response.body);
    if (response.body.find("<html") != std::string::npos || response.status == 403) {
        auto find = FindInfo();
        // Must finish before the dialog is chosen below, because it may store a fresh country. If
        // neither service answers usefully, the choice rests on the country stored before, or the
        // default.
        co_await find;
        RegionalEnding();
        // The finished flag is still false on this path, so the bar runs out its full time before
        // the dialog appears.
        auto fakeDone = engine::WaitWhile([this] { return fake.IsRunning(); });
        co_await fakeDone;
        SplashScreen::ShowDialog(IsRegional() ? Screen().iranWarningDialog : Screen().noInternetDialog);
        co_return;
    }
    const auto reply = GeoLocation0::Parse(response.body);
    if (!reply || !StoreReply(*reply)) {
        Fail(false, false);
        co_return;
    }
    // The routine has no return value, so it reports through this local by reference. The local
    // lives in this routine's frame, which outlasts the awaited call.
    bool stop = false;
    auto version = CheckVersion(stop);
    co_await version;
    if (stop) {
        co_return;
    }
    auto settings = ReadRemoteSettings();
    co_await settings;
    // Reading the settings can record a failure without any other signal, so the result is tested
    // before the fake progress is told to end.
    if (!result) {
        finished = true;
    }
}

bool Fetcher::StoreReply(const GeoLocation0& reply)
{
    AppPreferences::SetString("cc", reply.country_code);
    AppPreferences::Save();
    AppPreferences::SetString("ip", reply.ip);
    AppPreferences::Save();
    Events::ariseHandlers<Events::COUNTRY_CODE_UPDATED>(this, reply.country_code);
    Logger::Log("TimeStamp: " + std::to_string(reply.timestamp));
    // Sets the clock that later server timestamps are taken from, so it must run before any step
    // that needs them.
    TimestampResolver::ResetTo(reply.timestamp);
    if (IsRegional()) {
        Logger::LogWarning("UserIsFromIran");
        UltimateAccountManager::instance().cachedCC = REGIONAL_COUNTRY;
    }
    return true;
}

engine::Routine Fetcher::CheckVersion(bool& stop)
{
    Logger::Log("NeoInitialize...");
    Read read;
    read.task
        = UltimateAccountManager::instance().DefaultDatabase().GetReference("settings/v").GetValueAsync();
    const double started = engine::Time::RealtimeSinceStartup();
    const bool regional = IsRegional();
    // Polled as the waits of database reads are; the regional case gives up early with its warning.
    while (!read.task.IsCompleted()) {
        const double waited = engine::Time::RealtimeSinceStartup() - started;
        // A regional player without an answer is stopped at 3 seconds with retry prevented; anyone
        // else waits up to 10 seconds and may retry.
        if (regional && waited >= REGIONAL_WAIT_SECONDS) {
            SplashScreen::ShowDialog(Screen().iranWarningDialog);
            Fail(true, false);
            stop = true;
            co_return;
        }
        if (waited >= READ_WAIT_SECONDS) {
            // Leaves the loop without failing here: the success test below treats an unanswered
            // read like a failed one.
            break;
        }
        co_await engine::WaitRealSeconds(ExtensionMethods::WAIT_FOR_POLL_SECONDS);
    }
    read.ok = ExtensionMethods::IsSuccess(read.task);
    if (!read.ok) {
        LogReadError(read);
        Fail(false, false);
        stop = true;
        co_return;
    }
    const std::string latest = read.task.Result().GetValue().ToText();
    Logger::Log("LatestVersion: " + latest);
    const std::string local = Backgammon::GetVersionName();
    try {
        // An update is forced by a strictly newer remote version; an equal or older one lets the
        // start-up go on.
        if (ExtensionMethods::ParseVersion(latest) > ExtensionMethods::ParseVersion(local)) {
            SplashScreen::ShowDialog(Screen().updateDialog);
            Fail(true, false);
            stop = true;
            co_return;
        }
    } catch (const std::exception& error) {
        // A version that cannot be parsed is logged and does not fail the step, so a malformed
        // setting does not lock players out.
        Logger::LogException(error);
        Logger::LogInconsistency("Can'tParseVersionName: " + latest + ", LocalVersion: " + local);
    }
}

// The key is taken by value because the routine outlives the call expression that built it. The
// read is filled by reference and must stay alive until the await ends; judging a failure is left
// to the caller.
engine::Routine Fetcher::ReadSetting(std::string key, Read& read)
{
    read.task = UltimateAccountManager::instance()
                    .DefaultDatabase()
                    .GetReference("settings/" + key)
                    .GetValueAsync();
    auto wait = ExtensionMethods::WaitFor(read.task, READ_WAIT_SECONDS);
    co_await wait;
    read.ok = ExtensionMethods::IsSuccess(read.task);
}

void Fetcher::LogReadError(const Read& read)
{
    // A task without an error is one that had not been answered when the wait ended.
    if (const auto error = read.task.Error()) {
        ExtensionMethods::LogAll(*error);
    } else {
        Logger::LogError("SC: settings read unanswered");
    }
}

engine::Routine Fetcher::StoreIntSetting(std::string key, std::string preference, bool& stored)
{
    Read read;
    auto get = ReadSetting(key, read);
    co_await get;
    // Tells whether the read succeeded, not whether a preference was written: "fPlvl" passes an
    // empty preference name and still reports true.
    stored = read.ok;
    if (!read.ok) {
        LogReadError(read);
        Fail(false, false);
        co_return;
    }
    const std::int32_t value = ExtensionMethods::ToInteger(read.task.Result().GetValue().ToJson());
    if (!preference.empty()) {
        AppPreferences::SetInt(preference, value);
        AppPreferences::Save();
    }
    if (key == "rake") {
        Logger::Log("Rake: " + std::to_string(value));
    } else if (key == "adsLim" || key == "adsLim2") {
        Logger::Log("adsLimit: " + std::to_string(value));
        // The ad manager may not exist yet. The limit is already in the preferences by then, so
        // skipping the call does not lose it.
        if (GameAdManager::instance != nullptr) {
            if (key == "adsLim") {
                GameAdManager::instance->AdsLimitUpdated(value);
            } else {
                GameAdManager::instance->DoubleXpAdLimitUpdated(value);
            }
        }
    } else if (key == "fPlvl") {
        Logger::Log("DuelLevelLimit: " + std::to_string(value));
        if (duelLevelLimitUpdated) {
            duelLevelLimitUpdated(value);
        }
    }
}

engine::Routine Fetcher::ReadRemoteSettings()
{
    // The field chosen by the current A/B index names the setting that holds the base address; the
    // index must lie within abUrlFields.
    const std::string field = Screen().abUrlFields[static_cast<std::size_t>(data.currentAbField)];
    Logger::Log("ABField: " + field);
    Read baseUrl;
    auto getBaseUrl = ReadSetting(field, baseUrl);
    co_await getBaseUrl;
    if (!baseUrl.ok) {
        LogReadError(baseUrl);
        Fail(false, false);
        co_return;
    }
    data.assetBundleBaseUrl = baseUrl.task.Result().GetValue().ToText();
    Logger::Log("AssetBundleURL: " + data.assetBundleBaseUrl);

    Read coins;
    auto getCoins = ReadSetting("adsC", coins);
    co_await getCoins;
    if (!coins.ok) {
        LogReadError(coins);
        // A failed read is tolerated when an earlier run left a value; the step fails only when
        // the game would have none at all.
        if (!AppPreferences::HasKey("s-reward-ad-coins")) {
            Logger::LogError("CantGet:adsC");
            Fail(false, false);
            co_return;
        }
    } else if (coins.task.Result().Exists()) {
        AppPreferences::SetString("s-reward-ad-coins", coins.task.Result().GetValue().ToText());
        AppPreferences::Save();
    }

    // Each of these fails the step itself when its read fails.
    const std::pair<const char*, const char*> integers[]
        = { { "rake", "s-rake" }, { "adsLim", "s-ads-limit" }, { "fPlvl", "" } };
    // Reads run one after another and stop at the first failure. StoreIntSetting has already
    // recorded it, so returning is enough.
    for (const auto& [key, preference] : integers) {
        bool stored = false;
        auto store = StoreIntSetting(key, preference, stored);
        co_await store;
        if (!stored) {
            co_return;
        }
    }
    // The XP gate is asked for now and taken after the double-XP limit.
    Logger::Log("GettingsAdsXp");
    // Started before the limit's read so that the two overlap and the second answer costs little
    // extra time.
    Read adsXp;
    adsXp.task
        = UltimateAccountManager::instance().DefaultDatabase().GetReference("settings/adsXp").GetValueAsync();
    bool stored = false;
    auto storeLimit = StoreIntSetting("adsLim2", "dxp-ads-limit", stored);
    co_await storeLimit;
    if (!stored) {
        co_return;
    }
    // This read gets no wait of its own: it has as long as the limit's read took, and if still
    // unanswered it counts as failed.
    adsXp.ok = ExtensionMethods::IsSuccess(adsXp.task);
    if (!adsXp.ok) {
        const auto error = adsXp.task.Error();
        Logger::LogError("AdsXpError: " + (error ? error->message : std::string("unanswered")));
        if (!AppPreferences::HasKey("ads_xp")) {
            Fail(false, false);
        }
        co_return;
    }
    const backend::Value value = adsXp.task.Result().GetValue();
    try {
        const std::int64_t xp = ExtensionMethods::ToInteger(value.ToJson());
        // Avoids a needless write when nothing changed. An absent preference reads as 0, so a
        // first value of 0 is not written.
        if (xp != AppPreferences::GetLong("ads_xp", 0)) {
            Logger::Log("AdsLevel: " + std::to_string(xp));
            AppPreferences::SetLong("ads_xp", xp);
            AppPreferences::Save();
        }
    } catch (const std::exception& error) {
        // An unreadable value leaves the stored one in place and does not fail the step.
        Logger::LogWarning(error.what());
        Logger::LogInconsistency("Can'tParseAdsXp: " + value.ToText());
    }
}

// Asks the services in turn and stops at the first that names a country. A connection error, an
// error status or a reply without the field moves on to the next.
engine::Routine Fetcher::FindInfo()
{
    auto& http = UltimateAccountManager::instance().Backend().Http();
    for (const std::string& address : publicGeolocationServices) {
        Logger::Log("CC:SendingRequestTo: " + address);
        const auto request
            = backend::WebRequestOperation::Get(http, address, Milliseconds(SERVICE_TIMEOUT_SECONDS));
        auto answered = engine::WaitUntil([request] { return request->IsDone(); });
        co_await answered;
        Logger::Log("CC:RequestDone: " + address);
        const backend::WebResponse& response = request->Response();
        if (response.IsConnectionError() || response.IsProtocolError()) {
            const std::string error
                = response.IsConnectionError() ? response.error : "HTTP " + std::to_string(response.status);
            Logger::Log("CC:Error: " + error + ", " + address);
            continue;
        }
        const nlohmann::json reply = nlohmann::json::parse(response.body, nullptr, false);
        const std::string code
            = reply.is_object() ? Trimmed(TextField(reply, "country_code")) : std::string();
        if (code.empty()) {
            Logger::Log("CC:InvalidResponse");
            continue;
        }
        Logger::Log("CC:ExtractingCountryCode");
        // Lowered so that it compares equal to the regional country's lower-case code: a reply of
        // " IR" is stored as "ir".
        SaveCountry(*this, Lowered(code));
        Logger::Log("CC:CountryCodeSaved " + Lowered(code));
        break;
    }
}

void Fetcher::RegionalEnding()
{
    // The server clock was never set on this path, so the later steps may not run.
    Fail(true, false);
}
