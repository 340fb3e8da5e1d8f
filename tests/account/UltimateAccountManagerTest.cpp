// The account singleton itself: the persistent object and its components, the
// database instances, the queries before and after a load, the hooks it fills
// for the lower layers, and the connectivity checker reaching the server.
#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "account/MatchMakerHooks.h"
#include "account/PersistentGameObject.h"
#include "core/AppPreferences.h"
#include "core/CoreHooks.h"
#include "core/DatabaseEntities/Dice.h"
#include "core/EventHandlerComponent.h"
#include "core/FPSLocker.h"
#include "core/PauseTimeCalculator.h"
#include "core/PingChecker.h"
#include "core/RoutineStartHandler.h"
#include "core/SquareScreensHandler.h"
#include "match/GameMatchHooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/popup/Popup.h"

namespace account::testing {
namespace {

// Stands for a component of a later layer in its seam; it hears the bus as the real ones will.
class SeamComponent : public EventHandlerComponent {
public:
    explicit SeamComponent(std::string tag)
        : tag(std::move(tag))
    {
    }
    // The body is empty because being subscribed is enough: the order test looks for this
    // component among the bus's handlers and never needs it to react.
    void handleEvent(EventSender, int, const std::any&) override { }
    std::string tag;
};

// Adds cleanup of static state to the account fixture. A test may fill the seams or the match
// maker hooks and leave them so, even when an ASSERT ends it early.
class UltimateAccountManagerTest : public AccountFixture {
protected:
    // Seams and hooks are static and outlive the test, so a leftover seam would add a component to
    // the next test's object and upset its count. This body runs before the base fixture's own
    // teardown.
    ~UltimateAccountManagerTest() override
    {
        PersistentGameObject::seams = {};
        MatchMakerHooks::Reset();
    }

