// The settlement of a game over a table of endings and stakes: the winner, the
// win count from the final position, the coins with the commission taken, the
// XP, and the amounts the account and the settlement record take from it.
#include "match/MatchResult.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AppPreferences.h"
#include "core/CoreHooks.h"
#include "core/DatabaseEntities/RecordFormatError.h"
#include "match/GamePlayTracker.h"
#include "match/MatchSettlement.h"
#include "tests/match/BoardText.h"
#include "tests/match/MatchTestScene.h"

namespace match::test {
namespace {

using End = GamePlayTracker::GameEnd;

// One row of the table: the inputs that `Play` puts into the scene, then the amounts expected from
// them. A position lists points as `point x count`, "u:" for the user and "o:" for the opponent,
// each side in its own numbering with 25 as the bar. Checkers left out are borne off, so "u:" with
// nothing after it is a user who has finished. The rows fill the fields by order, so a new field
// has to go into each row at the same place.
struct Ending {
    const char* name;
    const char* position;
    End end;
    bool userTurn;
    bool doublePending;
    std::int64_t stake;
    std::int32_t price;
    const char* boardId;
    int commission;
    // Expected:
    bool userWon, opponentWon;
    int winCount;
    std::int64_t winnerCoins, userXPs, looserCoins, looserCoinsDB;
};

const std::vector<Ending> ENDINGS = {
    { "single", "u: o:6x5,5x5", {}, true, false, 1000, 500, "b-03", 10, true, false, 1, 1800, 2000, -1000,
        0 },
    { "gammon", "u: o:13x15", {}, true, false, 1000, 1000, "b-03", 10, true, false, 2, 2700, 3000, -2000,
        -1000 },
    { "backgammon, loser in the winner's home, free board", "u: o:13x14,20x1", {}, true, false, 500, 500,
        "B-01", 10, true, false, 3, 2000, 2000, -1500, -1000 },
    { "backgammon, a borne-off loser hit back to the bar, no commission", "u: o:25x1,6x2", {}, true, false,
        250, 250, "b-05", 0, true, false, 3, 1000, 1000, -750, -500 },
    { "opponent's gammon, half the XP", "u:13x15 o:", {}, false, false, 1000, 500, "b-03", 10, false, true, 2,
        2700, 1500, -2000, -500 },
    { "opponent's backgammon", "u:20x1,10x14 o:", {}, false, false, 333, 333, "b-03", 10, false, true, 3,
        1198, 666, -999, -666 },
    { "resignation before the winner bore off", "u:24x2,13x5 o:24x2,13x5,8x3,6x5", { .userResigned = true },
        true, false, 250, 250, "b-03", 9, false, true, 1, 454, 250, -250, 0 },
    { "resignation that is a gammon", "u:13x15 o:3x5", { .userResigned = true }, true, false, 500, 500,
        "b-03", 10, false, true, 2, 1350, 750, -1000, -500 },
    { "opponent's resignation that is a gammon", "u:3x5 o:13x15", { .opponentResigned = true }, false, false,
        50, 50, "b-03", 22, true, false, 2, 116, 150, -100, -50 },
    { "time-out in the user's turn", "u:24x2,13x5,8x3,6x5 o:24x2,13x5,8x3,6x5", { .penaltyFinished = true },
        true, false, 500, 500, "b-03", 10, false, true, 1, 900, 500, -500, 0 },
    { "time-out in the opponent's turn", "u:24x2,13x5,8x3,6x5 o:24x2,13x5,8x3,6x5",
        { .penaltyFinished = true }, false, false, 500, 500, "b-03", 10, true, false, 1, 900, 1000, -500, 0 },
    { "the user drops the cube", "u:13x15 o:3x5", { .userResigned = true, .doubleRejected = true }, false,
        true, 1000, 500, "b-03", 10, false, true, 1, 1800, 1000, -1000, 0 },
    { "the opponent drops the user's cube", "u:3x5 o:13x15", { .opponentResigned = true }, true, true, 1000,
        500, "b-03", 10, true, false, 1, 1800, 2000, -1000, 0 },
    { "no winner", "u:24x2,13x5,8x3,6x5 o:24x2,13x5,8x3,6x5", {}, true, false, 500, 500, "b-03", 10, false,
        false, 1, 900, 1000, -500, 0 },
};

// The tracker reads the match, position, board and cube through the scene's controller and hooks,
// so a test changes an input by writing to the scene and then asks for a result.
class MatchResultTest : public ::testing::Test {
protected:
    // The match has to start first: `Play` writes through `scene.match` and
    // `scene.controller.cube`, and both are null until then.
    MatchResultTest() { scene.StartHumanMatch(); }

