// Each watcher's reaction to a value of its key.
#include "account/DataWatchers.h"

#include <algorithm>

#include "core/AppPreferences.h"
#include "core/Constants.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/Logger.h"
#include "platform/engine/SceneLoader.h"

namespace {

// Cuts spaces, tabs and line ends from both ends. For " 120\n" first is 1 and last is 3, so substr
// takes 3 characters, "120". Text of blanks alone gives an empty string, which OnCoinBalance
// treats as no value.
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    // This search cannot fail: the one above has already found a character that is not blank.
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The value's text as the watchers compare and store it ("" when absent).
std::string TextOf(const backend::DatabaseEvent& event)
{
    return event.snapshot.Exists() ? event.snapshot.GetValue().ToText() : std::string();
}

} // namespace

UltimateAccountManager::DataWatchers::DataWatcher::DataWatcher(
    backend::DatabaseReference reference, Action action)
    : reference(std::move(reference))
    , action(std::move(action))
{
}

// Attaches the listener anew. The lambda holds this, so the object must stay at its address while
// attached; DataWatchers keeps its watchers behind unique_ptr, so growing that vector does not
// move them.
void UltimateAccountManager::DataWatchers::DataWatcher::Watch()
{
    // Dropping the earlier listener first means that a repeated Watch leaves one listener, not two
    // that each run the action.
    UnWatch();
    handle = reference.OnValueChanged([this](const backend::DatabaseEvent& event) {
        if (action) {
            action(EventSender(this), event);
        }
    });
}

void UltimateAccountManager::DataWatchers::DataWatcher::UnWatch()
{
    // Watch also comes here before its first attach, so Remove has to accept a handle that holds
    // no listener.
    handle.Remove();
}

UltimateAccountManager::DataWatchers::DataWatchers(UltimateAccountManager& account)
    : account(account)
{
    // The path does not depend on the player, so this reference is made once here, while Watch
    // builds the others anew for the current user.
    watchers.push_back(std::make_unique<DataWatcher>(account.DefaultDatabase().GetReference("settings/fb"),
        [this](
            EventSender sender, const backend::DatabaseEvent& event) { OnSocialSettings(sender, event); }));
}

UltimateAccountManager::DataWatchers::~DataWatchers()
{
    // The attached callbacks hold this, so they have to be gone before the members they use are
    // destroyed.
    ReleaseWatchers();
}

// Builds the references first, then attaches one listener for each table entry, and last starts
// the watchers made by the constructor.
void UltimateAccountManager::DataWatchers::Watch()
{
    const auto profile
        = [this](const char* key) { return account.UserReference(std::string("profile/") + key); };
    const auto settings = account.DefaultDatabase().GetReference("settings");
    coinBalanceWatch = profile("bC");
    countryCodeWatch = profile("cc");
    blockWatch = profile("b");
    cupsWatch = account.UserReference("stat/cup");
    gemBalanceWatch = profile("bG");
    xpBalanceWatch = profile("xp");
    nameWatch = profile("n");
    ageReference = profile("bd");
    megaStatusWatch = settings.Child("r");
    megaLevelStatusWatch = settings.Child("rl");
    rateForceWatch = settings.Child("rate_force");

    // Each entry pairs the address of a member reference with its reaction. The addresses stay
    // valid because the class cannot be copied and the references are its own members.
    attached = {
        { &coinBalanceWatch, &DataWatchers::OnCoinBalance, {} },
        { &countryCodeWatch, &DataWatchers::OnCountryCode, {} },
        { &blockWatch, &DataWatchers::OnBlock, {} },
        { &cupsWatch, &DataWatchers::OnCups, {} },
        { &gemBalanceWatch, &DataWatchers::OnGemBalance, {} },
        { &xpBalanceWatch, &DataWatchers::OnXp, {} },
        { &nameWatch, &DataWatchers::OnName, {} },
        { &ageReference, &DataWatchers::OnBirthDate, {} },
        { &megaStatusWatch, &DataWatchers::OnMegaStatus, {} },
        { &megaLevelStatusWatch, &DataWatchers::OnMegaLevelStatus, {} },
        { &rateForceWatch, &DataWatchers::OnRateForce, {} },
    };
    // The handle is kept in the same entry as its reference, which is how ReleaseWatchers finds it
    // again. The reaction is copied into the lambda, so the callback does not depend on the entry
    // staying in the vector.
    for (auto& each : attached) {
        each.handle = each.reference->OnValueChanged(
            [this, reaction = each.reaction](
                const backend::DatabaseEvent& event) { (this->*reaction)(event); });
    }
    for (const auto& watcher : watchers) {
        watcher->Watch();
    }
}