    // Builds a closure that adds a tagged SeamComponent to the object it is handed. It captures
    // the pointer and not the text, so the tag must outlive the seam; the callers pass string
    // literals.
    static PersistentGameObject::AddComponent Seam(const char* tag)
    {
        return [tag](engine::SceneObject& game) { game.AddComponent<SeamComponent>(tag); };
    }
};

TEST_F(UltimateAccountManagerTest, BeforeALoadThereIsNoPlayerButLinkingAnswersFromThePreferences)
{
    EXPECT_EQ(account->Profile(), nullptr);
    EXPECT_EQ(account->Stat(), nullptr);
    EXPECT_EQ(account->OwnedDices(), nullptr);
    // No value is distinct from an empty list: without a load there is no catalogue to report at
    // all.
    EXPECT_FALSE(account->Boards().has_value());
    EXPECT_FALSE(account->IsValidProfile());
    EXPECT_FALSE(UltimateAccountManager::IsAccountPermanent());
    // Nothing but this preference changes between the two checks, so it alone turns the answer
    // from false to true while there is still no player.
    AppPreferences::SetInt(UltimateAccountManager::ACCOUNT_SWITCHED_KEY, 1);
    EXPECT_TRUE(UltimateAccountManager::IsAccountPermanent());
    EXPECT_EQ(UltimateAccountManager::DefaultDice(), "d-01");
}

TEST_F(UltimateAccountManagerTest, TheFourDatabaseInstancesAndTheFileStoreAreOpenedByName)
{
    EXPECT_EQ(account->DefaultDatabase().InstanceName(), "default");
    EXPECT_EQ(account->cloudMatchesDB.InstanceName(), "random-matches");
    EXPECT_EQ(account->cloudDuelMatchesDB.InstanceName(), "friend-matches");
    EXPECT_EQ(account->cloudChatsDB.InstanceName(), "chat");
    EXPECT_NE(account->defaultCloudStorage, nullptr);
    // Compares addresses, so a second instance with equal contents would fail.
    EXPECT_EQ(&UltimateAccountManager::instance(), account) << "one account per process";
}

TEST_F(UltimateAccountManagerTest, ThePersistentObjectHoldsItsComponentsInOrderAfterTheAccountsHandler)
{
    // The client is down while the seams are filled, so that the persistent object made by the
    // next StartClient is built with them.
    StopClient();
    auto& seams = PersistentGameObject::seams;
    seams.GameAdManager = Seam("ads");
    seams.BackgammonNotificationManager = Seam("notifications");
    seams.StoreCache = Seam("store cache");
    seams.LeaderboardRecordSetter = Seam("leaderboard");
    seams.LeagueRecordSetter = Seam("league");
    // A square window keeps the square-screen adapter in its place.
    render::HeadlessRenderer renderer;
    renderer.Fit().SetOutputSize({ 1000.0f, 1000.0f });
    StartClient([&] { ui::UiSystem::Install(renderer); });

    // Each load replaces the scene and runs a frame; the object has to be found by name after
    // three of them.
    for (const char* scene : { "MainScene", "GamePlayScene", "SplashScene" }) {
        driver->Scenes().Load(scene);
        driver->RunFrames(1);
    }
    auto* game = engine::SceneObject::Find(PersistentGameObject::NAME);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game, account->GameObject().Get());
    EXPECT_TRUE(game->IsPersistent());
    // Six components of its own plus the five seams make 11. It is an ASSERT because the index
    // checks below would otherwise read past the end of a shorter list.
    ASSERT_EQ(game->ComponentCount(), 11U);
    // Gives an empty string for a component that is not a seam, so a wrong order shows up as a
    // failed comparison instead of a null dereference.
    const auto tagAt = [&](std::size_t i) {
        auto* seam = dynamic_cast<SeamComponent*>(&game->GetComponentAt(i));
        return seam != nullptr ? seam->tag : std::string();
    };
    EXPECT_NE(dynamic_cast<FPSLocker*>(&game->GetComponentAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<UltimateAccountManager::UAMUpdater*>(&game->GetComponentAt(1)), nullptr);
    EXPECT_NE(dynamic_cast<SquareScreensHandler*>(&game->GetComponentAt(2)), nullptr);
    EXPECT_EQ(tagAt(3), "ads");
    EXPECT_NE(dynamic_cast<PauseTimeCalculator*>(&game->GetComponentAt(4)), nullptr);
    EXPECT_NE(dynamic_cast<RoutineStartHandler*>(&game->GetComponentAt(5)), nullptr);
    EXPECT_NE(dynamic_cast<PingChecker*>(&game->GetComponentAt(6)), nullptr);
    EXPECT_EQ(tagAt(7), "notifications");
    EXPECT_EQ(tagAt(8), "store cache");
    EXPECT_EQ(tagAt(9), "leaderboard");
    EXPECT_EQ(tagAt(10), "league");
    EXPECT_EQ(driver->GetEngine().GetTime().TargetFrameRate(), FPSLocker::DEFAULT_TARGET);

    // The account hears every event before the components of its object.
    const auto handlers = Events::localEventHandlers.Snapshot();
    // Finds a handler's position in the snapshot by the address of its target; a lower index means
    // it is called earlier.
    const auto indexOf = [&](const void* target) {
        return std::find_if(handlers->begin(), handlers->end(), [&](const auto& h) {
            return h.Target() == target;
        }) - handlers->begin();
    };
    // Index 3 is the "ads" seam, which is an EventHandlerComponent and therefore has a place on
    // the bus to compare with.
    EXPECT_LT(indexOf(account), indexOf(&game->GetComponentAt(3)));
    // Stops the client while the local renderer, on which its UI system was installed, still
    // exists.
    StopClient();
}

TEST_F(UltimateAccountManagerTest, OnATallScreenTheSquareScreenAdapterLeavesTheObject)
{
    driver->RunFrames(1);
    auto* game = account->GameObject().Get();
    ASSERT_NE(game, nullptr);
    // With no seam filled, the object has its six own components less the adapter, which leaves 5.
    // The loop then proves that the adapter is the one that went.
    EXPECT_EQ(game->ComponentCount(), 5U);
    for (std::size_t i = 0; i < game->ComponentCount(); ++i) {
        EXPECT_EQ(dynamic_cast<SquareScreensHandler*>(&game->GetComponentAt(i)), nullptr);
    }
}

TEST_F(UltimateAccountManagerTest, TheMatchesDatabaseFollowsTheSession)
{
    EXPECT_EQ(account->currentMatchesDatabase().InstanceName(), "random-matches");
    bool duel = false;
    // The hook captures the flag by reference, so setting duel later switches the session without
    // installing the hook again. The check above runs before this test sets the hook.
    MatchMakerHooks::isFriendRequestSession = [&] { return duel; };
    EXPECT_EQ(account->currentMatchesDatabase().InstanceName(), "random-matches");
    EXPECT_FALSE(CoreHooks::IsFriendDuelSession());
    duel = true;
    EXPECT_EQ(account->currentMatchesDatabase().InstanceName(), "friend-matches");
    EXPECT_TRUE(CoreHooks::IsFriendDuelSession());
    // Choosing a matches database does not need a match: there is none here in either kind of
    // session.
    EXPECT_EQ(account->currentMatch(), nullptr);
}

TEST_F(UltimateAccountManagerTest, QueriesOnTheLoadedPlayer)
{
    RunInitialize();
    // Clears the caller's list to show that the next call to Boards() still returns 3.
    // OwnedDices() is the opposite case, a pointer to the cached list, so changes made through it
    // would reach the cache.
    auto boards = account->Boards();
    boards->clear();
    EXPECT_EQ(account->Boards()->size(), 3U) << "a fresh list every time";
    EXPECT_EQ(account->OwnedDices(), &account->cachedData->ownedDices) << "the cached list itself";
    EXPECT_EQ(account->GetDefaultOwnedDice()->ID, "d-01");
    EXPECT_EQ(account->GetOwnedDiceById("d-77"), nullptr);
    // Both dice carry the same data and differ in ID alone: d-01 is owned and stays enabled, d-77
    // is not owned and counts as disabled.
    EXPECT_FALSE(account->IsDiceDisabled(DatabaseEntities::Dice("d-01", nlohmann::json{ { "s", 0 } })));
    EXPECT_TRUE(account->IsDiceDisabled(DatabaseEntities::Dice("d-77", nlohmann::json{ { "s", 0 } })));

    const auto catalogue = account->Boards();
    EXPECT_TRUE(account->IsBoardPurchased(*catalogue->at(0)));
    EXPECT_FALSE(account->IsBoardPurchased(*catalogue->at(2)));
    // A null board counts as not locked, so callers may ask before one is chosen.
    EXPECT_FALSE(account->IsBoardLocked(nullptr));
    EXPECT_TRUE(account->IsBoardLocked(catalogue->at(2).get()));
    // The third board is unpurchased and locked, yet can be activated with gems; the three answers
    // are independent. That leaves 2 active boards out of 3.
    EXPECT_TRUE(UltimateAccountManager::IsBoardActivateableByGem(*catalogue->at(2)));
    EXPECT_EQ(account->ActiveBoardsCount(), 2);

    // Takes a copy, because OwnedDices() points at the very list that the removal empties.
    auto owned = *account->OwnedDices();
    account->RemoveOwnedDices(owned);
    EXPECT_TRUE(account->OwnedDices()->empty());
}

TEST_F(UltimateAccountManagerTest, TheLowerLayersReadTheAccountThroughTheirHooks)
{
    RunInitialize();
    EXPECT_EQ(GameMatchHooks::UserId(), account->UserId());
    EXPECT_EQ(GameMatchHooks::Profile(), account->Profile());
    account->selectedBoard = account->Boards()->at(1);
    EXPECT_EQ(GameMatchHooks::SelectedBoard(), account->selectedBoard);
    EXPECT_EQ(LevelUpManager::accountProfile(), account->Profile());
    EXPECT_FALSE(CoreHooks::CurrentMatchFinished().has_value());

    StopClient();
    // After a stop the two hooks behave differently: UserId can still be called and gives an empty
    // string, while accountProfile is itself empty and must be tested before a call.
    EXPECT_EQ(GameMatchHooks::UserId(), "");
    EXPECT_FALSE(LevelUpManager::accountProfile);
    StartClient();
}

TEST_F(UltimateAccountManagerTest, TheConnectivityCheckerProbesTheServer)
{
    std::vector<bool> changes;
    // Declared after the vector, so it is destroyed first; its callback refers to the vector.
    EventSubscription heard(
        Events::localEventHandlers, EventHandler(this, this, [&](EventSender, int id, const std::any& data) {
            if (id == Events::NETWORK_AVAILABILITY_CHANGED) {
                changes.push_back(std::any_cast<bool>(data));
            }
        }));
    ASSERT_TRUE(Pump([&] { return !changes.empty(); }, 15.0));
    // Compares the whole list, so a repeated announcement of the same state would fail as well.
    // The change is announced once, not on each probe.
    EXPECT_EQ(changes, std::vector<bool>{ true });
    EXPECT_TRUE(PingChecker::isNetAvailable());
    StopServer();
    ASSERT_TRUE(Pump([&] { return changes.size() == 2; }, 15.0));
    EXPECT_FALSE(changes.back());
    EXPECT_TRUE(PingChecker::isNoNetwork());
}

TEST_F(UltimateAccountManagerTest, EveryPopupAnimationIsAnnouncedOnTheBus)
{
    StopClient();
    render::HeadlessRenderer renderer;
    driver = std::make_unique<engine::TestDriver>(engine::TestDriverOptions().DataFolder(clientFolder));
    ui::UiSystem::Install(renderer);
    // Asks for the instance again, since the fixture's pointer was obtained before the client was
    // stopped.
    account = &UltimateAccountManager::instance();
    auto& popup = engine::SceneObject::Create("QuitDialog").AddComponent<ui::Popup>();
    // Created after the setup so that the count of 1 below covers the popup alone.
    EventLog events;
    popup.Show();
    ASSERT_EQ(events.Count(Events::BASE_POPUP_ANIMATION_EVENT), 1);
    // The event carries 1 for showing and 2 for hiding. Both are announced within the call itself,
    // as no frame runs between the call and its check.
    EXPECT_EQ(events.Last<Events::BASE_POPUP_ANIMATION_EVENT>(), 1);
    driver->RunFor(0.5);
    popup.Hide();
    EXPECT_EQ(events.Last<Events::BASE_POPUP_ANIMATION_EVENT>(), 2);
}

} // namespace
} // namespace account::testing
