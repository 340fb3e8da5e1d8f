// The live watchers against a real server: balances, name and country follow
// the database, a ban stops play at once, and the remote bot settings apply.
#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "core/AppPreferences.h"
#include "core/DatabaseEntities/Profile.h"

namespace account::testing {
namespace {

// These tests write to the server's database and pump the client until its cached account state
// has followed, then check the cache, the raised events, the preferences and the active scene. The
// constructor runs the whole load and lets the watchers' first values pass, so a test's own
// EventLog counts what that test causes. Pump waits for a condition and suits a change that must
// come; PumpFor runs for a fixed time and suits a change that must not come.
class DataWatchersTest : public AccountFixture {
protected:
    DataWatchersTest()
    {
        RunInitialize();
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(progress.back(), 1.0F);
        // Each watcher hears its current value once, right after it is attached.
        Settle();
    }
};

TEST_F(DataWatchersTest, ACoinCreditOfTheServerReachesTheCacheAtOnce)
{
    EventLog events;
    ServerSet(UserPath("profile/bC"), 7500);
    ASSERT_TRUE(Pump([&] { return account->Profile()->CoinBalance == 7500; }));
    // A lower bound is enough here; AnotherLoadAttachesEachWatcherOnce checks that one change
    // raises exactly one event.
    EXPECT_GE(events.Count(Events::PROFILE_UPDATED), 1);
}

TEST_F(DataWatchersTest, CoinTextsAreReadInvariantlyAndBadOnesAreIgnored)
{
    struct Case {
        nlohmann::json stored;
        std::int32_t expected;
        bool rejected;
    };
    // The rows share one balance, so their order matters: "abc" expects the 1500 cached before it,
    // and only the last row moves the balance, to 2100.
    for (const auto& [stored, expected, rejected] : std::vector<Case>{
             { " 1500 ", 1500, false }, { "", 1500, false }, { "abc", 1500, true }, { 2100, 2100, false } }) {
        // A fresh capture for each row keeps one row's rejection message from counting for the
        // next.
        engine::LogCapture log;
        ServerSet(UserPath("profile/bC"), stored);
        // A fixed wait, since a rejected text changes nothing that Pump could wait for.
        PumpFor(0.3);
        EXPECT_EQ(account->Profile()->CoinBalance, expected) << stored;
        EXPECT_EQ(log.Contains("UAM: InvalidCoinBalance: abc"), rejected) << stored;
    }
}

TEST_F(DataWatchersTest, ABanInTheLobbyOrAMatchStopsPlayAtOnce)
{
    // The ban ends each pass in SplashScene, so every pass has to load its own scene again.
    for (const char* scene : { "MainScene", "GamePlayScene" }) {
        driver->Scenes().Load(scene);
        ServerSet(UserPath("profile/b"), "0");
        EventLog events;
        PumpFor(0.3);
        EXPECT_EQ(events.Count(Events::ACCOUNT_BLOCKED), 0);
        ServerSet(UserPath("profile/b"), "1");
        ASSERT_TRUE(Pump([&] { return events.Count(Events::ACCOUNT_BLOCKED) == 1; })) << scene;
        PumpFor(0.1);
        EXPECT_EQ(driver->Scenes().ActiveSceneName(), "SplashScene");
        // Takes the ban away before the next scene loads, and the pumping below lets the client
        // see that; otherwise the next pass would begin with a banned player.
        server->Database()->Update("default", UserPath("profile"), { { "b", nullptr } }).get();
        PumpFor(0.2);
    }
}

TEST_F(DataWatchersTest, ABanSeenInTheSplashSceneIsLeftToTheStartUp)
{
    EventLog events;
    ServerSet(UserPath("profile/b"), "1");
    // Nothing is expected to happen, so the test gives the ban half a second to arrive and then
    // checks that neither event nor scene change came of it.
    PumpFor(0.5);
    EXPECT_EQ(events.Count(Events::ACCOUNT_BLOCKED), 0);
    EXPECT_EQ(driver->Scenes().ActiveSceneName(), "SplashScene");
}

TEST_F(DataWatchersTest, NameCountryXpAndCupsFollowTheDatabase)
{
    EventLog events;
    ServerSet(UserPath("profile/n"), "Renamed");
    ServerSet(UserPath("profile/cc"), "de");
    // Still level 1: no level-up gems write in between.
    ServerSet(UserPath("profile/xp"), 50);
    ServerSet(UserPath("stat/cup"), "c1:c3");
    // Only the last write is waited for. The checks below rely on the three earlier writes having
    // reached the cache by the time the cups have.
    ASSERT_TRUE(Pump([&] { return account->Stat()->cup == "c1:c3"; }));
    const auto profile = account->Profile();
    EXPECT_EQ(profile->Name, "Renamed");
    EXPECT_EQ(profile->CountryCode, "de");
    EXPECT_EQ(profile->XP, 50);
    EXPECT_EQ(AppPreferences::GetString("cc"), "de");
    EXPECT_EQ(events.Count(Events::COUNTRY_CODE_UPDATED), 1);
    EXPECT_EQ(events.Last<Events::COUNTRY_CODE_UPDATED>(), "de");
    EXPECT_EQ(events.Count(Events::XP_UPDATED), 1);
    // The mirror other players read follows too.
    ASSERT_TRUE(Pump([&] { return ServerRead("public/" + account->UserId() + "/n") == "Renamed"; }));
    // The name alone is waited for; country and XP are read once, so they must be in the mirror by
    // then.
    EXPECT_EQ(ServerRead("public/" + account->UserId() + "/cc"), "de");
    EXPECT_EQ(ServerRead("public/" + account->UserId() + "/xp"), 50);

    // An unchanged country raises nothing.
    events.Clear();
    ServerSet(UserPath("profile/cc"), "de");
    // The gem write marks the end of the wait: the repeated country went out first, so once 42 is
    // cached an event for it would already have been counted.
    ServerSet(UserPath("profile/bG"), 42);
    ASSERT_TRUE(Pump([&] { return account->Profile()->GemBalance == 42; }));
    EXPECT_EQ(events.Count(Events::COUNTRY_CODE_UPDATED), 0);
}

TEST_F(DataWatchersTest, TheBotSwitchesAndLevelsFollowTheSettings)
{
    EXPECT_TRUE(account->IsMegaEnabled("b-01"));
    EXPECT_FALSE(account->IsMegaEnabled("b-02"));
    EXPECT_FALSE(account->IsMegaEnabled("b-03"));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(account->GetMegaLevel("b-05"), 3);
    }
    // Read before the loop so that its first pick has a predecessor to differ from. Independent
    // picks from three levels would get through 200 draws without a repeat with a chance of
    // (2/3)^200, practically zero.
    int previous = account->GetMegaLevel("b-01");
    for (int i = 0; i < 200; ++i) {
        const int level = account->GetMegaLevel("b-01");
        ASSERT_GE(level, 1);
        ASSERT_LE(level, 3);
        ASSERT_NE(level, previous) << "a random pick never repeats the last";
        previous = level;
    }