// Detaches in a fixed order that differs from the attach order: cups come second here and the
// birth date last. Since the table is emptied afterwards, a second call, such as the destructor's
// after an explicit release, finds no entries to detach.
void UltimateAccountManager::DataWatchers::ReleaseWatchers()
{
    const std::vector<const backend::DatabaseReference*> order{ &coinBalanceWatch, &cupsWatch,
        &countryCodeWatch, &blockWatch, &xpBalanceWatch, &gemBalanceWatch, &nameWatch, &megaStatusWatch,
        &megaLevelStatusWatch, &rateForceWatch, &ageReference };
    for (const auto* reference : order) {
        for (auto& each : attached) {
            // Entries are matched by the address of the member, not by the path it points to.
            if (each.reference == reference) {
                each.handle.Remove();
            }
        }
    }
    attached.clear();
    for (const auto& watcher : watchers) {
        watcher->UnWatch();
    }
}

// The profile reactions ask this before they touch the profile or the value. The error is tested
// before the snapshot is looked at, and an absent value fails the test, so deleting a key in the
// database leaves the cached field as it was.
bool UltimateAccountManager::DataWatchers::HasProfileAnd(const backend::DatabaseEvent& event) const
{
    return account.Profile() != nullptr && !event.error && event.snapshot.Exists()
        && account.cachedData != nullptr;
}

// Writes one value into the player's public fields. The result is dropped, so the private profile
// is updated whatever becomes of this write. The lambda keeps key as a bare pointer, so pass a
// string literal or something that lives as long.
void UltimateAccountManager::DataWatchers::RefreshMirror(const char* key, const backend::Value& value)
{
    (void)account.UpdatePublicField([key, value](PublicFields& fields) { fields[key] = value; });
}

// Takes a new coin balance by way of its trimmed text. Text that cannot be converted is logged and
// the cached balance stays, with no event and no save.
void UltimateAccountManager::DataWatchers::OnCoinBalance(const backend::DatabaseEvent& event)
{
    if (!HasProfileAnd(event)) {
        return;
    }
    const std::string text = Trimmed(TextOf(event));
    // A blank value is ignored, not read as a balance of zero.
    if (text.empty()) {
        return;
    }
    Logger::Log("UAM: CoinBalanceChanged: " + text);
    std::int32_t balance = 0;
    try {
        balance = ExtensionMethods::ToInteger(nlohmann::json(text));
    } catch (const std::exception&) {
        ExtensionMethods::LogAll(std::current_exception());
        Logger::Log("UAM: InvalidCoinBalance: " + text);
        return;
    }
    const auto profile = account.Profile();
    profile->CoinBalance = balance;
    Events::ariseHandlers<Events::PROFILE_UPDATED>(&account, profile);
    account.SaveCache();
}

// Shared by the name and the country code; the member pointer says which profile field to compare
// and set. A false result means there is nothing to announce, so the callers then raise no event
// and save nothing.
bool UltimateAccountManager::DataWatchers::TakeMirroredText(const backend::DatabaseEvent& event,
    const char* key, std::string DatabaseEntities::Profile::*field, const char* changedLine)
{
    if (!HasProfileAnd(event)) {
        return false;
    }
    // This comes before the comparison, so the public copy is brought up to date even when the
    // profile already holds the same text.
    RefreshMirror(key, event.snapshot.GetValue());
    const std::string text = TextOf(event);
    const auto profile = account.Profile();
    if (text == (*profile).*field) {
        return false;
    }
    Logger::Log(changedLine + text);
    (*profile).*field = text;
    return true;
}

