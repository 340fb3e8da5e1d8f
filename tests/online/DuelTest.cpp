// Friend duels against a real server with the friend on its own connection:
// accepted, refused and unanswered requests, a request received and accepted,
// and duels switched off by a short catalogue.
#include <gtest/gtest.h>

#include "MatchMakerFixture.h"
#include "online/FindGamePanel.h"

namespace online::testing {
namespace {

// Runs the client's match-maker while the friend's side is acted out by writes to the server under
// requests-friends: a server time to ask for a duel, 1 to accept, -1 to refuse. The constructor
// makes the two players friends and gives the friend coins. A duel then starts from Challenge or
// from a request the client listens for, and frames are pumped until the session or the scene
// follows. Balances are read on the server, where a player with 5000 coins who stakes this price
// has 3000 left.
constexpr int DUEL_PRICE = 2000; // the third board's

class DuelTest : public MatchMakerFixture {
protected:
    DuelTest()
    {
        Peer();
        // Friendship is stored under each of the two players, so both directions are written. The
        // first pair names its type, and the second brace list takes the same one.
        for (const auto& [a, b] :
            { std::pair{ account->UserId(), PeerId() }, { PeerId(), account->UserId() } }) {
            ServerSet("friends/" + a + "/" + b, { { "s", 2 }, { "r", "s" } });
        }
        // Covers the stake, so that the friend is too poor only in the test that lowers this
        // value.
        ServerSet("users/" + PeerId() + "/profile/bC", 5000);
        friendItem = std::make_shared<FriendItemModel>();
        friendItem->userId = PeerId();
        friendItem->name = "Friend";
    }

    // The player asked comes first and the one asking second: a challenge lies under the friend's
    // id, a request from the friend under the account's own.
    std::string Entry(const std::string& target, const std::string& requester)
    {
        return "requests-friends/b-03/" + target + "/" + requester;
    }
    // Writes over the friend's own connection and waits until the server has taken the value. A
    // failed ASSERT leaves only this helper; the calling test runs on.
    void PeerWrites(const std::string& path, std::int64_t value)
    {
        const auto write = peer->database.GetReference(path).SetValueAsync(value);
        ASSERT_TRUE(Pump([&] { return write.IsCompleted(); }));
        ASSERT_TRUE(write.IsCompletedSuccessfully()) << write.Error()->ToString();
    }
    void Challenge()
    {
        // Simulated time runs ahead of the server's: the device's estimate of the server clock is set again.
        TimestampResolver::ResetTo(ServerNowMs());
        maker->RequestMatchToAFriend(friendItem, nullptr, nullptr, nullptr, nullptr);
        // The request must be on the server before a test answers it, or waits for it to
        // disappear.
        ASSERT_TRUE(Pump([&] { return !ServerRead(Entry(PeerId(), account->UserId())).is_null(); }, 5.0));
    }

