// The account's writes against a real server: match results and their
// settlement, coin changes that keep a credit made meanwhile, dice use,
// level-up gems, the profile upload and the dialog flags.
#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "account/AccountMatchResults.h"
#include "account/IsoDate.h"
#include "account/MatchMakerHooks.h"
#include "core/AppPreferences.h"
#include "core/DatabaseEntities/Dice.h"
#include "core/DatabaseEntities/Profile.h"
#include "match/DoubleState.h"
#include "match/GameMatch.h"
#include "match/MatchResult.h"

namespace account::testing {
namespace {

constexpr const char* OPPONENT = "Opponent0000000000000000000A";

// The tests raise the game's events and then look at what the account wrote, on the server or in
// its cache. Their numbers start from the player the fixture provides: 2000 coins, 5 gems and one
// dice, d-01.
class AccountWritesTest : public AccountFixture {
protected:
    AccountWritesTest()
    {
        RunInitialize();
        Settle();
    }
    // The hooks are static and their lambdas hold this fixture, so they must go before it does.
    ~AccountWritesTest() override { MatchMakerHooks::Reset(); }

    // A match in play as the match-maker would hold it, and its result.
    std::shared_ptr<MatchResult> Result(GameMatch::OpponentKind kind, bool userWon, int winCount, int price,
        Constants::MatchDatabase database = Constants::MatchDatabase::cloudMatchesDB, bool isHost = true)
    {
        auto match = std::make_shared<GameMatch>(kind, std::make_shared<DatabaseEntities::Profile>());
        match->isHost = isHost;
        // A match id is the host's id, an underscore and the guest's id, so isHost decides which
        // half is the signed-in player. A bot match gets neither an id nor a record on the server.
        if (kind == GameMatch::OpponentKind::Human) {
            match->matchId = isHost ? account->UserId() + "_" + OPPONENT
                                    : std::string(OPPONENT) + "_" + account->UserId();
            // The record the server made when it paired the two.
            ServerSet("matches/" + match->matchId,
                { { "roll", { { "1", 3 }, { "2", 5 }, { "t", "g" }, { "ts", 1 } } } },
                database == Constants::MatchDatabase::cloudDuelMatchesDB ? "friend-matches"
                                                                         : "random-matches");
        }
        current = match;
        MatchMakerHooks::currentMatch = [this] { return current; };
        // Lets go of the match as the match-maker would and counts the calls, so a test can tell
        // that a session ended, and how often.
        MatchMakerHooks::releaseCurrentSession = [this] {
            current.reset();
            ++released;
        };
        auto result = std::make_shared<MatchResult>();
        result->board.ID = "b-02";
        result->board.Price = price;
        result->doubleState = std::make_shared<DoubleState>(
            engine::Handle<GameControllerView>(), price, DoubleState::LiveBalance{ 2000, 2000 });
        result->userWon = userWon;
        result->opponentWon = !userWon;
        result->winCount = winCount;
        // Both stakes times the win count, less a tenth: 500 * 2 * 2 * 9 / 10 = 1800 for a doubled
        // win at 500. The division comes last so that whole numbers lose as little as possible.
        result->winnerCoins = price * 2 * winCount * 9 / 10;
        result->userXPs = 40;
        result->userGems = 1;
        result->match = match;
        result->matchId = match->matchId;
        result->isHost = isHost;
        result->isBot = kind == GameMatch::OpponentKind::Bot;
        result->matchesDatabase = database;
        return result;
    }

    nlohmann::json StoredCoins() { return ServerRead(UserPath("profile/bC")); }

