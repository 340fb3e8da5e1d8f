// The ad service on the persistent object of a signed-in player: the two watch
// budgets and their windows (the rewarded one kept in the stat record too), a
// video closed early that pays nothing and one watched to the end that pays
// once, the double-XP fallback, a changed public address, and a service that
// keeps working after a failure inside its routine.
#include "account/GameAdManager.h"

#include <gtest/gtest.h>

#include "match/BusRecorder.h"
#include "platform/ui/ads/RewardedVideoPlayer.h"
#include "platform/ui/core/Prefab.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/popup/PopupManager.h"
#include "tests/account/SplashFixture.h"

namespace account::testing {
namespace {

// Runs a client to the lobby and drives its ad service against a simulated ad network, moving time
// on with RunFor and RunUntil. A request passes the budget check, waits for a video if none is
// ready, shows it and, once it is closed, pays or reports a skip. The tests follow that path
// through bus events, popups, log lines, the window keys in AppPreferences and the stat record on
// the server. The network, the manager's hook and its application key are shared static state, so
// what a test changes there can outlast it.
constexpr std::int64_t HOUR_MS = 3'600'000;

class GameAdManagerTest : public SplashFixture {
protected:
    // The client has to reach the lobby first, since the tests then use the running manager
    // through its static instance. The three dialogs are registered as bare popups, which is
    // enough to see whether each was shown.
    GameAdManagerTest()
    {
        StartClient();
        EXPECT_TRUE(RunToLobby());
        for (const char* name : { GameAdManager::COLLECT_AD_REWARD_DIALOG, GameAdManager::DOUBLE_XP_DIALOG,
                 GameAdManager::NO_AD_DIALOG }) {
            Popups().RegisterTemplate(
                ui::Prefab(name, [](engine::SceneObject& root) { root.AddComponent<ui::Popup>(); }));
        }
        GameAdManager::setDoubleXpAmount
            = [this](ui::Popup&, int amount) { doubleXpAmounts.push_back(amount); };
        Network().behaviour.videoSeconds = 10.0;
    }
    // The hook is static and captures this fixture, so it must be gone before the fixture's
    // members are.
    ~GameAdManagerTest() override { GameAdManager::setDoubleXpAmount = nullptr; }

    static ui::PopupManager& Popups() { return ui::UiSystem::Instance().GetPopups(); }
    static ui::RewardedAdNetwork& Network() { return ui::RewardedAdNetwork::Shared(); }
    static GameAdManager& Ads() { return *GameAdManager::instance; }
    // Whether the popup is on show; it is hidden again for the next check.
    static bool TakeShown(const char* name)
    {
        // Get may return null, which counts as not shown. Hiding the popup lets a later check tell
        // a new showing from an old one.
        ui::Popup* popup = Popups().Get(name);
        const bool shown = popup != nullptr && popup->IsOnShow();
        if (shown) {
            popup->HideImmediately();
        }
        return shown;
    }
    // A failed ASSERT in a helper returns from the helper only; the calling test goes on, with the
    // failure recorded.
    void WaitForVideo()
    {
        ASSERT_TRUE(RunUntil([] { return Network().IsRewardedVideoAvailable(); }, 10.0));
    }
    // A rewarded request watched to its end and closed; without a ready video
    // the request loads one and shows it after its 5 s wait.
    void WatchOne()
    {
        Ads().ShowRewardedAds();
        // The limit of 10 seconds leaves room for the request's own 5 second wait.
        ASSERT_TRUE(RunUntil([] { return Network().IsShowing(); }, 10.0));
        // Half a second beyond the video's length, so that it has been watched to the end before
        // it is closed.
        RunFor(Network().behaviour.videoSeconds + 0.5);
        Network().Player()->Close();
        RunFor(0.2);
    }
    // No video is ready afterwards, and none will load.
    void TakeAwayTheVideo()
    {
        // Filling stops first, so nothing is loaded to replace the video used up here. That video
        // is shown through the network and not the manager, which leaves the manager's budgets
        // untouched.
        Network().behaviour.fill = false;
        WaitForVideo();
        Network().ShowRewardedVideo();
        Network().Player()->Close();
        RunFor(0.1);
        ASSERT_FALSE(Network().IsRewardedVideoAvailable());
    }
    // Reads the server's record and not the client's cached stat, so a value found here has really
    // been written.
    nlohmann::json Stat(const std::string& key)
    {
        return ServerRead("users/" + UltimateAccountManager::instance().UserId() + "/stat/" + key);
    }

