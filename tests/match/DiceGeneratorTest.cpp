// The bot-match dice over long seeded runs: the opening, no roll repeating the last, doubles
// rationed per side and handed out in turn, the limits by board and join day, the roll stamp.
#include "match/DiceGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/DatabaseEntities/Board.h"
#include "core/TimestampResolver.h"
#include "match/GameMatchHooks.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/TestDriver.h"

namespace {

// Draws long runs of rolls from seeded generators and holds them to rules that must be true for
// each seed, so the expected values are bounds, or counts worked out from the limits a generator
// drew for itself. A generator first draws the opening and then rolls for one side at a time,
// keeping its own tally of doubles. In a roll request the first flag says whether the opening is
// over, the second whether the user rolls, and the last value is an offset in seconds. The final
// two tests go through the static hooks and a match object instead of calling the generator
// directly.
constexpr std::int64_t NOW = 1'750'000'000'000;
constexpr int SEEDS = 300;

// Server time and hooks are static and outlive a test, so both are put back at the end; otherwise
// the next test in the process would inherit them. Members are built before the constructor's body
// runs, so the driver already exists when the time is set to NOW.
class DiceGeneratorTest : public ::testing::Test {
protected:
    DiceGeneratorTest() { TimestampResolver::ResetTo(NOW); }
    ~DiceGeneratorTest() override
    {
        TimestampResolver::ServerTime = 0;
        GameMatchHooks::Reset();
    }

    // An empty day count stands for an unknown join day, which is different from day 0, the day of
    // joining.
    static DiceGenerator Make(const std::string& board, std::optional<std::int64_t> days, std::uint64_t seed)
    {
        return DiceGenerator({ board, days, seed });
    }

    engine::TestDriver driver;
    engine::LogCapture quiet;
};

bool IsDouble(const std::array<int, 2>& roll)
{
    return roll[0] == roll[1];
}

TEST_F(DiceGeneratorTest, TheOpeningIsDrawnAgainUntilTheDiceDifferAndTheHigherDieStarts)
{
    int withTies = 0;
    for (std::uint64_t seed = 1; seed <= SEEDS; ++seed) {
        DiceGenerator dice = Make("b-01", 10, seed);
        const DiceGenerator::Roll opening = dice.DrawRoll({ false, false, true, 0 });
        EXPECT_NE(opening.numbers[0], opening.numbers[1]) << "seed " << seed;
        EXPECT_EQ(opening.turn, opening.numbers[0] > opening.numbers[1] ? "h" : "g") << "seed " << seed;
        // The tied pairs drawn before the final one are kept, so each of them must be a double.
        for (const auto& tie : opening.rerolls) {
            EXPECT_TRUE(IsDouble(tie)) << "seed " << seed;
        }
        withTies += opening.rerolls.empty() ? 0 : 1;
        EXPECT_EQ(dice.userTwinDiceCount + dice.megaTwinDiceCount, 0) << "ties are not doubles";
    }
    // A sixth of openings tie at least once.
    EXPECT_GT(withTies, SEEDS / 10);
    // With 6 ties among 36 pairs about 300 / 6 = 50 openings are expected; the bounds are 30 and
    // 100.
    EXPECT_LT(withTies, SEEDS / 3);
}

TEST_F(DiceGeneratorTest, OverALongRunDoublesAreRationedAndTakeTurnsAndNoRollRepeats)
{
    for (const std::string board : { "b-01", "b-04", "b-07", "b-15", "unknown" }) {
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            DiceGenerator dice = Make(board, 30, seed);
            bool myTurn = dice.DrawRoll({ false, false, true, 0 }).turn == "h";
            // This holds no real roll yet, so the first turn is not compared; the check starts
            // with the second.
            std::array<int, 2> last{ 0, 0 };
            std::map<bool, int> doubles;
            for (int roll = 0; roll < 400; ++roll) {
                const DiceGenerator::Roll drawn = dice.DrawRoll({ true, myTurn, true, 0 });
                if (roll > 0) {
                    const bool repeated
                        = drawn.numbers == last || drawn.numbers == std::array{ last[1], last[0] };
                    // The order of the dice does not matter: 5-3 straight after 3-5 counts as a
                    // repeat.
                    ASSERT_FALSE(repeated) << board << " seed " << seed << " roll " << roll;
                }
                if (IsDouble(drawn.numbers)) {
                    // A side gets a double only when the other has had at least as many.
                    EXPECT_GE(doubles[!myTurn], doubles[myTurn]) << board << " seed " << seed;
                    // Counted only after the check above: at 2 each either side may get its third,
                    // and at 3 against 2 the leader has to wait.
                    ++doubles[myTurn];
                }
                EXPECT_EQ(drawn.turn, myTurn ? "h" : "g");
                last = drawn.numbers;
                myTurn = !myTurn;
            }
            // Each accepted double counts twice against a limit of N: at most N / 2, rounded up; and
            // a side stops one double ahead of the other.
            const int userMost = (dice.GetMaxTwinCount(true) + 1) / 2;
            // With a limit of 5 the tally runs 0, 2, 4, 6 and stops after (5 + 1) / 2 = 3 doubles;
            // with 4 it stops after (4 + 1) / 2 = 2 in integer division.
            const int botMost = (dice.GetMaxTwinCount(false) + 1) / 2;
            // Equality and not just a bound, as 400 rolls are enough to use up what the rules
            // allow. If the user may have 3 and the bot 1, the bot ends with 1 and the user with
            // min(3, 1 + 1) = 2.
            EXPECT_EQ(doubles[true], std::min(userMost, doubles[false] + 1)) << board << " seed " << seed;
            EXPECT_EQ(doubles[false], std::min(botMost, doubles[true] + 1)) << board << " seed " << seed;
            EXPECT_EQ(dice.userTwinDiceCount, 2 * doubles[true]);
            EXPECT_EQ(dice.megaTwinDiceCount, 2 * doubles[false]);
        }
    }
}