    std::shared_ptr<GameMatch> current;
    int released = 0;
};

TEST_F(AccountWritesTest, ABotMatchResultKeepsACreditTheServerMadeMeanwhile)
{
    // The server credits 1000 coins the device has not heard of yet; the lost
    // gammon then takes 500 from the stored balance, not from the cached one.
    ServerSet(UserPath("profile/bC"), 3000);
    // Raised with no time pumped since the write above, so the cache still says 2000. The stake
    // was paid on entry and the second unit is due: 3000 - (2 - 1) * 500 = 2500. Working from the
    // cache would give 1500 and lose the credit.
    Events::ariseHandlers<Events::GAME_RESULT>(nullptr, Result(GameMatch::OpponentKind::Bot, false, 2, 500));
    ASSERT_TRUE(Pump([&] { return released == 1; }));
    ASSERT_TRUE(Pump([&] { return StoredCoins() == 2500; })) << StoredCoins();
    ASSERT_TRUE(Pump([&] { return account->Profile()->CoinBalance == 2500; }));
    EXPECT_EQ(ServerRead(UserPath("profile/xp")), 40);
    EXPECT_EQ(ServerRead(UserPath("profile/bG")), 6);
    ASSERT_TRUE(Pump([&] { return ServerRead(UserPath("stat/ls")) == 1; }));
    EXPECT_EQ(ServerRead(UserPath("stat/gp")), 1);
    EXPECT_EQ(ServerRead(UserPath("stat/hb")), 500);
    EXPECT_EQ(current, nullptr) << "the session ends once the result is stored";
}

TEST_F(AccountWritesTest, BotMatchCoinsByOutcome)
{
    struct Case {
        bool won;
        int winCount;
        int price;
        int startCoins;
        int expected;
    };
    // A loss costs (winCount - 1) * price: three units at 500 take 1000 from 2000, and at 2000
    // they would take 4000 from 1000, which stops at 0. A win adds winnerCoins, here 500 * 2 * 9 /
    // 10 = 900.
    for (const auto& [won, winCount, price, startCoins, expected] : std::vector<Case>{
             { false, 1, 500, 2000, 2000 }, // a single game was paid by the stake
             { false, 3, 500, 2000, 1000 },
             { false, 3, 2000, 1000, 0 }, // never below zero
             { true, 1, 500, 2000, 2900 },
         }) {
        ServerSet(UserPath("profile/bC"), startCoins);
        // The cache must hold this round's balance before the result is raised, or it could still
        // carry the last round's.
        ASSERT_TRUE(Pump([&] { return account->Profile()->CoinBalance == startCoins; }));
        const int before = released;
        Events::ariseHandlers<Events::GAME_RESULT>(
            nullptr, Result(GameMatch::OpponentKind::Bot, won, winCount, price));
        ASSERT_TRUE(Pump([&] { return released == before + 1; }));
        ASSERT_TRUE(Pump([&, expected = expected] { return StoredCoins() == expected; }))
            << "won " << won << " x" << winCount << " at " << price << ": " << StoredCoins();
    }
}

TEST_F(AccountWritesTest, TheWinningHostCompletesTheSettlementAtOnce)
{
    const auto result = Result(GameMatch::OpponentKind::Human, true, 2, 500);
    Events::ariseHandlers<Events::GAME_RESULT>(nullptr, result);
    const std::string path = "matches/" + result->matchId + "/stat";
    // Half a second is too short for the two-second delay of a winning guest, so this shows that
    // the host does not wait.
    ASSERT_TRUE(Pump([&] { return !ServerRead(path, "random-matches").is_null(); }, 0.5));
    // The winner's share is 1800. The loser's figure is what is owed beyond the stake, (2 - 1) *
    // 500 = 500.
    EXPECT_EQ(ServerRead(path, "random-matches"),
        (nlohmann::json{ { "b", 500 }, { "w", "h" }, { "h", result->winnerCoins }, { "g", 500 } }));
    // Human matches are credited by the server: the device writes no coins.
    PumpFor(0.3);
    EXPECT_EQ(StoredCoins(), 2000);
}

TEST_F(AccountWritesTest, TheWinningGuestOfADuelSettlesTwoSecondsLaterInTheDuelDatabase)
{
    const auto result = Result(
        GameMatch::OpponentKind::Human, true, 1, 100, Constants::MatchDatabase::cloudDuelMatchesDB, false);
    Events::ariseHandlers<Events::GAME_RESULT>(nullptr, result);
    const std::string path = "matches/" + result->matchId + "/stat";
    // The session is over long before the write.
    ASSERT_TRUE(Pump([&] { return released == 1; }));
    // Nothing after about 1.5 seconds and the record within one more: together the two waits frame
    // the two-second delay.
    PumpFor(1.5);
    EXPECT_TRUE(ServerRead(path, "friend-matches").is_null());
    ASSERT_TRUE(Pump([&] { return !ServerRead(path, "friend-matches").is_null(); }, 1.0));
    EXPECT_EQ(ServerRead(path, "friend-matches"),
        (nlohmann::json{ { "b", 100 }, { "w", "g" }, { "h", 0 }, { "g", result->winnerCoins } }));
    EXPECT_TRUE(ServerRead(path, "random-matches").is_null());
}

TEST_F(AccountWritesTest, ALostHumanMatchWritesRecordsButNoSettlement)
{
    const auto result = Result(GameMatch::OpponentKind::Human, false, 1, 500);
    Events::ariseHandlers<Events::GAME_RESULT>(nullptr, result);
    ASSERT_TRUE(Pump([&] { return released == 1; }));
    // Longer than the guest's two-second delay, so a settlement that was coming would be there.
    PumpFor(2.5);
    EXPECT_TRUE(ServerRead("matches/" + result->matchId + "/stat", "random-matches").is_null());
    EXPECT_EQ(ServerRead(UserPath("profile/xp")), 40);
}

TEST_F(AccountWritesTest, AHeldResultIsAppliedOnceWhenItsConfirmationIsRefused)
{
    auto result = Result(GameMatch::OpponentKind::Human, false, 1, 500);
    // A passive result is parked in lastMatchResult, and nothing is applied until
    // CONFIRM_MOVE_RESULT arrives.
    result->isPassive = true;
    Events::ariseHandlers<Events::GAME_RESULT>(nullptr, result);
    PumpFor(0.3);
    EXPECT_EQ(account->lastMatchResult, result);
    EXPECT_EQ(released, 0);
    // Two confirmations meet one parked result. Whatever the second says, nothing is left to
    // apply: one release, one game counted.
    Events::ariseHandlers<Events::CONFIRM_MOVE_RESULT>(nullptr, false);
    Events::ariseHandlers<Events::CONFIRM_MOVE_RESULT>(nullptr, true);
    ASSERT_TRUE(Pump([&] { return released == 1; }));
    PumpFor(0.3);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(account->Stat()->GamesPlayed, 1);
    EXPECT_EQ(account->lastMatchResult, nullptr);
}

TEST_F(AccountWritesTest, AResultWithoutAMatchOnlySetsTheDialogFlags)
{
    auto result = std::make_shared<MatchResult>();
    result->userWon = false;
    account->shouldShowFreeCoinOfferDialog = false;
    Events::ariseHandlers<Events::GAME_RESULT>(nullptr, result);
    EXPECT_TRUE(account->shouldShowFreeCoinOfferDialog);
    EXPECT_EQ(account->Stat()->GamesPlayed, 0);
}

TEST_F(AccountWritesTest, TheRateOfferFollowsThresholdAndLastOffer)
{
    using namespace std::chrono;
    const auto now = engine::Time::UtcNow();
    struct Case {
        std::int64_t threshold;
        std::optional<std::string> offered;
        bool expected;
    };
    // The result brings 40 XP, enough for a threshold of 30, while a threshold of 0 turns the
    // offer off. An offer made 5 hours ago still blocks the next, and one made 7 hours ago does
    // not.
    for (const auto& [threshold, offered, expected] : std::vector<Case>{
             { 0, std::nullopt, false }, { 30, std::nullopt, true },
             { 30, IsoDate::Format(now - hours(5)), false }, { 30, IsoDate::Format(now - hours(7)), true },
             { 30, std::string("5/3/2025 10:00:00 PM"), true }, // unreadable: as if never offered
         }) {
        account->xpRequiredToRate = threshold;
        if (offered) {
            AppPreferences::SetString("rate-offerred-time", *offered);
        } else {
            // Preferences last from round to round, so a time stored earlier must be removed for
            // the case without one.
            AppPreferences::DeleteKey("rate-offerred-time");
        }
        auto result = std::make_shared<MatchResult>();
        result->userXPs = 40;
        Events::ariseHandlers<Events::GAME_RESULT>(nullptr, result);
        EXPECT_EQ(account->shouldShowRateDialog, expected) << threshold << " " << offered.value_or("none");
    }
}

TEST_F(AccountWritesTest, RewardsAddToTheStoredBalance)
{
    AppPreferences::SetString("s-reward-ad-coins", "250");
    ServerSet(UserPath("profile/bC"), 2100);
    // The stored preference sets the ad reward, not the 999 in the event: 2100 + 250 + 50 = 2400.
    // The two rewards follow each other at once, so the second must not overwrite the first.
    Events::ariseHandlers<Events::COLLECT_AD_REWARD>(nullptr, 999);
    Events::ariseHandlers<Events::COLLECT_REWARD>(nullptr, 50);
    ASSERT_TRUE(Pump([&] { return StoredCoins() == 2400; })) << StoredCoins();
    ASSERT_TRUE(Pump([&] { return account->Profile()->CoinBalance == 2400; }));
}

TEST_F(AccountWritesTest, DiceUseByPlaysLeftAndScene)
{
    struct Case {
        int plays;
        const char* scene;
        int eventId;
        int expected;
        bool consumed;
    };
    // A play is used when a game starts, or when the dice is changed in GamePlayScene; a change
    // made in MainScene costs nothing. The last play goes from 1 to -1 instead of 0, and a count
    // of 0 is left as it is.
    for (const auto& [plays, scene, eventId, expected, consumed] : std::vector<Case>{
             { 1, "MainScene", Events::GAME_STARTS, -1, true },
             { 3, "MainScene", Events::GAME_STARTS, 2, true },
             { 0, "MainScene", Events::GAME_STARTS, 0, false },
             { 3, "GamePlayScene", Events::DEFAULT_DICE_CHANGED, 2, true },
             { 3, "MainScene", Events::DEFAULT_DICE_CHANGED, 3, false },
         }) {
        driver->Scenes().Load(scene);
        PumpFor(0.1);
        account->OwnedDices()->front()->PlayCount = plays;
        ServerSet(UserPath("dices/d-01/t"), plays);
        EventLog events;
        if (eventId == Events::GAME_STARTS) {
            Events::ariseHandlers(nullptr, Events::GAME_STARTS);
        } else {
            Events::ariseHandlers<Events::DEFAULT_DICE_CHANGED>(nullptr, std::string("d-01"));
        }
        PumpFor(0.3);
        EXPECT_EQ(account->OwnedDices()->front()->PlayCount, expected) << plays << " " << scene;
        EXPECT_EQ(ServerRead(UserPath("dices/d-01/t")), expected) << plays << " " << scene;
        EXPECT_EQ(events.Count(Events::DICE_CONSUMED), consumed ? 1 : 0) << plays << " " << scene;
    }
}

TEST_F(AccountWritesTest, ABoughtDiceReplacesAnOwnedOneOfItsId)
{
    auto bought = std::make_shared<DatabaseEntities::Dice>("d-01", nlohmann::json{ { "t", 5 } });
    // The entry is replaced rather than appended: the list stays at one and the count is that of
    // the new dice.
    Events::ariseHandlers<Events::DICE_PURCHASED>(nullptr, bought);
    ASSERT_EQ(account->OwnedDices()->size(), 1U);
    EXPECT_EQ(account->OwnedDices()->front()->PlayCount, 5);
}

TEST_F(AccountWritesTest, ALevelUpPaysItsGems)
{
    // The level manager knows level 1 from the loaded profile.
    Events::ariseHandlers<Events::LEVEL_UP>(nullptr, 1);
    // Five stored gems plus the reward; asking the manager for it keeps the test valid when the
    // rewards change.
    const int expected = 5 + LevelUpManager::instance().GetGemRewardsForLevel(0);
    ASSERT_TRUE(Pump([&] { return ServerRead(UserPath("profile/bG")) == expected; }));
}

TEST_F(AccountWritesTest, TheProfileUploadLeavesTheBanTheMatchIdAndTheBalanceToOthers)
{
    // Both fields change on the server alone. An upload of the whole cached profile would write
    // old values over them, lifting the ban and losing the match.
    ServerSet(UserPath("profile/b"), "1");
    ServerSet(UserPath("profile/cm"), "someone_else");
    // A wrong balance on purpose: if the upload carried it, the server would no longer hold 2000.
    account->Profile()->CoinBalance = 99999;
    account->Profile()->Name = "Uploaded";
    bool stored = false;
    account->uploadProfile([&](bool ok) { stored = ok; });
    ASSERT_TRUE(Pump([&] { return stored; }));
    EXPECT_EQ(ServerRead(UserPath("profile/n")), "Uploaded");
    EXPECT_EQ(ServerRead(UserPath("profile/b")), "1");
    EXPECT_EQ(ServerRead(UserPath("profile/cm")), "someone_else");
    EXPECT_EQ(StoredCoins(), 2000);
    EXPECT_EQ(ServerRead(UserPath("profile/v")), "3.9");
}

TEST_F(AccountWritesTest, ProfileEditsRatingAndPushTokenReachTheDatabase)
{
    account->EditProfile("07", "Edited", "");
    account->SetUserRate(5, true);
    account->OnPushTokenReceived(nullptr, "push-token");
    // The token is sent last, so its arrival stands for the profile writes before it. The public
    // copy is waited for separately.
    ASSERT_TRUE(Pump([&] { return ServerRead(UserPath("profile/fcm")) == "push-token"; }));
    EXPECT_EQ(ServerRead(UserPath("profile/aId")), "07");
    EXPECT_EQ(ServerRead(UserPath("profile/rate")), 5);
    EXPECT_EQ(ServerRead(UserPath("profile/rf")), 1);
    ASSERT_TRUE(Pump([&] { return ServerRead("public/" + account->UserId() + "/aId") == "07"; }));
    EXPECT_EQ(ServerRead("public/" + account->UserId() + "/n"), "Edited");
}

TEST_F(AccountWritesTest, ABoardActivatedWithGemsIsPaidAndAnnounced)
{
    const auto boards = account->Boards();
    account->selectedBoard = boards->at(2);
    ServerSet(UserPath("profile/bG"), 8);
    // The answer of ActivateBoardByGem comes back at once, so the cached balance has to know the 8
    // gems first.
    ASSERT_TRUE(Pump([&] { return account->Profile()->GemBalance == 8; }));
    EXPECT_FALSE(account->IsBoardPurchased(*account->selectedBoard));
    EventLog events;
    ASSERT_TRUE(account->ActivateBoardByGem());
    // True above means that the purchase has begun; the event marks the point where 5 of the 8
    // gems are gone and b-03 is in the list.
    ASSERT_TRUE(Pump([&] { return events.Count(Events::BOARD_ACTIVATED) == 1; }));
    EXPECT_TRUE(account->IsBoardPurchased(*account->selectedBoard));
    EXPECT_EQ(ServerRead(UserPath("profile/bG")), 3);
    EXPECT_EQ(ServerRead(UserPath("profile/Ab")), ":b-03");

    ServerSet(UserPath("profile/bG"), 1);
    ASSERT_TRUE(Pump([&] { return account->Profile()->GemBalance == 1; }));
    EXPECT_FALSE(account->ActivateBoardByGem()) << "too few gems";
}

TEST_F(AccountWritesTest, EnteringTheLobbyFromTheSplashWritesTheLastLogon)
{
    // 1 is a marker that no real logon time would equal: any other value later means that the
    // account wrote one.
    ServerSet(UserPath("profile/llt"), 1);
    driver->Scenes().Load("GamePlayScene");
    PumpFor(0.1);
    driver->Scenes().Load("MainScene");
    PumpFor(0.3);
    EXPECT_EQ(ServerRead(UserPath("profile/llt")), 1) << "back from a match writes nothing";
    driver->Scenes().Load("SplashScene");
    PumpFor(0.1);
    account->shouldShowRateDialog = true;
    driver->Scenes().Load("MainScene");
    ASSERT_TRUE(Pump([&] { return ServerRead(UserPath("profile/llt")) != 1; }));
    EXPECT_FALSE(account->shouldShowRateDialog);
    EXPECT_TRUE(account->shouldShowFreeCoinOfferDialog);
}

TEST_F(AccountWritesTest, APauseSendsThePlayerBackToTheSplashOrRecordsTheLogon)
{
    struct Case {
        const char* scene;
        double seconds;
        const char* sceneAfter;
        bool logonWritten;
    };
    // In MainScene 40 seconds away change nothing, 359 record the logon, and 360 lead back to the
    // splash without recording. A game is tested past an hour, at 3900. From the splash itself
    // there is nowhere to go back to.
    for (const auto& [scene, seconds, sceneAfter, logonWritten] : std::vector<Case>{
             { "MainScene", 40.0, "MainScene", false },
             { "MainScene", 359.0, "MainScene", true },
             { "MainScene", 360.0, "SplashScene", false },
             { "GamePlayScene", 3900.0, "SplashScene", false },
             { "SplashScene", 360.0, "SplashScene", false },
         }) {
        driver->Scenes().Load(scene);
        PumpFor(0.1);
        // The marker goes in after the scene is loaded, because entering MainScene from the splash
        // writes a logon of its own.
        ServerSet(UserPath("profile/llt"), 1);
        PumpFor(0.1);
        EventLog events;
        driver->Background(seconds);
        PumpFor(0.3);
        Settle(); // the logon write answered, however slow the machine
        ASSERT_EQ(events.Count(Events::APP_RESUMED), 1);
        EXPECT_NEAR(events.Last<Events::APP_RESUMED>(), seconds, 0.01);
        EXPECT_EQ(driver->Scenes().ActiveSceneName(), sceneAfter) << scene << " " << seconds;
        EXPECT_EQ(ServerRead(UserPath("profile/llt")) != 1, logonWritten) << scene << " " << seconds;
    }
}

} // namespace
} // namespace account::testing