    match::test::BusRecorder bus;
    std::vector<int> doubleXpAmounts;
};

TEST_F(GameAdManagerTest, AVideoClosedEarlyPaysNothingAndOneWatchedToTheEndPaysOnce)
{
    WaitForVideo();
    Ads().ShowRewardedAds();
    ASSERT_TRUE(RunUntil([] { return Network().IsShowing(); }, 10.0));
    EXPECT_TRUE(Ads().adIsShowing);
    // Closes the video after 4 of its 10 seconds, well before the end that earns the reward.
    RunFor(4.0);
    Network().Player()->Close();
    RunFor(0.2);
    EXPECT_EQ(bus.Count(Events::REWARD_AD_WATCHED), 0);
    EXPECT_EQ(bus.Count(Events::REWARD_AD_SKIPPED), 1);
    EXPECT_FALSE(TakeShown(GameAdManager::COLLECT_AD_REWARD_DIALOG));
    EXPECT_FALSE(Ads().adIsShowing);
    EXPECT_EQ(AppPreferences::GetInt(GameAdManager::WINDOW_COUNT_KEY), 1) << "a started video counts";

    bus.Clear();
    WatchOne();
    EXPECT_EQ(bus.Count(Events::REWARD_AD_WATCHED), 1);
    EXPECT_TRUE(TakeShown(GameAdManager::COLLECT_AD_REWARD_DIALOG));
    // A long run after the payment, to catch a second one that arrives late.
    RunFor(30.0);
    EXPECT_EQ(bus.Count(Events::REWARD_AD_WATCHED), 1) << "paid once";
    EXPECT_EQ(AppPreferences::GetInt(GameAdManager::WINDOW_COUNT_KEY), 2);
    // The stat record holds the same window as the preferences: Aw the number of videos, Ld the
    // time the window began.
    EXPECT_EQ(Stat("Aw"), 2);
    EXPECT_EQ(Stat("Ld"), AppPreferences::GetLong(GameAdManager::WINDOW_START_KEY));
    EXPECT_EQ(UltimateAccountManager::instance().Stat()->adWatchCountRecord, 2);
}

TEST_F(GameAdManagerTest, TheSixthVideoInSixHoursIsRefusedAndTheNextWindowStartsAfresh)
{
    for (int video = 1; video <= GameAdManager::DEFAULT_ADS_LIMIT; ++video) {
        SCOPED_TRACE(video);
        WatchOne();
    }
    EXPECT_TRUE(Ads().IsAdLimited());
    EXPECT_TRUE(Ads().ShouldHideAdsFromUser());
    // With a video ready, the refusal below can only come from the spent budget and not from an
    // empty network.
    WaitForVideo();
    Ads().ShowRewardedAds();
    RunFor(1.0);
    EXPECT_FALSE(Network().IsShowing());
    EXPECT_TRUE(TakeShown(GameAdManager::NO_AD_DIALOG));
    EXPECT_TRUE(log.Contains("AD: NotShowingAd of Limitation"));
    // Has to be false after a refusal too, because a request made while it is true is ignored.
    EXPECT_FALSE(Ads().loadingRewardedAd);

    // Six hours after the window began the budget is whole again.
    TimestampResolver::ServerTime += 6 * HOUR_MS + 1;
    EXPECT_FALSE(Ads().IsAdLimited());
    WatchOne();
    EXPECT_TRUE(log.Contains("AD: EndOfSession"));
    // The first video of the new window counts from 1 and does not add to the old window's total.
    EXPECT_EQ(AppPreferences::GetInt(GameAdManager::WINDOW_COUNT_KEY), 1);
    EXPECT_EQ(Stat("Aw"), 1);
}

TEST_F(GameAdManagerTest, WithoutAVideoTheRequestWaitsFiveSecondsThenShowsTheNoAdDialog)
{
    TakeAwayTheVideo();
    Ads().ShowRewardedAds();
    RunFor(1.0);
    EXPECT_TRUE(Ads().loadingRewardedAd);
    Ads().ShowRewardedAds();
    EXPECT_EQ(Count("AD: LoadingRewardedAd manually"), 1u) << "a second request while waiting is ignored";
    // Together with the second above this makes 5.5 seconds, just past the request's wait.
    RunFor(4.5);
    EXPECT_TRUE(TakeShown(GameAdManager::NO_AD_DIALOG));
    EXPECT_FALSE(Ads().loadingRewardedAd);
    EXPECT_FALSE(AppPreferences::HasKey(GameAdManager::WINDOW_COUNT_KEY)) << "nothing shown, nothing counted";
}

TEST_F(GameAdManagerTest, AFailureInsideTheRoutineLeavesTheServiceWorking)
{
    Network().behaviour.fill = false;
    Popups().RegisterTemplate(ui::Prefab());
    const auto clockAt = TimestampResolver::ServerTime;
    // No server clock: the routine throws on its first read of it.
    AppPreferences::SetLong(GameAdManager::WINDOW_START_KEY, 1);
    TimestampResolver::ServerTime = 0;
    Ads().ShowRewardedAds();
    RunFor(0.5);
    // The flag must be cleared even when the routine throws; left true, it would block every later
    // request in the session.
    EXPECT_FALSE(Ads().loadingRewardedAd);
    // Undoes the whole setup, the clock, the made-up window start and the missing fill, so that
    // the full paid watch below tests the service alone.
    TimestampResolver::ServerTime = clockAt;
    AppPreferences::DeleteKey(GameAdManager::WINDOW_START_KEY);
    Network().behaviour.fill = true;
    WatchOne();
    EXPECT_EQ(bus.Count(Events::REWARD_AD_WATCHED), 1);
}

TEST_F(GameAdManagerTest, ADoubleXpTapWithoutAVideoStillGivesTheBonusTwoSecondsLater)
{
    TakeAwayTheVideo();
    bus.Clear();
    Ads().lastDoubleXPAmount = 120;
    EXPECT_FALSE(Ads().IsDoubleXpAdLimited());
    Ads().ShowDoubleXpAd();
    RunFor(1.5);
    EXPECT_FALSE(TakeShown(GameAdManager::DOUBLE_XP_DIALOG));
    // 2.2 seconds after the tap in all, so the two checks enclose the two second delay.
    RunFor(0.7);
    EXPECT_TRUE(TakeShown(GameAdManager::DOUBLE_XP_DIALOG));
    EXPECT_EQ(doubleXpAmounts, std::vector<int>{ 120 });
    EXPECT_EQ(bus.Count(Events::REWARD_AD_WATCHED), 0) << "the double-XP reward is the dialog's";
    // Starts at 2 because the tap above has already counted although no video was shown. This
    // budget counts taps, whereas a rewarded request without a video costs nothing.
    for (int tap = 2; tap <= GameAdManager::DEFAULT_ADS_LIMIT; ++tap) {
        Ads().ShowDoubleXpAd();
    }
    EXPECT_TRUE(Ads().IsDoubleXpAdLimited());
    // One millisecond past the 24 hours of the double-XP window, four times as long as the
    // rewarded one.
    TimestampResolver::ServerTime += 24 * HOUR_MS + 1;
    EXPECT_FALSE(Ads().IsDoubleXpAdLimited());
}

TEST_F(GameAdManagerTest, AChangedPublicAddressStartsFreshWindowsAndTheLogsMaskIt)
{
    const struct {
        const char* oldAddress;
        const char* newAddress;
        bool reset;
    } rows[] = { { "203.0.113.7", "203.0.113.7", false }, { "203.0.113.7", "198.51.100.22", true },
        { nullptr, "198.51.100.22", true } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.newAddress);
        Ads().oldIP = row.oldAddress == nullptr ? std::nullopt : std::optional<std::string>(row.oldAddress);
        AppPreferences::SetString("ip", row.newAddress);
        for (const char* key :
            { GameAdManager::WINDOW_START_KEY, GameAdManager::DOUBLE_XP_WINDOW_START_KEY }) {
            // Both windows begin now and hold 3 of 5, so neither has run out and only the address
            // can be the reason for clearing them.
            AppPreferences::SetLong(key, TimestampResolver::GetServerCurrentTimestamp());
        }
        AppPreferences::SetInt(GameAdManager::WINDOW_COUNT_KEY, 3);
        AppPreferences::SetInt(GameAdManager::DOUBLE_XP_WINDOW_COUNT_KEY, 3);
        Ads().AdsLimitUpdated(5);
        Ads().DoubleXpAdLimitUpdated(5);
        for (const char* key : { GameAdManager::WINDOW_START_KEY, GameAdManager::WINDOW_COUNT_KEY,
                 GameAdManager::DOUBLE_XP_WINDOW_START_KEY, GameAdManager::DOUBLE_XP_WINDOW_COUNT_KEY }) {
            // All four keys go or all four stay; a start without its count, or the reverse, would
            // leave a broken window.
            EXPECT_EQ(AppPreferences::HasKey(key), !row.reset) << key;
        }
    }
    EXPECT_TRUE(log.Contains("AD: OldIP: 203.0.113.x, NewIP: 198.51.100.x"));
    EXPECT_TRUE(log.Contains("AD: OldIP: none, NewIP: 198.51.100.x"));
    for (const char* address : { "203.0.113.7", "198.51.100.22", "127.0.0.1" }) {
        for (const auto& [level, line] : log.Lines()) {
            // Looks at the ad service's own lines only, as other parts of the client write to the
            // same log.
            if (line.rfind("AD: ", 0) == 0) {
                EXPECT_EQ(line.find(address), std::string::npos) << line;
            }
        }
    }
    // IPv4 loses its last number, while IPv6 keeps just its first three groups.
    EXPECT_EQ(GameAdManager::MaskAddress(std::string("2001:db8:1:2::5")), "2001:db8:1:x");
}

TEST_F(GameAdManagerTest, PlayersBelowTheXpGateAreNotOfferedAds)
{
    // A video is ready throughout, so the XP is all that differs between the two checks: 499 hides
    // the ads and 500 offers them.
    WaitForVideo();
    auto profile = UltimateAccountManager::instance().Profile();
    profile->XP = 499;
    EXPECT_TRUE(Ads().ShouldHideAdsFromUser());
    profile->XP = 500;
    EXPECT_FALSE(Ads().ShouldHideAdsFromUser());
}

TEST_F(GameAdManagerTest, TheApplicationKeyIsASettingAndNeverLogged)
{
    EXPECT_FALSE(log.Contains(GameAdManager::DEFAULT_APPLICATION_KEY));
    GameAdManager::applicationKey = "0badc0de";
    GameAdManager::InitializeAdsSDK();
    EXPECT_TRUE(Network().IsInitialized());
    GameAdManager::applicationKey = "not a key";
    // Clears the state left by the accepted key; without it the network would still report itself
    // initialized and the malformed key would seem to work.
    Network().Reset();
    GameAdManager::InitializeAdsSDK();
    EXPECT_FALSE(Network().IsInitialized());
    // The key is static, so the default is put back for the tests that follow.
    GameAdManager::applicationKey = GameAdManager::DEFAULT_APPLICATION_KEY;
    for (const char* key : { "0badc0de", "not a key" }) {
        EXPECT_FALSE(log.Contains(key)) << key;
    }
}

} // namespace
} // namespace account::testing
