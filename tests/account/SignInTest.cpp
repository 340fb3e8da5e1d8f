// Sign-in and the first load of the player's records against a real server:
// a new player, a returning one, and a returning one while the server is down.
#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "core/AppPreferences.h"
#include "core/DatabaseEntities/Profile.h"
#include "server/auth/AuthService.h"

namespace account::testing {
namespace {

class SignInTest : public AccountFixture { };

TEST_F(SignInTest, ANewPlayerGetsTheRecordTheServerWritesAndTheRepairsItNeeds)
{
    EventLog events;
    engine::LogCapture log;
    RunInitialize();
    ASSERT_FALSE(failure);

    EXPECT_TRUE(account->IsValidProfile());
    EXPECT_EQ(events.Count(Events::USER_AUTHENTICATED), 1);
    EXPECT_EQ(
        progress, (std::vector<float>{ 0.05F, 0.15F, 0.2F, 0.3F, 0.4F, 0.5F, 0.6F, 0.7F, 0.8F, 0.9F, 1.0F }));
    const auto profile = account->Profile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->CoinBalance, 2000);
    // The server's record has no country: the default takes its place, there and here.
    EXPECT_EQ(profile->CountryCode, "us");
    EXPECT_FALSE(profile->deviceModel.empty());
    ASSERT_EQ(account->OwnedDices()->size(), 1U);
    EXPECT_EQ(account->OwnedDices()->front()->ID, "d-01");
    EXPECT_EQ(account->xpRequiredToRate, 500);

    ASSERT_TRUE(Pump([&] { return ServerRead(UserPath("profile/cc")) == "us"; }));
    EXPECT_EQ(ServerRead(UserPath("profile/d")), profile->deviceModel);
    // The public id the server gave is kept and mirrored.
    EXPECT_EQ(ServerRead(UserPath("profile/uid")), profile->uid);
    ASSERT_TRUE(Pump([&] { return ServerRead("public/" + account->UserId() + "/cc") == "us"; }));
    EXPECT_EQ(ServerRead("public/" + account->UserId() + "/uid"), profile->uid);

    const auto boards = account->Boards();
    ASSERT_TRUE(boards);
    ASSERT_EQ(boards->size(), 3U);
    EXPECT_EQ((*boards)[0]->ID, "b-01");
    EXPECT_EQ((*boards)[2]->Price, 2000);
    EXPECT_EQ(events.Count(Events::BOARD_LOAD_RESULT), 1);
    EXPECT_TRUE(log.Contains("UAM: BuildingCacheDB:\u200C" + account->UserId()));
}

TEST_F(SignInTest, ARestartSignsInFromTheCacheWithoutReadingTheRecord)
{
    RunInitialize();
    ASSERT_TRUE(account->IsValidProfile());
    const std::string userId = account->UserId();
    const auto coins = account->Profile()->CoinBalance;
    // The cache is written a frame after the load.
    PumpFor(0.2);

    RestartClient();
    EventLog events;
    engine::LogCapture log;
    RunInitialize();
    ASSERT_FALSE(failure);
    EXPECT_EQ(account->UserId(), userId);
    EXPECT_TRUE(account->IsValidProfile());
    EXPECT_EQ(account->Profile()->CoinBalance, coins);
    EXPECT_EQ(progress, (std::vector<float>{ 0.05F, 0.15F, 0.2F, 0.7F, 0.8F, 0.9F, 1.0F }));
    EXPECT_FALSE(log.Contains("UAM: Getting user INFO"));
    EXPECT_EQ(events.Count(Events::USER_AUTHENTICATED), 0);
    // The catalogue was already current: nothing read, the lobby told once.
    EXPECT_EQ(events.Count(Events::BOARD_LOAD_RESULT), 1);
    EXPECT_FALSE(log.Contains("Board: BoardsChanged"));
}

TEST_F(SignInTest, AServerOutageKeepsTheCachedSignInAndMakesNoNewUser)
{
    RunInitialize();
    const std::string userId = account->UserId();
    PumpFor(0.2);
    ASSERT_EQ(server->Auth().UserIds().size(), 1U);

    StopServer();
    RestartClient();
    EventLog events;
    RunInitialize();
    ASSERT_FALSE(failure);
    // Offline: the cached player plays on, without the live watchers of a full start.
    EXPECT_TRUE(account->IsValidProfile());
    EXPECT_EQ(account->UserId(), userId);
    EXPECT_EQ(events.Count(Events::USER_AUTHENTICATED), 0);
    EXPECT_EQ(progress.back(), 0.15F);

    StartServerAgain();
    RunInitialize();
    EXPECT_TRUE(account->IsValidProfile());
    EXPECT_EQ(account->UserId(), userId);
    EXPECT_EQ(progress.back(), 1.0F);
    EXPECT_EQ(server->Auth().UserIds().size(), 1U);
}

TEST_F(SignInTest, AFirstStartWithoutAServerEndsWithoutAProfile)
{
    StopServer();
    RunInitialize();
    ASSERT_FALSE(failure);
    EXPECT_FALSE(account->IsValidProfile());
    EXPECT_FALSE(account->IsAuthenticated());
}

TEST_F(SignInTest, AUserTheServerDeletedIsReplacedByANewAnonymousUser)
{
    RunInitialize();
    const std::string first = account->UserId();
    PumpFor(0.2);
    server->Auth().DeleteUser(first);

    RestartClient();
    EventLog events;
    engine::LogCapture log;
    RunInitialize();
    ASSERT_FALSE(failure);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "User no longer exists: "));
    EXPECT_EQ(events.Count(Events::USER_AUTHENTICATED), 1);
    EXPECT_NE(account->UserId(), first);
    ASSERT_TRUE(account->IsValidProfile());
    // Nothing of the old user's records is kept for the new one.
    EXPECT_EQ(account->Profile()->uid, ServerRead(UserPath("profile/uid")).get<std::string>());
}