// Besides the profile, the code is kept in the preference "cc", and listeners get two events: the
// general profile one and one that carries the code itself.
void UltimateAccountManager::DataWatchers::OnCountryCode(const backend::DatabaseEvent& event)
{
    if (!TakeMirroredText(
            event, "cc", &DatabaseEntities::Profile::CountryCode, "UAM: CountryCodeChanged: ")) {
        return;
    }
    const auto profile = account.Profile();
    AppPreferences::SetString("cc", profile->CountryCode);
    Events::ariseHandlers<Events::PROFILE_UPDATED>(&account, profile);
    Events::ariseHandlers<Events::COUNTRY_CODE_UPDATED>(&account, profile->CountryCode);
    account.SaveCache();
}

// Only the exact text "1" counts as a ban. An absent value reads as "" and so does nothing.
void UltimateAccountManager::DataWatchers::OnBlock(const backend::DatabaseEvent& event)
{
    if (event.error || TextOf(event) != "1") {
        return;
    }
    auto& scenes = engine::SceneLoader::Get();
    // On the splash scene the start-up deals with the ban itself; loading the scene again from
    // here would restart it.
    if (scenes.ActiveSceneName() == Constants::SPLASH_SCENE) {
        return;
    }
    Events::ariseHandlers(&account, Events::ACCOUNT_BLOCKED);
    // The start-up shows the ban and goes no further.
    scenes.Load(Constants::SPLASH_SCENE);
}

// Cups belong to the statistics, so the guard asks for those and not for the profile. The value is
// kept as text, and the cache is saved before the listeners hear of it.
void UltimateAccountManager::DataWatchers::OnCups(const backend::DatabaseEvent& event)
{
    const auto stat = account.Stat();
    if (event.error || !event.snapshot.Exists() || !stat) {
        return;
    }
    stat->cup = TextOf(event);
    account.SaveCache();
    Events::ariseHandlers<Events::STAT_UPDATED>(&account, stat);
}

// The value goes to the converter as JSON, not through trimmed text as the coin balance does.
void UltimateAccountManager::DataWatchers::OnGemBalance(const backend::DatabaseEvent& event)
{
    if (!HasProfileAnd(event)) {
        return;
    }
    const auto profile = account.Profile();
    profile->GemBalance = ExtensionMethods::ToInteger(event.snapshot.GetValue().ToJson());
    Events::ariseHandlers<Events::PROFILE_UPDATED>(&account, profile);
    account.SaveCache();
}

// XP is read as a 64-bit number. It is not compared with the old value, so each accepted
// notification raises both events and refreshes the public copy.
void UltimateAccountManager::DataWatchers::OnXp(const backend::DatabaseEvent& event)
{
    if (!HasProfileAnd(event)) {
        return;
    }
    const auto profile = account.Profile();
    profile->XP = ExtensionMethods::ToLong(event.snapshot.GetValue().ToJson());
    Events::ariseHandlers<Events::PROFILE_UPDATED>(&account, profile);
    Events::ariseHandlers<Events::XP_UPDATED>(&account, profile);
    RefreshMirror("xp", event.snapshot.GetValue());
}

// A notification that repeats the current name ends here, after the public copy was refreshed.
void UltimateAccountManager::DataWatchers::OnName(const backend::DatabaseEvent& event)
{
    if (!TakeMirroredText(event, "n", &DatabaseEntities::Profile::Name, "UAM: NameChanged: ")) {
        return;
    }
    Events::ariseHandlers<Events::PROFILE_UPDATED>(&account, account.Profile());
    account.SaveCache();
}

// The date is stored as text and, unlike the name and the country code, is not copied to the
// public fields.
void UltimateAccountManager::DataWatchers::OnBirthDate(const backend::DatabaseEvent& event)
{
    if (!HasProfileAnd(event)) {
        return;
    }
    const auto profile = account.Profile();
    profile->BirthDate = TextOf(event);
    Events::ariseHandlers<Events::PROFILE_UPDATED>(&account, profile);
    account.SaveCache();
}

