// The cube's arithmetic: doubles drawing on both balances, the cap by the
// board's number of doublings, and who may double or redouble.
#include "match/DoubleState.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/Logger.h"
#include "platform/engine/LogCapture.h"
#include "tests/match/MatchTestScene.h"

namespace match::test {
namespace {

using Turn = DoubleState::Turn;

// Runs a real DoubleState cube inside a match scene and checks the multiplier, stake and balances
// it reports. Cube prepares the price, coins and maximum and hands back the controller's cube.
// AcceptBy then plays one accepted double and copies the cube's balances into both profiles, so
// price queries made after it find cube and profiles in agreement.
class DoubleStateTest : public ::testing::Test {
protected:
    // The match has to exist before a test body runs, because AcceptBy and the first test write
    // through scene.match->profile.
    DoubleStateTest() { scene.StartHumanMatch(); }

    // A cube on a board of this price with both players' coins, as the controller makes it.
    DoubleState& Cube(std::int32_t price, std::int64_t user, std::int64_t opponent, std::int32_t maxDouble)
    {
        // Both boards get the price before ResetCube, so whichever one is read while the cube is
        // made gives the same stake.
        scene.controller.board.Price = price;
        scene.selectedBoard->Price = price;
        scene.ResetCube(user, opponent);
        // ResetCube takes no maximum, so the limit is written afterwards onto the cube now in
        // place. The reference returned is to the controller's own cube, not a copy, so fetch it
        // again after each reset.
        scene.controller.cube->MaxDouble = maxDouble;
        return *scene.controller.cube;
    }
    // The match flow's part after each accepted double: the profiles take the live balances.
    void AcceptBy(DoubleState& cube, Turn side)
    {
        // The accepting side becomes the owner of the cube, which is the side allowed to double
        // next.
        cube.turn = side;
        cube.Multiply();
        // Profiles hold 32-bit coins and the cube 64-bit ones. The cast loses nothing here, since
        // the tests start at INT32_MAX or below and a double lowers balances.
        scene.profile->CoinBalance = static_cast<std::int32_t>(cube.liveBalance.userBalance);
        scene.match->profile->CoinBalance = static_cast<std::int32_t>(cube.liveBalance.opponentBalance);
    }

