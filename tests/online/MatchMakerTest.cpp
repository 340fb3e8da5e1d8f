// Random searches against a real server: two players meet in one match and
// start it in the gameplay scene, a lone player meets a bot, and every way a
// search can fail gives back exactly the stake (balances read on the server).
#include <gtest/gtest.h>

#include "MatchMakerFixture.h"
#include "account/MatchMakerHooks.h"
#include "online/FindGamePanel.h"
#include "platform/ui/popup/Popup.h"

namespace online::testing {
namespace {

class MatchMakerTest : public MatchMakerFixture {
protected:
    // The second player searches the board as the game does.
    void PeerSearches(const std::string& boardId)
    {
        Peer();
        const auto write
            = peer->database.GetReference("requests/" + boardId + "/" + PeerId()).SetValueAsync(true);
        ASSERT_TRUE(Pump([&] { return write.IsCompleted(); }));
        ASSERT_TRUE(write.IsCompletedSuccessfully()) << write.Error()->ToString();
    }
    bool RequestPresent(const std::string& boardId)
    {
        return !ServerRead("requests/" + boardId + "/" + account->UserId()).is_null();
    }
};

TEST_F(MatchMakerTest, TwoSearchesOnOneBoardMeetInOneMatchStartedInItsScene)
{
    PeerSearches("b-02");
    maker->FindGame(BoardOf("b-02"));
    ASSERT_TRUE(maker->CurrentPanel());
    EXPECT_TRUE(maker->CurrentPanel()->findGamePanel->IsOnShow());
    ASSERT_TRUE(Pump([&] { return bus.Count(Events::GAME_FOUND) == 1; }, 20.0));
    const auto match = maker->currentMatch();
    ASSERT_TRUE(match);
    EXPECT_FALSE(match->isBot);
    EXPECT_EQ(match->GetOpponentId(), PeerId());
    EXPECT_TRUE(match->matchId.find(account->UserId()) != std::string::npos);
    EXPECT_EQ(StoredCoins(), START_COINS - 500) << "the stake is held";
    EXPECT_EQ(ServerRead("matches/" + match->matchId + "/stat", "random-matches"),
        (nlohmann::json{ { "b", 500 }, { "w", "" } }));
    // The match starts only in its loaded scene, after the countdown.
    ASSERT_TRUE(Pump([&] { return InTheMatchScene(); }, 20.0));
    ASSERT_TRUE(Pump([&] { return bus.Count(Events::START_THE_GAME) == 1; }, 5.0));
    EXPECT_FALSE(ExtensionMethods::IsOnShow(GameMatchHooks::FindGameDialog()));
    EXPECT_FALSE(RequestPresent("b-02"));
    EXPECT_EQ(bus.Count(Events::FIND_GAME_ERROR), 0);
    EXPECT_EQ(StoredCoins(), START_COINS - 500);
    // A second tap while the match runs does nothing but warn.
    maker->FindGame(BoardOf("b-02"));
    EXPECT_EQ(bus.Count(Events::BACKGAMMOM_ITEM_SELECTED), 1);
}

TEST_F(MatchMakerTest, AloneOnABoardWithBotsTheSearchMeetsABotAfterTheBoardsTime)
{
    maker->FindGame(BoardOf("b-01"));
    const double searchStart = engine::Time::RealtimeSinceStartup() + 2.4;
    ASSERT_TRUE(Pump([&] { return RequestPresent("b-01"); }, 5.0));
    ASSERT_TRUE(Pump([&] { return bus.Count(Events::GAME_FOUND) == 1; }, 30.0));
    const double waited = engine::Time::RealtimeSinceStartup() - searchStart;
    EXPECT_GE(waited, 15.0);
    EXPECT_LT(waited, 17.0);
    ASSERT_TRUE(maker->currentMatch());
    EXPECT_TRUE(maker->currentMatch()->isBot);
    EXPECT_EQ(AppPreferences::GetInt(FTUE::CountKey(0)), 11) << "counted for the first days";
    ASSERT_TRUE(Pump([&] { return InTheMatchScene(); }, 20.0));
    EXPECT_FALSE(RequestPresent("b-01"));
    EXPECT_EQ(StoredCoins(), START_COINS - 100);
}

TEST_F(MatchMakerTest, AForcedBotMatchPostsNoRequest)
{
    AppPreferences::SetInt(FTUE::CountKey(0), 0);
    maker->FindGame(BoardOf("b-02")); // bots are off on b-02, forced anyway
    bool requested = false;
    ASSERT_TRUE(Pump(
        [&] {
            requested = requested || RequestPresent("b-02");
            return bus.Count(Events::GAME_FOUND) == 1;
        },
        40.0));
    EXPECT_FALSE(requested);
    EXPECT_TRUE(maker->currentMatch()->isBot);
}

// Every ending without a match gives back exactly the stake.
TEST_F(MatchMakerTest, EveryFailedSearchGivesBackExactlyTheStake)
{
    struct Case {
        const char* name;
        double cancelAt; // < 0: no cancel
        const char* matchId; // written into cm by "the server" while waiting, "" none
        int credit; // coins the server adds during the search
        bool raisesError;
    };
    const std::string me = account->UserId();
    const std::string stranger = "Stranger000000000000000000AB";
    const std::string unknown = "Nobody00000000000000000000AB";
    const std::vector<Case> cases{
        { "cancelled in the first two seconds", 1.0, "", 0, false },
        { "cancelled later", 3.5, "", 0, true },
        { "nobody on a board without bots", -1, "", 0, true },
        { "a credit lands meanwhile", -1, "", 1000, true },
        { "the match record is absent", -1, "ID", 0, true },
        { "a match id not naming me", -1, "NOTME", 0, true },
        { "a match id that is a path", -1, "PATH", 0, true },
    };
    int coins = START_COINS;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int errorsBefore = bus.Count(Events::FIND_GAME_ERROR);
        const double start = engine::Time::RealtimeSinceStartup();
        maker->FindGame(BoardOf("b-02"));
        ASSERT_TRUE(maker->isMatchMaking());
        bool cancelled = false;
        bool wrote = false;
        int frames = 0;
        const bool ended = Pump(
            [&] {
                const double now = engine::Time::RealtimeSinceStartup() - start;
                if (c.cancelAt >= 0 && !cancelled && now >= c.cancelAt) {
                    maker->CancelFindGame();
                    cancelled = true;
                }
                // The server's records are read every tenth frame only: a read is slow.
            if (!wrote && now > 5.0 && ++frames % 10 == 0 && RequestPresent("b-02")) {
                    wrote = true;
                    if (c.credit != 0) {
                        ServerSet(UserPath("profile/bC"), StoredCoins() + c.credit);
                    }
                    const std::string id = c.matchId;
                    if (id == "ID") {
                        ServerSet(UserPath("profile/cm"), me + "_" + unknown);
                    } else if (id == "NOTME") {
                        ServerSet(UserPath("profile/cm"), stranger + "_" + unknown);
                    } else if (id == "PATH") {
                        ServerSet(UserPath("profile/cm"), me + "/x_" + unknown);
                    }
                }
                return !maker->currentSession();
            },
            60.0);
        ASSERT_TRUE(ended);
        coins += c.credit;
        ASSERT_TRUE(Pump([&] { return StoredCoins() == coins; }, 5.0))
            << StoredCoins() << " instead of " << coins;
        Settle();
        EXPECT_EQ(StoredCoins(), coins) << "refunded once";
        EXPECT_EQ(bus.Count(Events::FIND_GAME_ERROR) - errorsBefore, c.raisesError ? 1 : 0);
        EXPECT_FALSE(RequestPresent("b-02"));
        EXPECT_FALSE(AppPreferences::HasKey(MatchMaker::HELD_STAKE_KEY));
        if (std::string(c.matchId) == "ID") {
            // Failed at once, not at the guard's end.
            EXPECT_LT(engine::Time::RealtimeSinceStartup() - start, 10.0);
        }
        ServerSet(UserPath("profile/cm"), nullptr);
        ASSERT_TRUE(Pump([&] { return account->Profile()->CoinBalance == coins; }));
    }
}

TEST_F(MatchMakerTest, TheChecksOfABoardTapComeBeforeAnySearch)
{
    bool restricted = false;
    MatchMaker::dialogs.showRestrictUsersDialog = [&] { restricted = true; };
    // One coin short of the price.
    SetCoins(99);
    maker->FindGame(BoardOf("b-01"));
    EXPECT_FALSE(maker->currentSession());
    // Level 1 with 125001 coins on the cheapest board.
    SetCoins(125001);
    maker->FindGame(BoardOf("b-01"));
    EXPECT_TRUE(restricted);
    EXPECT_FALSE(maker->currentSession());
    // A board above the player's level.
    maker->FindGame(BoardOf("b-03"));
    EXPECT_FALSE(maker->currentSession());
    // Exactly the price: the search starts and the escrow leaves nothing.
    SetCoins(100);
    maker->FindGame(BoardOf("b-01"));
    ASSERT_TRUE(maker->isMatchMaking());
    ASSERT_TRUE(Pump([&] { return StoredCoins() == 0; }, 5.0));
    EXPECT_EQ(bus.Count(Events::BACKGAMMOM_ITEM_SELECTED), 4);
}

TEST_F(MatchMakerTest, AStakeOfASearchStoppedWithTheAppIsGivenBackAtTheNextStart)
{
    maker->FindGame(BoardOf("b-02"));
    ASSERT_TRUE(Pump([&] { return RequestPresent("b-02"); }, 5.0));
    ASSERT_EQ(StoredCoins(), START_COINS - 500);
    // The app stops mid-search: nothing of it runs any more.
    MatchMaker::Release();
    StopClient();
    // The server drops the abandoned request once its search time is over.
    AdvanceClock(std::chrono::seconds(60));
    server->Database()->Flush();
    StartClient();
    StartScreen();
    RunInitialize();
    maker = &MatchMaker::instance();
    driver->Scenes().Load(std::string(Constants::MAIN_SCENE));
    ASSERT_TRUE(Pump([&] { return StoredCoins() == START_COINS; }, 5.0));
    Settle();
    EXPECT_EQ(StoredCoins(), START_COINS);
    EXPECT_FALSE(AppPreferences::HasKey(MatchMaker::HELD_STAKE_KEY));
    // The server has dropped the request nobody waits on any more.
    EXPECT_TRUE(Pump([&] { return !RequestPresent("b-02"); }, 5.0));
}

TEST_F(MatchMakerTest, ASessionLeftOverIsReleasedAtTheSplash)
{
    maker->SetTestGameSession();
    ASSERT_TRUE(maker->currentMatch());
    maker->FindGame(BoardOf("b-01"));
    EXPECT_EQ(bus.Count(Events::BACKGAMMOM_ITEM_SELECTED), 0);
    driver->Scenes().Load(std::string(Constants::SPLASH_SCENE));
    driver->RunFrames(2);
    EXPECT_FALSE(maker->currentSession());
    EXPECT_FALSE(MatchMakerHooks::CurrentMatch());
}

} // namespace
} // namespace online::testing