TEST_F(DiceGeneratorTest, LimitsAreDrawnFromTheBoardsRangesAndTheJoinDayHasItsOwn)
{
    struct Row {
        std::string board;
        std::int64_t days;
        DiceGenerator::Range user;
        DiceGenerator::Range bot;
    };
    const std::vector<Row> rows = {
        { "b-01", 3, { 2, 4 }, { 1, 3 } },
        { "b-01", 0, { 3, 5 }, { 1, 3 } },
        { "b-02", 9, { 3, 5 }, { 1, 4 } },
        { "b-04", 0, { 2, 6 }, { 1, 3 } },
        { "b-06", 0, { 1, 3 }, { 1, 5 } },
        { "b-09", 7, { 1, 3 }, { 3, 7 } },
        { "b-15", 0, { 1, 3 }, { 1, 5 } },
    };
    for (const Row& row : rows) {
        std::map<int, int> users;
        std::map<int, int> bots;
        for (std::uint64_t seed = 1; seed <= SEEDS; ++seed) {
            // The limits are drawn when the generator is made, before any roll, so each seed gives
            // one sample.
            const DiceGenerator dice = Make(row.board, row.days, seed);
            ++users[dice.userMaxTwinCount];
            ++bots[dice.botMaxTwinCount];
            // This third limit does not follow the table: it lies between 1 and 5 for all the
            // boards and days listed.
            EXPECT_GE(dice.maxTwinCount, 1);
            EXPECT_LE(dice.maxTwinCount, 5);
        }
        // The map is sorted by key, so its first and last keys are the smallest and largest limit
        // seen. Both ends of a range must really turn up within the 300 seeds, so a range drawn
        // one short at the top fails here.
        EXPECT_EQ(users.begin()->first, row.user.lo) << row.board << " day " << row.days;
        EXPECT_EQ(users.rbegin()->first, row.user.hi) << row.board << " day " << row.days;
        EXPECT_EQ(bots.begin()->first, row.bot.lo) << row.board << " day " << row.days;
        EXPECT_EQ(bots.rbegin()->first, row.bot.hi) << row.board << " day " << row.days;
    }
    // A board without a table gets a limit of 0 for both sides on the joining day.
    const DiceGenerator none = Make("b-99", 0, 1);
    EXPECT_EQ(none.userMaxTwinCount, 0);
    EXPECT_EQ(none.botMaxTwinCount, 0);
}

TEST_F(DiceGeneratorTest, InTheFirstDaysTheUserGetsItsDoublesWhenDueAndNoneOnABoardWithoutATable)
{
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        DiceGenerator unlisted = Make("b-99", 2, seed);
        DiceGenerator listed = Make("b-01", 2, seed);
        ASSERT_TRUE(listed.isFtue);
        for (DiceGenerator* dice : { &unlisted, &listed }) {
            // The opening is drawn first and left out of the counts, since it can never be a
            // double.
            dice->DrawRoll({ false, false, true, 0 });
        }
        int unlistedDoubles = 0;
        int userDoubles = 0;
        for (int roll = 0; roll < 300; ++roll) {
            const bool myTurn = roll % 2 == 0;
            unlistedDoubles += IsDouble(unlisted.DrawRoll({ true, myTurn, true, 0 }).numbers) ? 1 : 0;
            // The bot never rolls here: the user's doubles do not wait for the bot's.
            userDoubles += IsDouble(listed.DrawRoll({ true, true, true, 0 }).numbers) ? 1 : 0;
        }
        EXPECT_EQ(unlistedDoubles, 0) << "seed " << seed;
        // Later on the user would stop at one double here, being one ahead of a bot that has none.
        // In the first days the whole allowance is given: a limit of 3 yields (3 + 1) / 2 = 2.
        EXPECT_EQ(userDoubles, (listed.userMaxTwinCount + 1) / 2) << "seed " << seed;
    }
}