    ServerSet("settings/r", "b-02:1");
    ServerSet("settings/rate_force", 1);
    ASSERT_TRUE(Pump([&] { return account->IsMegaEnabled("b-02"); }));
    EXPECT_FALSE(account->IsMegaEnabled("b-01")) << "the new text replaces the whole map";
    // The two settings are separate writes, so the arrival of the bot text says nothing about this
    // one and it gets its own wait.
    ASSERT_TRUE(Pump([&] { return account->rateForce == 1; }));
    EXPECT_EQ(AppPreferences::GetString("mega-status"), "b-02:1");
}

TEST_F(DataWatchersTest, TheSocialKeysAreKeptButNeverLogged)
{
    engine::LogCapture log;
    ServerSet("settings/fb", "1234|secret-token");
    ASSERT_TRUE(Pump([&] { return account->facebookGlobalAccessToken() == "1234|secret-token"; }));
    // Finding this line proves that the capture saw the handler's output, which gives the absence
    // of the token below its meaning.
    EXPECT_TRUE(log.Contains("FB: SettingsFBChanged"));
    EXPECT_FALSE(log.Contains("secret-token"));
}

TEST_F(DataWatchersTest, AnotherLoadAttachesEachWatcherOnce)
{
    RunInitialize();
    // A first change after the load, so that the new watchers' current values
    // (late on a loaded machine) have all come before the counted one.
    ServerSet(UserPath("profile/bG"), 77);
    ASSERT_TRUE(Pump([&] { return account->Profile()->GemBalance == 77; }));
    Settle();
    EventLog events;
    ServerSet(UserPath("profile/bG"), 78);
    ASSERT_TRUE(Pump([&] { return account->Profile()->GemBalance == 78; }));
    // Leaves time for a second event. If the first load's watchers were still attached beside the
    // new ones, the single change to 78 would be reported twice.
    PumpFor(0.3);
    EXPECT_EQ(events.Count(Events::PROFILE_UPDATED), 1);
}

} // namespace
} // namespace account::testing
