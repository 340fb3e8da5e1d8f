/*
 * Shows rewarded videos for two purposes, a lobby reward and a double-XP bonus, each with its own
 * time window and watch count in the preferences. RewardedAdRoutine checks the budget, loads a
 * video if none is ready and shows it, while ShowDoubleXpAd shows one at once or grants the bonus
 * without it. The network answers through the listeners added in OnEnable, and isShowingDoubleXp
 * tells those callbacks which purpose the video had. Wake has to run before a limit update
 * arrives, because the address it remembers decides whether a window is reset.
 */
#include "account/GameAdManager.h"

#include "account/UltimateAccountManager.h"
#include "core/AppPreferences.h"
#include "core/Backgammon.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/DatabaseEntities/Stat.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/TimestampResolver.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/ads/RewardedAdNetwork.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/popup/PopupManager.h"

namespace {

ui::RewardedAdNetwork& Network()
{
    return ui::RewardedAdNetwork::Shared();
}

// The service's lines go to the engine's log whether or not the game's logging is on.
void AdLog(const std::string& line)
{
    engine::Log::Warning(line);
}

// None tells a missing key apart from a stored empty text.
std::optional<std::string> StoredAddress()
{
    return AppPreferences::HasKey(GameAdManager::IP_KEY)
        ? std::optional<std::string>(AppPreferences::GetString(GameAdManager::IP_KEY))
        : std::nullopt;
}

// The window is running and its count has reached its limit.
bool WindowFull(
    const char* startKey, std::int64_t windowMs, const char* countKey, const char* limitKey, int limit)
{
    // Without a start time no window has begun, so no limit applies.
    if (!AppPreferences::HasKey(startKey)) {
        return false;
    }
    // The window ends at its start plus its length: with a start of 1000 and a length of 500, the
    // count still matters at 1499 and no longer at 1500.
    if (TimestampResolver::GetServerCurrentTimestamp() >= AppPreferences::GetLong(startKey) + windowMs) {
        return false;
    }
    // A window is opened by an ad, so a missing count is taken as 1.
    return AppPreferences::GetInt(countKey, 1) >= AppPreferences::GetInt(limitKey, limit);
}

// Clears the loading flag however the routine ends: at its end, on an exception, or when stopped.
struct LoadingFlag {
    // A reference to the manager's own flag, so that the destructor resets the original and not a
    // copy.
    bool& flag;
    ~LoadingFlag() { flag = false; }
};

} // namespace

void GameAdManager::Wake()
{
    instance = this;
    oldIP = StoredAddress();
    // Set before Init. From then on videos are loaded by request, which is why this class calls
    // LoadRewardedVideo itself.
    Network().SetManualLoadRewardedVideo(true);
    InitializeAdsSDK();
}

void GameAdManager::InitializeAdsSDK()
{
    Network().ValidateIntegration();
    Network().Init(applicationKey);
}

// The listener ids are kept because OnDisable needs them to remove the same listeners.
void GameAdManager::OnEnable()
{
    EventHandlerComponent::OnEnable();
    readyListener = Network().onAdReady.AddListener(
        [](const std::string& info) { AdLog("Rewarded video ad is ready. AdInfo: " + info); });
    failedListener = Network().onAdLoadFailed.AddListener([](const std::string& error) {
        engine::Log::Error("Failed to load rewarded video ad. Error: " + error);
    });
    rewardedListener = Network().onAdRewarded.AddListener([this] { OnAdRewarded(); });
    closedListener = Network().onAdClosed.AddListener([this] { OnAdClosed(); });
}

// Two of the listeners hold this, so leaving them attached would let the network call into a
// disabled or destroyed manager.
void GameAdManager::OnDisable()
{
    EventHandlerComponent::OnDisable();
    Network().onAdReady.RemoveListener(readyListener);
    Network().onAdLoadFailed.RemoveListener(failedListener);
    Network().onAdRewarded.RemoveListener(rewardedListener);
    Network().onAdClosed.RemoveListener(closedListener);
}

void GameAdManager::OnDestroy()
{
    // If another manager has taken the place since, its pointer is left alone.
    if (instance == this) {
        instance = nullptr;
    }
}

// Asks for a video only when none is showing and none is ready, so it can be called again at any
// time.
void GameAdManager::PreloadVideoAd()
{
    if (adIsShowing) {
        AdLog("AD: Cannot load ad while one is showing.");
        return;
    }
    if (Network().IsRewardedVideoAvailable()) {
        AdLog("AD: RewardAdIsReady");
        return;
    }
    AdLog("AD: PreloadingAd");
    Network().LoadRewardedVideo();
}