    MatchTestScene scene;
};

TEST_F(DoubleStateTest, StartsFromTheBoardPriceAndBothBalances)
{
    // The two balances differ so that a mix-up of the sides would show. The stake of 500 comes
    // from the scene, as this test sets no price.
    scene.match->profile->CoinBalance = 7000;
    scene.profile->CoinBalance = 9000;
    const DoubleState cube(scene.controller.Handle());
    EXPECT_EQ(cube.MaxDouble, 64);
    EXPECT_EQ(cube.CurrentMultiplier, 1);
    EXPECT_EQ(cube.NextMultiplier, 2);
    EXPECT_EQ(cube.turn, Turn::NEUTRAL);
    EXPECT_EQ(cube.multiplies, 0);
    EXPECT_EQ(cube.coinsOnBet, 500);
    EXPECT_EQ(cube.liveBalance.userBalance, 9000);
    EXPECT_EQ(cube.liveBalance.opponentBalance, 7000);
    EXPECT_FALSE(cube.DidDouble());
}

// Four doubles on a board allowing 16: each moves the smaller of the two
// balances and the stake into the pot; the fifth changes nothing.
TEST_F(DoubleStateTest, MultiplyUpToTheTopOfTheCube)
{
    DoubleState& cube = Cube(500, 10000, 10000, 16);
    struct Row {
        int value, next;
        std::int64_t stake, balance;
    };
    // Each accepted double takes the current stake from both players and adds it once to the
    // stake: 500 + 500 = 1000 leaves 9500, then 1000 + 1000 = 2000 leaves 8500. At the top, next
    // stays at 16 instead of showing 32.
    const std::vector<Row> rows = {
        { 2, 4, 1000, 9500 },
        { 4, 8, 2000, 8500 },
        { 8, 16, 4000, 6500 },
        { 16, 16, 8000, 2500 },
        { 16, 16, 8000, 2500 },
    };
    Turn side = Turn::USER;
    for (const Row& row : rows) {
        AcceptBy(cube, side);
        side = side == Turn::USER ? Turn::OPPONENT : Turn::USER;
        EXPECT_EQ(cube.CurrentMultiplier, row.value);
        EXPECT_EQ(cube.NextMultiplier, row.next);
        EXPECT_EQ(cube.coinsOnBet, row.stake);
        EXPECT_EQ(cube.liveBalance.userBalance, row.balance);
        EXPECT_EQ(cube.liveBalance.opponentBalance, row.balance);
    }
    // The refused fifth call is not counted. It did leave the user as owner, so CanOfferDouble is
    // false because of the cube's top, not because of ownership.
    EXPECT_EQ(cube.multiplies, 4);
    EXPECT_TRUE(cube.DidDouble());
    EXPECT_FALSE(cube.CanOfferDouble());
    EXPECT_FALSE(cube.CanOpponentOfferDouble());
}

TEST_F(DoubleStateTest, ADoubleMovesOnlyWhatThePoorerPlayerHas)
{
    // The double would take 500, but the user has 300. So 300 moves from each side: the stake is
    // 500 + 300 = 800 and the opponent keeps 9700. The multiplier still goes to 2, so the stake is
    // not simply price times multiplier.
    DoubleState& cube = Cube(500, 300, 10000, 64);
    AcceptBy(cube, Turn::OPPONENT);
    EXPECT_EQ(cube.coinsOnBet, 800);
    EXPECT_EQ(cube.liveBalance.userBalance, 0);
    EXPECT_EQ(cube.liveBalance.opponentBalance, 9700);
    EXPECT_EQ(cube.CurrentMultiplier, 2);
}

TEST_F(DoubleStateTest, ABoardWithoutDoublingNeverDoubles)
{
    DoubleState& cube = Cube(500, 10000, 10000, 0);
    // Multiply is called directly, so the cube stays neutral and the refusals below come from the
    // maximum of 0.
    cube.Multiply();
    EXPECT_EQ(cube.CurrentMultiplier, 1);
    EXPECT_EQ(cube.coinsOnBet, 500);
    EXPECT_FALSE(cube.CanOfferDouble());
    EXPECT_FALSE(cube.CanOpponentOfferDouble());
    EXPECT_FALSE(cube.DoubleIsActive());
    EXPECT_FALSE(cube.RedoubleIsActive());
}

TEST_F(DoubleStateTest, WhoMayDouble)
{
    struct Row {
        const char* name;
        Turn owner;
        std::int64_t user, opponent;
        bool user_, opponent_, button, redouble;
    };
    // user_ and opponent_ follow ownership alone and stay true even with an empty balance. button
    // also needs coins on both sides and an owner other than the opponent. redouble ignores the
    // owner but wants the lower balance strictly above the price: 500 fails, 501 passes.
    const std::vector<Row> rows = {
        { "centred", Turn::NEUTRAL, 10000, 10000, true, true, true, true },
        { "user owns it", Turn::USER, 10000, 10000, true, false, true, true },
        { "opponent owns it", Turn::OPPONENT, 10000, 10000, false, true, false, true },
        { "user has nothing", Turn::NEUTRAL, 0, 10000, true, true, false, false },
        { "opponent has nothing", Turn::NEUTRAL, 10000, 0, true, true, false, false },
        { "price reaches the lower balance", Turn::NEUTRAL, 500, 10000, true, true, true, false },
        { "lower balance just above the price", Turn::NEUTRAL, 501, 10000, true, true, true, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DoubleState& cube = Cube(500, row.user, row.opponent, 64);
        // Set after Cube, because a new cube starts out neutral.
        cube.turn = row.owner;
        EXPECT_EQ(cube.CanOfferDouble(), row.user_);
        EXPECT_EQ(cube.CanOpponentOfferDouble(), row.opponent_);
        EXPECT_EQ(cube.DoubleIsActive(), row.button);
        EXPECT_EQ(cube.RedoubleIsActive(), row.redouble);
    }
}

TEST_F(DoubleStateTest, TheButtonSaysWhyItRefuses)
{
    // With a maximum of 2, one double reaches the top.
    DoubleState& cube = Cube(500, 10000, 10000, 2);
    {
        engine::LogCapture log;
        // A failing EXPECT does not leave the block, so the flag is still switched off at the end.
        Logger::LOG_ENABLED = true;
        EXPECT_TRUE(cube.DoubleIsActive());
        EXPECT_TRUE(
            log.Contains("DIA:DoubleState: {\"MaxDouble\":2,\"CurrentMultiplier\":1,\"NextMultiplier\":2,"
                         "\"turn\":0,\"multiplies\":0,\"coinsOnBet\":500,"
                         "\"liveBalance\":{\"userBalance\":10000,\"opponentBalance\":10000}}"));
        AcceptBy(cube, Turn::USER);
        EXPECT_FALSE(cube.DoubleIsActive());
        EXPECT_TRUE(log.Contains("DIA:CantDouble_2"));
        // The cube is still at its top, yet the reason changes from 2 to 1, so ownership is tested
        // before the maximum.
        cube.turn = Turn::OPPONENT;
        EXPECT_FALSE(cube.DoubleIsActive());
        EXPECT_TRUE(log.Contains("DIA:CantDouble_1"));
        Logger::LOG_ENABLED = false;
    }
}

// The match price as the panels show it: the price doubled per double, capped
// by the price plus the lower of the balances as they stand now.
TEST_F(DoubleStateTest, MatchPriceAndNextBet)
{
    DoubleState& cube = Cube(500, 10000, 10000, 64);
    EXPECT_EQ(cube.GetMatchPrice(), 500);
    EXPECT_EQ(cube.GetNextBetPrice(), 1000);
    AcceptBy(cube, Turn::USER);
    EXPECT_EQ(cube.GetMatchPrice(), 1000);
    EXPECT_EQ(cube.GetNextBetPrice(), 2000);
    AcceptBy(cube, Turn::OPPONENT);
    AcceptBy(cube, Turn::USER);
    AcceptBy(cube, Turn::OPPONENT);
    // Here stake and shown price part. The price doubled four times would be 500 * 16 = 8000, but
    // the cap is 500 plus the 2500 each player has left, so 3000. The next bet adds those same
    // 2500 and gives 5500 rather than 6000.
    EXPECT_EQ(cube.coinsOnBet, 8000);
    EXPECT_EQ(cube.GetMatchPrice(), 3000);
    EXPECT_EQ(cube.GetNextBetPrice(), 5500);
}

TEST_F(DoubleStateTest, StakesBeyondThirtyTwoBitsDoNotOverflow)
{
    // The large maximum keeps the cube's top from stopping the double, so the arithmetic itself is
    // tested.
    DoubleState& cube = Cube(INT32_MAX, INT32_MAX, INT32_MAX, 1 << 30);
    AcceptBy(cube, Turn::USER);
    EXPECT_EQ(cube.coinsOnBet, 2 * std::int64_t{ INT32_MAX });
    EXPECT_EQ(cube.liveBalance.userBalance, 0);
    // Both balances are now 0, so the cap is the price plus nothing and the shown price stays at
    // INT32_MAX while the stake has doubled.
    EXPECT_EQ(cube.GetMatchPrice(), INT32_MAX);
}

} // namespace
} // namespace match::test