TEST_F(SignInTest, AMalformedProfileFailsTheLoadAndARestartedRunKeepsTheCache)
{
    RunInitialize();
    PumpFor(0.2);
    ServerSet(UserPath("profile/xp"), "lots");

    RestartClient();
    RunInitialize(true);
    EXPECT_TRUE(failure) << "a profile that does not read raises, so the start-up starts over";
    // The cached profile stays as it was.
    ASSERT_TRUE(account->Profile());
    EXPECT_EQ(account->Profile()->XP, 0);
}

TEST_F(SignInTest, TwoFullLoadsInOneProcessKeepOneCopyOfEachOwnedDice)
{
    RunInitialize();
    RunInitialize(true);
    EXPECT_EQ(account->OwnedDices()->size(), 1U);
}

TEST_F(SignInTest, ASignOutClearsTheLinkPreferencesBeforeItIsAnnounced)
{
    // Heard before the account's own reaction, which wipes every preference.
    StopClient();
    int linkedWhenAnnounced = -1;
    EventSubscription seen(
        Events::localEventHandlers, EventHandler(this, this, [&](EventSender, int id, const std::any&) {
            if (id == Events::ACCOUNT_UNLINKED) {
                linkedWhenAnnounced = AppPreferences::GetInt(UltimateAccountManager::ACCOUNT_LINKED_KEY, -1);
            }
        }));
    StartClient();
    RunInitialize();
    AppPreferences::SetInt(UltimateAccountManager::ACCOUNT_LINKED_KEY, 1);
    driver->Scenes().Load("MainScene");
    account->Backend().Auth().SignOut();
    ASSERT_TRUE(Pump([&] { return linkedWhenAnnounced != -1; }));
    EXPECT_EQ(linkedWhenAnnounced, 0);
    // The account's own reaction: a wiped device and the splash scene.
    PumpFor(0.1);
    EXPECT_EQ(driver->Scenes().ActiveSceneName(), "SplashScene");
    EXPECT_FALSE(AppPreferences::HasKey(UltimateAccountManager::ACCOUNT_LINKED_KEY));
    EXPECT_FALSE(account->Profile());
    ASSERT_TRUE(account->Boards());
    EXPECT_EQ(account->Boards()->size(), 3U);
}

TEST_F(SignInTest, PublicFieldsWithoutACachedProfileAreOnlyTheUpdatersOwn)
{
    // Signed in but never loaded: no cached profile yet.
    bool signedIn = false;
    account->Backend().Auth().SignInAnonymously([&](const auto&) { signedIn = true; });
    ASSERT_TRUE(Pump([&] { return signedIn; }));
    auto write = account->UpdatePublicField([](auto& fields) { fields["n"] = "Only"; });
    ASSERT_TRUE(Pump([&] { return write.IsCompleted(); }));
    EXPECT_EQ(ServerRead("public/" + account->UserId() + "/n"), "Only");
    // The server's own mirror keeps its other keys.
    EXPECT_TRUE(ServerRead("public/" + account->UserId()).contains("uid"));
}

} // namespace
} // namespace account::testing