    std::shared_ptr<FriendItemModel> friendItem;
};

TEST_F(DuelTest, AnAcceptedDuelIsPlayedOnTheFriendsMatch)
{
    Challenge();
    // The stake is taken with the request, before the friend has answered.
    EXPECT_EQ(StoredCoins(), START_COINS - DUEL_PRICE);
    PeerWrites(Entry(PeerId(), account->UserId()), 1);
    ASSERT_TRUE(Pump([&] { return InTheMatchScene(); }, 20.0));
    const auto match = maker->currentMatch();
    ASSERT_TRUE(match);
    EXPECT_EQ(match->GetOpponentId(), PeerId());
    EXPECT_TRUE(maker->currentSession()->isFriendRequest);
    EXPECT_EQ(ServerRead("matches/" + match->matchId + "/stat", "friend-matches"),
        (nlohmann::json{ { "b", DUEL_PRICE }, { "w", "" } }));
    // Still 3000: the start of the match must not take the stake a second time.
    EXPECT_EQ(StoredCoins(), START_COINS - DUEL_PRICE);
    EXPECT_EQ(bus.Count(Events::FIND_GAME_ERROR), 0);
}

TEST_F(DuelTest, ARefusedOrUnansweredDuelGivesTheStakeBack)
{
    // The refusal has to come first. The rejected event is counted from the start of the test, so
    // it stands at 1 after the first round and must still be 1 after the unanswered one.
    for (const bool refused : { true, false }) {
        // The rejection is kept a few seconds for the requester to see.
        AdvanceClock(std::chrono::seconds(10));
        SCOPED_TRACE(refused ? "refused" : "unanswered");
        const int errors = bus.Count(Events::FIND_GAME_ERROR);
        // Taken before Challenge, so the measured wait includes posting the request.
        const double start = engine::Time::RealtimeSinceStartup();
        Challenge();
        if (refused) {
            PeerWrites(Entry(PeerId(), account->UserId()), -1);
        }
        ASSERT_TRUE(Pump([&] { return !maker->currentSession(); }, 40.0));
        const double waited = engine::Time::RealtimeSinceStartup() - start;
        EXPECT_EQ(bus.Count(Events::FIND_GAME_ERROR), errors + 1);
        EXPECT_EQ(bus.Count(Events::DUEL_REJECTED_BY_FRIEND), 1);
        if (refused) {
            // A refusal must end the session by itself, well before the 20 seconds that an
            // unanswered request lasts.
            EXPECT_LT(waited, 10.0);
        } else {
            EXPECT_GE(waited, 20.0);
        }
        // The refund may reach the server after the session has ended, so the balance is polled.
        ASSERT_TRUE(Pump([&] { return StoredCoins() == START_COINS; }, 5.0)) << StoredCoins();
        // A leftover entry would satisfy the wait in the next round's Challenge before the new
        // request was posted.
        ASSERT_TRUE(Pump([&] { return ServerRead(Entry(PeerId(), account->UserId())).is_null(); }, 10.0));
        PumpFor(3.0);
    }
}

TEST_F(DuelTest, AReceivedRequestIsShownAndAnAcceptanceStartsTheDuel)
{
    maker->StartListeningForMatchRequests();
    PeerWrites(Entry(account->UserId(), PeerId()), ServerNowMs());
    ASSERT_TRUE(Pump([&] { return maker->currentSession() != nullptr; }, 10.0));
    // The session already exists while the request is only being shown; the match follows after
    // AcceptDuel.
    EXPECT_EQ(maker->currentSession()->state(), Kestrune::GameSession::CREATED);
    ASSERT_TRUE(maker->CurrentPanel());
    EXPECT_TRUE(maker->CurrentPanel()->friendRequestReceiver);
    maker->CurrentPanel()->AcceptDuel();
    ASSERT_TRUE(Pump([&] { return InTheMatchScene(); }, 20.0));
    EXPECT_EQ(maker->currentMatch()->GetOpponentId(), PeerId());
    EXPECT_EQ(StoredCoins(), START_COINS - DUEL_PRICE);
}

TEST_F(DuelTest, AnUnansweredReceivedRequestExpiresAndFreesTheSession)
{
    maker->StartListeningForMatchRequests();
    PeerWrites(Entry(account->UserId(), PeerId()), ServerNowMs());
    ASSERT_TRUE(Pump([&] { return maker->currentSession() != nullptr; }, 10.0));
    // Nobody answers the dialog, so the session has to end by itself within these 25 seconds.
    ASSERT_TRUE(Pump([&] { return maker->currentSession() == nullptr; }, 25.0));
    EXPECT_EQ(StoredCoins(), START_COINS);
}

TEST_F(DuelTest, WithFewerThanThreeBoardsDuelsAreOff)
{
    ServerSet("settings/bup", "b-01:2;b-02:2");
    // The third board leaves both the list and its own record before the client initializes again.
    // Duels are staked on that board, so with two boards there is none to play on.
    ServerSet("boards/b-03", nullptr);
    RunInitialize();
    Settle();
    ASSERT_LT(account->Boards()->size(), 3U);
    maker->StartListeningForMatchRequests();
    maker->RequestMatchToAFriend(friendItem, nullptr, nullptr, nullptr, nullptr);
    // Gives a session that was wrongly started time to appear.
    PumpFor(1.0);
    EXPECT_FALSE(maker->currentSession());
}

TEST_F(DuelTest, TheChecksOfAChallengeAnswerThroughTheirCallbacks)
{
    std::vector<std::string> heard;
    // Each callback keeps its own copy of the text but refers to heard, which must therefore
    // outlive the requests.
    auto note = [&](std::string what) { return [&heard, what] { heard.push_back(what); }; };
    maker->duelLevelLimit = 5;
    maker->RequestMatchToAFriend(
        friendItem, note("me low"), note("friend low"), note("me poor"), note("friend poor"));
    // A level equal to the limit is enough. The player now passes, and the friend, whose xp has
    // not been set yet, is the one turned down.
    LevelUpManager::instance().level = 5;
    maker->RequestMatchToAFriend(
        friendItem, note("me low"), note("friend low"), note("me poor"), note("friend poor"));
    friendItem->xp = LevelUpManager::LevelToXP(5);
    // With 1999 coins the friend is one short of the stake. Both levels pass by now, so this is
    // the check left to fail.
    ServerSet("users/" + PeerId() + "/profile/bC", DUEL_PRICE - 1);
    maker->RequestMatchToAFriend(
        friendItem, note("me low"), note("friend low"), note("me poor"), note("friend poor"));
    ASSERT_TRUE(Pump([&] { return heard.size() == 3; }, 5.0));
    // One answer per call, in the order of the calls: a request stops at the first check that
    // fails.
    EXPECT_EQ(heard, (std::vector<std::string>{ "me low", "friend low", "friend poor" }));
    EXPECT_FALSE(maker->currentSession());
}

} // namespace
} // namespace online::testing