    // Overwrites each input a row depends on, so rows can run one after another on the same scene
    // without a stake, cube offer or commission left over from the row before.
    void Play(const Ending& row)
    {
        scene.controller.position = ParseBoard(row.position);
        scene.controller.board = MatchTestScene::MakeBoard(row.boardId, row.price, 4);
        // The cube was made with the stake of the scene's own board, so the row's stake is set
        // directly. It may differ from the board's price, as after a double: 1000 on a board of
        // 500.
        scene.controller.cube->coinsOnBet = row.stake;
        scene.match->isMyTurn = row.userTurn;
        tracker.inTheDoubleState = row.doublePending;
        AppPreferences::SetInt("s-rake", row.commission);
    }

    // Declared before the tracker because the tracker is built from this scene's controller
    // handle, and members are built in order and destroyed in reverse.
    MatchTestScene scene;
    GamePlayTracker tracker{ scene.controller.Handle() };
};

// Runs the whole table through one tracker. Besides the stored amounts it checks the derived ones,
// which choose between the winner's and the loser's figure by who won.
TEST_F(MatchResultTest, Endings)
{
    for (const Ending& row : ENDINGS) {
        SCOPED_TRACE(row.name);
        Play(row);
        const auto result = tracker.generateMatchResult(row.end);
        // A missing result ends the whole test here, before the pointer is read, so the rows after
        // it do not run.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->userWon, row.userWon);
        EXPECT_EQ(result->opponentWon, row.opponentWon);
        EXPECT_EQ(result->winCount, row.winCount);
        EXPECT_EQ(result->winnerCoins, row.winnerCoins);
        EXPECT_EQ(result->userXPs, row.userXPs);
        EXPECT_EQ(result->looserCoins(), row.looserCoins);
        EXPECT_EQ(result->looserCoinsDB(), row.looserCoinsDB);
        // In the row without a winner neither flag is set, so both sides read the loser's amounts:
        // -500 for the user, and for the opponent 0 with `true` and -500 with `false`.
        EXPECT_EQ(result->userCoins(), row.userWon ? row.winnerCoins : row.looserCoins);
        // The flag matters only for a losing opponent: `true` gives the DB charge, `false` the
        // full loss. In the gammon row these are -1000 and -2000; a winning opponent gets the same
        // amount either way.
        EXPECT_EQ(result->GetOpponentCoins(true), row.opponentWon ? row.winnerCoins : row.looserCoinsDB);
        EXPECT_EQ(result->GetOpponentCoins(false), row.opponentWon ? row.winnerCoins : row.looserCoins);
        EXPECT_EQ(result->userWinCount(), row.userWon ? row.winCount : 0);
        EXPECT_EQ(result->opponentWinCount(), row.opponentWon ? row.winCount : 0);
        EXPECT_EQ(result->board.ID, row.boardId);
        ASSERT_TRUE(result->doubleState);
        EXPECT_EQ(result->doubleState->coinsOnBet, row.stake);
    }
}

// Uses the gammon row, whose pot is 1000 * 3 = 3000. Without a stored rate 10% is taken, leaving
// 2700. Rates outside the range are held to its ends: 250 takes the whole pot and -5 takes
// nothing.
TEST_F(MatchResultTest, TheCommissionDefaultsToTenPercent)
{
    Play(ENDINGS[1]);
    AppPreferences::DeleteKey("s-rake");
    EXPECT_EQ(tracker.generateMatchResult({})->winnerCoins, 2700);
    AppPreferences::SetInt("s-rake", 250);
    EXPECT_EQ(tracker.generateMatchResult({})->winnerCoins, 0);
    AppPreferences::SetInt("s-rake", -5);
    EXPECT_EQ(tracker.generateMatchResult({})->winnerCoins, 3000);
}

// Generating a result must be repeatable, as it may be asked for before the game is really over.
// Two calls give the same JSON, and neither clears the tracker's gems nor touches the stake on the
// cube.
TEST_F(MatchResultTest, APreviewChangesNothing)
{
    Play(ENDINGS[1]);
    tracker.gemsAffected = 7;
    const auto first = tracker.generateMatchResult({ .userResigned = true });
    const auto second = tracker.generateMatchResult({ .userResigned = true });
    EXPECT_EQ(first->ToJson(), second->ToJson());
    EXPECT_EQ(first->userGems, 7);
    EXPECT_EQ(tracker.gemsAffected, 7);
    EXPECT_EQ(scene.controller.cube->coinsOnBet, 1000);
}

// A result held until the last turn is confirmed settles its own match, even
// when a new match or session has taken over by then.
TEST_F(MatchResultTest, TheResultCarriesItsMatch)
{
    // The session kind is read while the result is generated. The hook is switched to false
    // further down, and the result must still name the duel database.
    CoreHooks::isFriendDuelSession = [] { return true; };
    Play(ENDINGS[1]);
    const auto result = tracker.generateMatchResult({});
    scene.match = scene.MakeHumanMatch(MatchTestScene::GUEST_ID);
    CoreHooks::isFriendDuelSession = [] { return false; };
    // The result has to hold its own cube state: if it shared the controller's, the last check
    // would read 1 instead of 1000.
    scene.controller.cube->coinsOnBet = 1;

    EXPECT_NE(result->match, scene.match);
    EXPECT_EQ(result->matchId, std::string(MatchTestScene::HOST_ID) + "_" + MatchTestScene::GUEST_ID);
    EXPECT_TRUE(result->isHost);
    EXPECT_FALSE(result->isBot);
    EXPECT_EQ(result->matchesDatabase, Constants::MatchDatabase::cloudDuelMatchesDB);
    EXPECT_EQ(result->doubleState->coinsOnBet, 1000);
}

// Both sources are required, and a missing one gives an empty result rather than a crash. The
// match is put back before the controller goes, so the second check can fail only for the
// controller.
TEST_F(MatchResultTest, NoResultWithoutMatchOrController)
{
    Play(ENDINGS[0]);
    const auto match = scene.match;
    scene.match = nullptr;
    EXPECT_FALSE(tracker.generateMatchResult({}));
    scene.match = match;
    scene.controller.Destroy();
    EXPECT_FALSE(tracker.generateMatchResult({}));
}

// Row 2 is a backgammon on the free board, so the pot is 4,000,000,000 * 4 = 16,000,000,000 with
// no commission. XP keeps that value in 64 bits, while the coins are held to the balance limits.
// The DB charge passes the lower limit too, through the price: 2 * 2,147,483,647.
TEST_F(MatchResultTest, HugeStakesStayInTheBalancesRange)
{
    Play(ENDINGS[2]);
    scene.controller.cube->coinsOnBet = 4'000'000'000;
    scene.controller.board.Price = INT32_MAX;
    const auto result = tracker.generateMatchResult({});
    EXPECT_EQ(result->winnerCoins, MatchResult::MAX_COINS);
    EXPECT_EQ(result->userXPs, 16'000'000'000);
    EXPECT_EQ(result->looserCoins(), MatchResult::MIN_COINS);
    EXPECT_EQ(result->looserCoinsDB(), MatchResult::MIN_COINS);
}

// What the winner's device writes: the winner's side, its pot after commission
// and the loser's charge, both as amounts; nothing for a loss or a bot match.
TEST_F(MatchResultTest, TheWinnersSettlement)
{
    Play(ENDINGS[1]);
    const auto hostWin = MatchSettlement::ForWinner(*tracker.generateMatchResult({}));
    ASSERT_TRUE(hostWin);
    // The loser's amount is the DB charge with its sign turned, 1000, not the full loss of 2000.
    // The text comparison also fixes the key order b, w, h, g, which is not alphabetical, so a
    // JSON type that sorts its keys would fail here.
    EXPECT_EQ(hostWin->ToJson().dump(), R"({"b":1000,"w":"h","h":2700,"g":1000})");

    // The same ending seen from the guest's seat: the winner's letter changes and the two amounts
    // trade places.
    scene.match = scene.MakeHumanMatch(MatchTestScene::GUEST_ID);
    const auto guestWin = MatchSettlement::ForWinner(*tracker.generateMatchResult({}));
    ASSERT_TRUE(guestWin);
    EXPECT_EQ(guestWin->ToJson().dump(), R"({"b":1000,"w":"g","h":1000,"g":2700})");

    EXPECT_FALSE(MatchSettlement::ForWinner(*tracker.generateMatchResult({ .userResigned = true })));
    auto botWin = tracker.generateMatchResult({});
    // Only the bot flag differs from a result that would settle, so the refusal must come from it.
    botWin->isBot = true;
    EXPECT_FALSE(MatchSettlement::ForWinner(*botWin));

    // An opening record has an empty `w` and no amounts. When read back, a record with no `w` at
    // all leaves the field unset, which is not the same as empty.
    EXPECT_EQ(MatchSettlement::Opening(500).ToJson().dump(), R"({"b":500,"w":""})");
    const MatchSettlement unclaimed(nlohmann::json{ { "b", 500 } });
    EXPECT_FALSE(unclaimed.w.has_value());
    // Reading is lenient about how a number is stored: a numeric string and a floating 900.0 are
    // both accepted. A missing `b` or text that is no number throws instead of falling back to
    // zero.
    const MatchSettlement claimed(
        nlohmann::json{ { "b", "500" }, { "w", "g" }, { "h", 450 }, { "g", 900.0 } });
    EXPECT_EQ(claimed.w, "g");
    EXPECT_EQ(claimed.h, 450);
    EXPECT_EQ(claimed.g, 900);
    EXPECT_THROW(MatchSettlement(nlohmann::json{ { "w", "h" } }), DatabaseEntities::RecordFormatError);
    EXPECT_THROW(MatchSettlement(nlohmann::json{ { "b", 500 }, { "h", "lots" } }),
        DatabaseEntities::RecordFormatError);
}

} // namespace
} // namespace match::test