// Serves both the bot switches and the bot levels; preference and parse have to belong to the same
// setting.
void UltimateAccountManager::DataWatchers::KeepBoardSwitches(
    const backend::DatabaseEvent& event, const char* preference, void (UltimateAccountManager::*parse)())
{
    if (event.error) {
        return;
    }
    Logger::Log("MS: Changed: " + TextOf(event));
    // The text must be stored before parse runs, because parse gets no argument and
    // ParseBoardSwitches reads from the preference. An absent setting is stored as "", which
    // ParseBoardSwitches takes as no change.
    AppPreferences::SetString(preference, TextOf(event));
    AppPreferences::Save();
    (account.*parse)();
}

void UltimateAccountManager::DataWatchers::OnMegaStatus(const backend::DatabaseEvent& event)
{
    KeepBoardSwitches(event, MEGA_STATUS_KEY, &UltimateAccountManager::CacheMegaStatus);
}

void UltimateAccountManager::DataWatchers::OnMegaLevelStatus(const backend::DatabaseEvent& event)
{
    KeepBoardSwitches(event, MEGA_LEVEL_STATUS_KEY, &UltimateAccountManager::CacheMegaLevelStatus);
}

void UltimateAccountManager::DataWatchers::OnRateForce(const backend::DatabaseEvent& event)
{
    if (event.error) {
        return;
    }
    Logger::Log("UAM: RateForceChanged: " + TextOf(event));
    // Removing the setting puts the switch back to 0, while a failed read leaves it alone.
    account.rateForce
        = event.snapshot.Exists() ? ExtensionMethods::ToInteger(event.snapshot.GetValue().ToJson()) : 0;
}

// Splits "id|token", where a further "|" and what follows it are dropped. For "12|ab|x" bar is 2
// and second is 5, so the id is "12" and the token is the 2 characters "ab".
void UltimateAccountManager::DataWatchers::OnSocialSettings(
    EventSender /*sender*/, const backend::DatabaseEvent& event)
{
    if (event.error || !event.snapshot.Exists()) {
        return;
    }
    // The value holds the client token: it is never written to a log.
    Logger::Log("FB: SettingsFBChanged");
    const std::string text = TextOf(event);
    const auto bar = text.find('|');
    // Both fields keep their earlier values when the separator is missing.
    if (bar == std::string::npos) {
        Logger::LogInconsistency("FB: Settings without \"|\" ignored");
        return;
    }
    account.facebookAppId = text.substr(0, bar);
    const auto second = text.find('|', bar + 1);
    // Without a second "|" the count is npos, and substr then takes everything to the end.
    account.facebookGlobalClientToken
        = text.substr(bar + 1, second == std::string::npos ? second : second - bar - 1);
}

// Walks the stored text entry by entry. For "b1:1;b2:0" the first end is 4 and colon is 2, giving
// "b1" and 1; the prefix of 5 characters is then removed and "b2:0" is read as the last entry. An
// id listed twice is passed on twice, in order.
void UltimateAccountManager::DataWatchers::ParseBoardSwitches(const char* key,
    const std::function<void(const std::string& id, int value, const std::string& text)>& perEntry,
    const std::function<void()>& clear)
{
    const std::string stored = AppPreferences::GetString(key);
    if (stored.empty()) {
        return;
    }
    // Clearing waits until there is text to read, so an empty preference keeps the earlier
    // entries. Entries passed on before a malformed one stay in place.
    clear();
    // The views point into stored, so perEntry is given strings of its own.
    std::string_view rest = stored;
    while (true) {
        const auto end = rest.find(';');
        const std::string_view entry = rest.substr(0, end);
        const auto colon = entry.find(':');
        const auto value = colon == std::string_view::npos
            ? std::nullopt
            : ExtensionMethods::ParseInvariantLong(entry.substr(colon + 1));
        // The number is parsed as a wider type, so the range is checked before the cast to int. A
        // trailing ";" leaves an empty last entry, which has no colon and ends up here too.
        if (!value || *value < INT32_MIN || *value > INT32_MAX) {
            Logger::LogInconsistency(
                "MS: Malformed entry in " + std::string(key) + ": " + std::string(entry));
            return;
        }
        perEntry(std::string(entry.substr(0, colon)), static_cast<int>(*value),
            std::string(entry.substr(colon + 1)));
        if (end == std::string_view::npos) {
            return;
        }
        rest.remove_prefix(end + 1);
    }
}