bool GameAdManager::IsAdLimited() const
{
    return WindowFull(WINDOW_START_KEY, WINDOW_MS, WINDOW_COUNT_KEY, ADS_LIMIT_KEY, DEFAULT_ADS_LIMIT);
}

bool GameAdManager::IsDoubleXpAdLimited() const
{
    return WindowFull(DOUBLE_XP_WINDOW_START_KEY, DOUBLE_XP_WINDOW_MS, DOUBLE_XP_WINDOW_COUNT_KEY,
        DOUBLE_XP_ADS_LIMIT_KEY, DEFAULT_DOUBLE_XP_ADS_LIMIT);
}

bool GameAdManager::IsVideoAdReady() const
{
    return Network().IsRewardedVideoAvailable();
}

bool GameAdManager::IsDoubleXpAdReady() const
{
    return Network().IsRewardedVideoAvailable();
}

// Without an account or a profile the XP counts as 0. With a stored threshold of 100, a player
// with 99 XP sees no ads and one with 100 may; with no threshold stored, XP of 0 or more passes.
bool GameAdManager::ShouldHideAdsFromUser() const
{
    const auto profile
        = UltimateAccountManager::HasInstance() ? UltimateAccountManager::instance().Profile() : nullptr;
    const std::int64_t xp = profile ? profile->XP : 0;
    return xp < AppPreferences::GetLong(ADS_XP_KEY, 0) || IsAdLimited() || !IsVideoAdReady();
}

void GameAdManager::ShowRewardedAds(ui::Popup*)
{
    Events::LaunchRoutine(RewardedAdRoutine());
}

// Runs one request from budget check to video or "no ad" dialog. The count goes up when the video
// is shown, not when the reward is earned.
engine::Routine GameAdManager::RewardedAdRoutine()
{
    // The routine can be suspended while a video loads; this keeps a second request from starting
    // beside it and counting twice.
    if (loadingRewardedAd) {
        co_return;
    }
    isShowingDoubleXp = false;
    loadingRewardedAd = true;
    // Lives in the routine's frame, so the flag stays set across the wait below.
    const LoadingFlag loading{ loadingRewardedAd };
    int count = 0;
    bool newWindow = false;
    bool limitReached = false;
    if (AppPreferences::HasKey(WINDOW_START_KEY)) {
        if (AppPreferences::GetLong(WINDOW_START_KEY) + WINDOW_MS
            < TimestampResolver::GetServerCurrentTimestamp()) {
            AdLog("AD: EndOfSession");
            AppPreferences::DeleteKey(WINDOW_START_KEY);
            AppPreferences::DeleteKey(WINDOW_COUNT_KEY);
            newWindow = true;
            // The start and the count are also removed from the player's statistics; they are
            // written again only if a video is really shown.
            UpdateStatField(WINDOW_START_STAT, std::nullopt);
            UpdateStatField(WINDOW_COUNT_STAT, std::nullopt);
        } else {
            AdLog("AD: InsideSession");
            count = AppPreferences::GetInt(WINDOW_COUNT_KEY, 1);
            AdLog("AD: AdsWatchedDuringSession " + std::to_string(count));
            if (count >= AppPreferences::GetInt(ADS_LIMIT_KEY, DEFAULT_ADS_LIMIT)) {
                AdLog("AD: AdLimitReached");
                limitReached = true;
            }
        }
    } else {
        newWindow = true;
    }
    if (!limitReached && !Network().IsRewardedVideoAvailable()) {
        AdLog("AD: LoadingRewardedAd manually");
        Network().LoadRewardedVideo();
        // The wait is of fixed length and in real time, so a paused game does not stretch it.
        // Whether a video arrived is asked again afterwards.
        co_await engine::WaitRealSeconds(LOAD_WAIT_SECONDS);
    }
    if (!limitReached && Network().IsRewardedVideoAvailable()) {
        AdLog("AD: ShowingRewardedAd");
        adIsShowing = true;
        Network().ShowRewardedVideo();
        // Read after the wait, so a new window starts when the video is shown and not when it was
        // requested.
        const std::int64_t now = TimestampResolver::GetServerCurrentTimestamp();
        if (newWindow) {
            AdLog("AD: AdSession started and saved");
            AppPreferences::SetLong(WINDOW_START_KEY, now);
            UpdateStatField(WINDOW_START_STAT, now);
        }
        // In a new window count is 0, so 1 is stored; in a running one with 3 watched, 4 is
        // stored.
        AppPreferences::SetInt(WINDOW_COUNT_KEY, count + 1);
        AppPreferences::Save();
        UpdateStatField(WINDOW_COUNT_STAT, count + 1);
    } else {
        if (limitReached) {
            AdLog("AD: NotShowingAd of Limitation");
        }
        if (ShowPopup(NO_AD_DIALOG) == nullptr) {
            engine::Log::Error(std::string("AD: no popup ") + NO_AD_DIALOG);
        }
    }
    if (!limitReached) {
        // While the video just shown is still open, PreloadVideoAd returns at once; the call
        // matters after the dialog, when no video could be loaded.
        PreloadVideoAd();
    }
}