TEST_F(DiceGeneratorTest, AnOffsetStampsTheRollEarlierOnce)
{
    DiceGenerator dice = Make("b-01", 10, 7);
    dice.DrawRoll({ false, false, true, 0 });
    const DiceGenerator::Roll late = dice.DrawRoll({ true, true, true, 12.5f });
    // The offset is in seconds and the stamp in milliseconds, so 12.5 moves it back by 12,500. No
    // frame runs between the draw and this line, so the clock still reads the same.
    EXPECT_EQ(late.rollTimestamp, TimestampResolver::GetServerCurrentTimestamp() - 12'500);
    // The flag reports that the offset has been spent; a match uses its own offset up in the same
    // way and is left with 0.
    EXPECT_TRUE(late.offsetUsed);
    const DiceGenerator::Roll next = dice.DrawRoll({ true, false, true, 0 });
    EXPECT_EQ(next.rollTimestamp, TimestampResolver::GetServerCurrentTimestamp());
    EXPECT_FALSE(next.offsetUsed);
}

TEST_F(DiceGeneratorTest, TheSetupReadsTheSessionsBoardAndTheDaysSinceJoining)
{
    GameMatchHooks::daysSinceJoining = [] { return std::optional<std::int64_t>(3); };
    GameMatchHooks::sessionBoardId = [] { return std::optional<std::string>("b-03"); };
    const DiceGenerator::Setup setup = DiceGenerator::CurrentSetup();
    EXPECT_EQ(setup.boardId, "b-03");
    EXPECT_EQ(setup.daysPassedSinceJoin, 3);
    // Clearing the hooks takes the session's board away, so the next setup has to fall back on the
    // selected one.
    GameMatchHooks::Reset();
    auto selected = std::make_shared<DatabaseEntities::Board>();
    selected->ID = "b-05";
    GameMatchHooks::selectedBoard = [&] { return selected; };
    EXPECT_EQ(DiceGenerator::CurrentSetup().boardId, "b-05");
    GameMatchHooks::Reset();
    const DiceGenerator::Setup alone = DiceGenerator::CurrentSetup();
    EXPECT_EQ(alone.boardId, "");
    EXPECT_FALSE(alone.daysPassedSinceJoin.has_value());
    // An unknown join day must not be taken for one of the first days, which have their own rules
    // for doubles.
    EXPECT_FALSE(DiceGenerator(alone).isFtue);
}

TEST_F(DiceGeneratorTest, ABotMatchDrawsItsRollsIntoItselfAndTheBoardReadsThem)
{
    DiceGenerator::Install();
    auto match = std::make_shared<GameMatch>(GameMatch::OpponentKind::Bot, nullptr);
    // The factory is static and this match already has its generator, so it is cleared to keep
    // later matches from getting one.
    GameMatch::makeDiceGenerator = nullptr;
    ASSERT_NE(match->diceGenerator, nullptr);
    // A reference, so the later roll shows up here; the opening numbers are copied below for
    // comparison.
    const GameMatch::Dice& dice = match->dice;
    EXPECT_NE(dice.numbers[0], dice.numbers[1]);
    EXPECT_EQ(dice.turn, dice.numbers[0] > dice.numbers[1] ? "h" : "g");
    EXPECT_EQ(match->rollTimestamp, NOW);
    // With the turn decided, the next roll belongs to one side instead of being another opening.
    match->turnDecided = true;
    match->isMyTurn = true;
    match->rollTimestampOffset = 12.5F;
    const std::array<int, 2> opening = dice.numbers;
    match->Roll();
    // The opening counts as the last roll, so the first turn may not repeat it.
    EXPECT_NE(dice.numbers, opening);
    EXPECT_EQ(dice.turn, match->isHost ? "h" : "g");
    EXPECT_EQ(match->rollTimestamp, NOW - 12'500);
    EXPECT_EQ(match->rollTimestampOffset, 0.0F);

    GameMatchHooks::currentMatch = [&] { return match; };
    EXPECT_EQ(GameMatchHooks::LiveMatch(), match);
    match->gameFinished = true;
    // A finished match is no longer live, even though the hook still returns it.
    EXPECT_EQ(GameMatchHooks::LiveMatch(), nullptr);
    GameMatchHooks::Reset();
    EXPECT_EQ(GameMatchHooks::CurrentMatch(), nullptr);
}

} // namespace
