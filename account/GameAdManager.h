// The game's only access to the rewarded-video ad network, a component of the
// persistent object "Game". It keeps one video loaded, shows videos on
// request and holds two watch budgets: rewarded videos for coins ("s-ads-limit"
// in a 6-hour window, kept in the stat record too so it follows the account)
// and double-XP videos after a match ("dxp-ads-limit" in a 24-hour window, on
// the device only). A video watched to its end opens the reward dialog; when
// nothing can be shown the no-ad dialog opens. Public addresses are masked in
// its log lines, and the network's application key is never logged.
//
//     PersistentGameObject::seams.GameAdManager
//         = [](engine::SceneObject& game) { game.AddComponent<GameAdManager>(); };
//     if (!GameAdManager::instance->ShouldHideAdsFromUser()) { GameAdManager::instance->ShowRewardedAds(); }
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/EventHandlerComponent.h"
#include "platform/engine/Routine.h"

namespace ui {
class Popup;
}

class GameAdManager : public EventHandlerComponent {
public:
    static inline GameAdManager* instance = nullptr;

    static constexpr const char* WINDOW_START_KEY = "ad-wdt";
    static constexpr const char* WINDOW_COUNT_KEY = "ad-wc";
    static constexpr const char* DOUBLE_XP_WINDOW_START_KEY = "ad-dxp-wdt";
    static constexpr const char* DOUBLE_XP_WINDOW_COUNT_KEY = "ad-dxp-wc";
    static constexpr const char* ADS_LIMIT_KEY = "s-ads-limit";
    static constexpr const char* DOUBLE_XP_ADS_LIMIT_KEY = "dxp-ads-limit";
    static constexpr const char* ADS_XP_KEY = "ads_xp";
    static constexpr const char* IP_KEY = "ip";
    static constexpr const char* WINDOW_START_STAT = "Ld";
    static constexpr const char* WINDOW_COUNT_STAT = "Aw";
    static constexpr int DEFAULT_ADS_LIMIT = 5;
    static constexpr int DEFAULT_DOUBLE_XP_ADS_LIMIT = 5;
    static constexpr std::int64_t WINDOW_MS = 21'600'000;
    static constexpr std::int64_t DOUBLE_XP_WINDOW_MS = 86'400'000;
    static constexpr double LOAD_WAIT_SECONDS = 5.0;
    static constexpr double DOUBLE_XP_FALLBACK_SECONDS = 2.0;
    static constexpr double PRELOAD_AFTER_COLLECT_SECONDS = 2.0;

    static constexpr const char* COLLECT_AD_REWARD_DIALOG = "CollectAdRewardDialog";
    static constexpr const char* DOUBLE_XP_DIALOG = "DoubleXpDialog";
    static constexpr const char* NO_AD_DIALOG = "NoAdDialog";
    static constexpr const char* LOBBY_CANVAS = "LobbyCanvas";

    static constexpr const char* DEFAULT_APPLICATION_KEY = "5e1f07b3";
    // The ad network's application key (a setting of the build); never logged.
    static inline std::string applicationKey = DEFAULT_APPLICATION_KEY;
    // Gives the double-XP dialog its amount; the lobby's reward dialog sets it. Unset: nothing.
    static inline std::function<void(ui::Popup& dialog, int amount)> setDoubleXpAmount;

    // The preference "ip" when the component woke, before the start-up wrote the new one.
    std::optional<std::string> oldIP;
    bool isShowingDoubleXp = false;
    int lastDoubleXPAmount = 0;
    // The rewarded-ad routine runs; another request is ignored meanwhile.
    bool loadingRewardedAd = false;
    // A video is on screen; no load is asked for meanwhile.
    bool adIsShowing = false;

    // The free-coin ad button: a rewarded video within the budget, else the no-ad dialog.
    void ShowRewardedAds(ui::Popup* popup = nullptr);
    // Counts and shows a double-XP video; without one the bonus comes 2 s later all the same.
    void ShowDoubleXpAd();
    bool IsAdLimited() const;
    bool IsDoubleXpAdLimited() const;
    bool IsVideoAdReady() const;
    bool IsDoubleXpAdReady() const;
    // XP below the gate, the budget used up, or no video ready.
    bool ShouldHideAdsFromUser() const;
    // A changed public address starts a fresh window (the argument is not used).
    void AdsLimitUpdated(int limit);
    void DoubleXpAdLimitUpdated(int limit);
    void PreloadVideoAd();
    // Writes the stat key (not awaited), or removes it without a value.
    void UpdateStatField(const std::string& key, std::optional<std::int64_t> value);
    void SetDoubleXPAmount(int amount) { lastDoubleXPAmount = amount; }

    static void InitializeAdsSDK();
    // An address with its last part hidden ("203.0.113.x"); "none" for none.
    static std::string MaskAddress(const std::optional<std::string>& address);

    void handleEvent(EventSender sender, int eventId, const std::any& data) override;

protected:
    void Wake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine RewardedAdRoutine();
    void OnAdRewarded();
    void OnAdClosed();
    // The named popup, fetched onto the lobby's canvas and shown; null without one.
    ui::Popup* ShowPopup(const char* name);
    // Deletes the window's keys when the public address changed; whether it did.
    bool ResetWindowOnNewAddress(const char* startKey, const char* countKey);

    int readyListener = 0;
    int failedListener = 0;
    int rewardedListener = 0;
    int closedListener = 0;
};