// Opens or continues the double-XP window and counts this use whether or not a video is ready. The
// limit is not checked here but in IsDoubleXpAdLimited.
void GameAdManager::ShowDoubleXpAd()
{
    int count = 0;
    const std::int64_t now = TimestampResolver::GetServerCurrentTimestamp();
    const bool running = AppPreferences::HasKey(DOUBLE_XP_WINDOW_START_KEY)
        && AppPreferences::GetLong(DOUBLE_XP_WINDOW_START_KEY) + DOUBLE_XP_WINDOW_MS >= now;
    if (running) {
        AdLog("AD: InsideSession");
        count = AppPreferences::GetInt(DOUBLE_XP_WINDOW_COUNT_KEY, 1);
        AdLog("AD: AdsWatchedDuringSession " + std::to_string(count));
    } else {
        if (AppPreferences::HasKey(DOUBLE_XP_WINDOW_START_KEY)) {
            AdLog("AD: EndOfSession");
            AppPreferences::DeleteKey(DOUBLE_XP_WINDOW_START_KEY);
            AppPreferences::DeleteKey(DOUBLE_XP_WINDOW_COUNT_KEY);
        }
        AdLog("AD: AdSession started and saved");
        AppPreferences::SetLong(DOUBLE_XP_WINDOW_START_KEY, now);
    }
    AppPreferences::SetInt(DOUBLE_XP_WINDOW_COUNT_KEY, count + 1);
    AppPreferences::Save();
    // Set before the video starts, because OnAdRewarded and OnAdClosed read it to choose their
    // branch.
    isShowingDoubleXp = true;
    if (Network().IsRewardedVideoAvailable()) {
        adIsShowing = true;
        Network().ShowRewardedVideo();
        return;
    }
    // No video: the player gets the bonus all the same.
    ExtensionMethods::DoAfter(DOUBLE_XP_FALLBACK_SECONDS, [self = GetHandle<GameAdManager>()] {
        if (self) {
            self->OnAdRewarded();
        }
    });
}

// The canvas has to exist before the popup is fetched for it. Null is returned when there is no
// such popup, and reporting that is left to the caller.
ui::Popup* GameAdManager::ShowPopup(const char* name)
{
    Backgammon::CreateCanvasIfNotFound(LOBBY_CANVAS, ui::Persistence::SceneOnly);
    ui::Popup* popup = ui::UiSystem::Instance().GetPopups().Fetch(name, LOBBY_CANVAS);
    if (popup != nullptr) {
        popup->Object().SetName(name);
        popup->Show();
    }
    return popup;
}

void GameAdManager::OnAdRewarded()
{
    // Must be cleared before the PreloadVideoAd call at the end, which refuses to load while a
    // video counts as showing.
    adIsShowing = false;
    if (isShowingDoubleXp) {
        Backgammon::CreateCanvasIfNotFound(LOBBY_CANVAS, ui::Persistence::SceneOnly);
        if (ui::Popup* dialog = ui::UiSystem::Instance().GetPopups().Fetch(DOUBLE_XP_DIALOG, LOBBY_CANVAS)) {
            // The amount is filled in before the dialog is shown; with no setter assigned it is
            // shown as it is.
            if (setDoubleXpAmount) {
                setDoubleXpAmount(*dialog, lastDoubleXPAmount);
            }
            dialog->Show();
        }
    } else {
        ShowPopup(COLLECT_AD_REWARD_DIALOG);
        Events::ariseHandlers(this, Events::REWARD_AD_WATCHED);
    }
    PreloadVideoAd();
}

void GameAdManager::OnAdClosed()
{
    adIsShowing = false;
    // The purpose is read before it is reset below, so closing a double-XP video raises no skip
    // event.
    if (!isShowingDoubleXp) {
        Events::ariseHandlers(this, Events::REWARD_AD_SKIPPED);
    }
    isShowingDoubleXp = false;
}

std::string GameAdManager::MaskAddress(const std::optional<std::string>& address)
{
    if (!address) {
        return "none";
    }
    const std::string& text = *address;
    if (text.find(':') != std::string::npos) {
        // An IPv6 address keeps its first three groups (the network's prefix).
        std::size_t end = 0;
        // Finds the third colon: in "a:b:c:d" end goes 1, 3, 5, giving "a:b:c:x". With fewer than
        // three colons end becomes npos, and only the first group is kept.
        for (int group = 0; group < 3 && end != std::string::npos; ++group) {
            end = text.find(':', end == 0 ? 0 : end + 1);
        }
        return (end == std::string::npos ? text.substr(0, text.find(':')) : text.substr(0, end)) + ":x";
    }
    const auto lastDot = text.rfind('.');
    return lastDot == std::string::npos ? std::string("x") : text.substr(0, lastDot) + ".x";
}

// Gives the player a fresh window when the address differs from the one read in Wake. The window
// is kept only if both addresses are known and equal; if either is missing it is reset too.
bool GameAdManager::ResetWindowOnNewAddress(const char* startKey, const char* countKey)
{
    const auto newIP = StoredAddress();
    AdLog("AD: OldIP: " + MaskAddress(oldIP) + ", NewIP: " + MaskAddress(newIP));
    if (oldIP && newIP && *oldIP == *newIP) {
        return false;
    }
    AppPreferences::DeleteKey(countKey);
    AppPreferences::DeleteKey(startKey);
    AppPreferences::Save();
    return true;
}

// The new limit is not taken from the argument, since the checks read it from the preferences when
// they need it.
void GameAdManager::AdsLimitUpdated(int)
{
    ResetWindowOnNewAddress(WINDOW_START_KEY, WINDOW_COUNT_KEY);
    PreloadVideoAd();
}

void GameAdManager::DoubleXpAdLimitUpdated(int)
{
    ResetWindowOnNewAddress(DOUBLE_XP_WINDOW_START_KEY, DOUBLE_XP_WINDOW_COUNT_KEY);
}

// Updates the cached statistics first and then the database. No value means 0 in the cache and a
// removed key in the database.
void GameAdManager::UpdateStatField(const std::string& key, std::optional<std::int64_t> value)
{
    if (!UltimateAccountManager::HasInstance()) {
        return;
    }
    auto& account = UltimateAccountManager::instance();
    if (const auto stat = account.Stat()) {
        if (key == WINDOW_COUNT_STAT) {
            stat->adWatchCountRecord = static_cast<std::int32_t>(value.value_or(0));
        } else if (key == WINDOW_START_STAT) {
            stat->firstAdWatchTime = value.value_or(0);
        }
    }
    // Without a user id there is no player's path to write to, so the change stays local.
    if (account.UserId().empty()) {
        return;
    }
    const auto reference = account.UserReference("stat/" + key);
    // Not awaited: a failed write leaves the local budget as it is.
    if (value) {
        (void)reference.SetValueAsync(*value);
    } else {
        (void)reference.RemoveValueAsync();
    }
}

void GameAdManager::handleEvent(EventSender, int eventId, const std::any&)
{
    switch (eventId) {
    case Events::WATCH_AD:
        ShowRewardedAds();
        Network().LoadRewardedVideo();
        break;
    case Events::COLLECT_AD_REWARD:
        // A running routine preloads by itself at its end unless the limit was reached, so no
        // second preload is planned.
        if (!loadingRewardedAd) {
            ExtensionMethods::DoAfter(PRELOAD_AFTER_COLLECT_SECONDS, [self = GetHandle<GameAdManager>()] {
                if (self) {
                    self->PreloadVideoAd();
                }
            });
        }
        break;
    case Events::COLLECT_DOUBLE_XP:
        // The bonus has been collected, so later network callbacks are treated as those of an
        // ordinary rewarded video.
        isShowingDoubleXp = false;
        break;
    default:
        break;
    }
}
