// The three strengths' scores on small positions, each worked out by hand from the scoring rules,
// and what evaluate reads from a position. Plays are looked up among the legal plays by pattern,
// so every row is a play the bot could really make.
#include "bots/MegaLevel.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "bots/MegaLevelAggressive.h"
#include "bots/MegaLevelMedium.h"
#include "bots/MegaLevelNooob.h"
#include "tests/bots/LoggedLines.h"
#include "tests/bots/RowName.h"
#include "tests/match/BoardText.h"

namespace bots {
namespace {

using match::Board;
using match::test::ParseBoard;

constexpr int NOOB = MegaPlayer::MegaLevel::NOOB_LEVEL;
constexpr int MEDIUM = MegaPlayer::MegaLevel::MEDIUM_LEVEL;
constexpr int AGGRESSIVE = MegaPlayer::MegaLevel::AGGRESSIVE_LEVEL;

// The legal play of the bot with that pattern; fails the test when there is none.
Board::Play LegalPlay(const Board& board, const std::array<int, 4>& dice, const std::string& pattern)
{
    for (const Board::Play& play : board.GetPossiblePlays(Board::PLAYER_OPPONENT, dice, false)) {
        if (play.movePattern() == pattern) {
            return play;
        }
    }
    ADD_FAILURE() << pattern << " is not a legal play";
    return {};
}

struct ScoreCase {
    const char* name;
    int level;
    // "u:" the user's counts, " o:" the bot's, each in its own numbering (25 the bar).
    const char* position;
    std::array<int, 4> dice;
    const char* play;
    int expected;
};

class ScoreTest : public testing::TestWithParam<ScoreCase> { };

TEST_P(ScoreTest, GivesTheWorkedOutScore)
{
    const ScoreCase& row = GetParam();
    const Board board = ParseBoard(row.position);
    const Board before = board;
    const std::unique_ptr<MegaPlayer::MegaLevel> level = MegaPlayer::MegaLevel::ForNumber(row.level);
    level->evaluate(board);
    EXPECT_EQ(level->score(board, LegalPlay(board, row.dice, row.play)), row.expected);
    EXPECT_EQ(board, before) << "scoring must not change the position";
}

// Sums in the comments: borne off, bar, then point terms by index, then move bonuses.
const ScoreCase SCORE_CASES[] = {
    // 18 (3 off) - 2 (bar) + 3 (24 made) - 2 (14) + 3 (13) + 3 (8) + 2 (6) - 3 (5): the 6 cannot enter.
    { "NoobWorkedSum", NOOB, "u:6x2,12x13 o:25x2,24x2,14x1,13x2,8x2,6x2,5x1", { 1, 6, -1, -1 }, "f25t24d1-",
        22 },
    // 48 - 2 (20) - 3 (6) + 2 (5) + 2 (4), and 4 for a hit on the user's home board.
    { "NoobHitOnTheUsersHomeBoard", NOOB, "u:5x1,3x14 o:22x1,6x2,5x2,4x2", { 2, 1, -1, -1 },
        "f22t20d2-f6t5d1-", 51 },
    // Point terms count at level 1 even in a race: 66 - 2 - 2 - 2 - 3.
    { "NoobRaceCountsPoints", NOOB, "u:4x5,3x5,2x5 o:20x1,15x1,8x1,3x1", { 4, 2, -1, -1 },
        "f20t16d4-f15t13d2-", 57 },
    { "NoobHitWhileBearingOff", NOOB, "u:23x1,3x14 o:6x3,5x3,4x3,3x3,1x3", { 2, 1, -1, -1 }, "f4t2d2-f2t1d1-",
        11 },
    // In a race only the borne-off and bar terms count, plus each move's from index: 66 + 20 + 15.
    { "MediumRaceRunsFromBehind", MEDIUM, "u:4x5,3x5,2x5 o:20x1,15x1,8x1,3x1", { 4, 2, -1, -1 },
        "f20t16d4-f15t13d2-", 101 },
    // 66 + 8 + 3: 24 less than the play above.
    { "MediumRaceRunsFromTheFront", MEDIUM, "u:4x5,3x5,2x5 o:20x1,15x1,8x1,3x1", { 4, 2, -1, -1 },
        "f8t4d4-f3t1d2-", 77 },
    // Once the bot may bear off a hit earns nothing: five made points only.
    { "MediumNoHitBonusWhileBearingOff", MEDIUM, "u:23x1,3x14 o:6x3,5x3,4x3,3x3,1x3", { 2, 1, -1, -1 },
        "f4t2d2-f2t1d1-", 10 },
    // -2 (13) + 10 (five points) + 1 for the hit.
    { "MediumHitBonusBeforeBearingOff", MEDIUM, "u:23x1,3x14 o:13x1,6x3,5x3,4x3,3x2,1x3", { 2, 1, -1, -1 },
        "f4t2d2-f2t1d1-", 9 },
    // 84 - 10 (a single checker on 5, three pips from a user checker) + 1 (rear checker 8 to 5).
    { "AggressiveBlotNearAHitter", AGGRESSIVE, "u:23x1,6x14 o:8x1", { 2, 1, -1, -1 }, "f8t6d2-f6t5d1-", 75 },
    // 84 - 1 (a single checker on 10, eight pips away: half of -3, truncated) + 1.
    { "AggressiveBlotEightAway", AGGRESSIVE, "u:23x1,6x14 o:13x1", { 2, 1, -1, -1 }, "f13t11d2-f11t10d1-",
        84 },
    // 84 + 0 (a single checker on 15, fifteen pips from the user's bar: a quarter of -2) + 1.
    { "AggressiveBlotFifteenAway", AGGRESSIVE, "u:25x1,6x14 o:18x1", { 2, 1, -1, -1 }, "f18t16d2-f16t15d1-",
        85 },
    // 78 - 1 (24, nine pips away) + 0 (5: no user checker can reach it, no hit).
    { "AggressiveBlotOutOfReach", AGGRESSIVE, "u:10x15 o:24x1,8x1", { 2, 1, -1, -1 }, "f8t6d2-f6t5d1-", 77 },
    // A hit on 20 while holding 6, 5 and 4: 4. Then 48 - 1 (20) - 5 (6, in a hitting play) + 2 + 2,
    // and 1 for the rear checker 22 to 20.
    { "AggressiveHitWithThreeHomePointsHeld", AGGRESSIVE, "u:5x1,3x14 o:22x1,6x2,5x2,4x2", { 2, 1, -1, -1 },
        "f22t20d2-f6t5d1-", 51 },
    // Holding only 6 and 5: 2 for the hit; 48 - 1 - 5 + 2 - 5 - 5 + 1.
    { "AggressiveHitWithTwoHomePointsHeld", AGGRESSIVE, "u:5x1,3x14 o:22x1,6x2,5x2,4x1,3x1", { 2, 1, -1, -1 },
        "f22t20d2-f6t5d1-", 37 },
    // The bot may bear off: no hit bonus, but the play still hits: the single checker on 2 counts -5
    // and the checker that left the user's reach earns no escape bonus. 10 - 5.
    { "AggressiveHitWhileBearingOff", AGGRESSIVE, "u:23x1,3x14 o:6x3,5x3,4x3,3x3,1x3", { 2, 1, -1, -1 },
        "f4t2d2-f6t5d1-", 5 },
    // The rear checker runs 8 pips (24 to 16): 4; -4 (16, three from the user's 12) + 2 (6).
    { "AggressivePushBackEight", AGGRESSIVE, "u:12x15 o:24x1,6x14", { 6, 2, -1, -1 }, "f24t18d6-f18t16d2-",
        2 },
    // 5 pips (24 to 19): 2; -1 (19) + 2.
    { "AggressivePushBackFive", AGGRESSIVE, "u:12x15 o:24x1,6x14", { 3, 2, -1, -1 }, "f24t21d3-f21t19d2-",
        3 },
    // 3 pips (24 to 21): 1; -1 (21) + 2.
    { "AggressivePushBackThree", AGGRESSIVE, "u:12x15 o:24x1,6x14", { 2, 1, -1, -1 }, "f24t22d2-f22t21d1-",
        2 },
    // The rear checker stays: -1 (24) + 2 (6) + 0 (5 and 4, out of reach).
    { "AggressiveRearCheckerStays", AGGRESSIVE, "u:12x15 o:24x1,6x14", { 2, 1, -1, -1 }, "f6t4d2-f6t5d1-",
        1 },
    // Two of the three checkers behind the user's 8 get past it: 2; -1 (24) + 2 (6).
    { "AggressiveTwoCheckersEscape", AGGRESSIVE, "u:8x2,4x13 o:24x1,20x2,6x12", { 5, 4, -1, -1 },
        "f20t15d5-f20t16d4-", 3 },
    // The same run with a hit on 15: 2 for the hit, no escape bonus; -1 (24) + 0 + 0 + 2 (6).
    { "AggressiveNoEscapeBonusInAHittingPlay", AGGRESSIVE, "u:10x1,8x2,4x12 o:24x1,20x2,6x12",
        { 5, 4, -1, -1 }, "f20t15d5-f20t16d4-", 3 },
    // The last checker behind passes the user's 8: 6 for breaking contact, 2 for the run of 5 pips,
    // 1 for the escape, and 2 (6).
    { "AggressiveBreaksContact", AGGRESSIVE, "u:8x1,4x14 o:20x1,6x14", { 5, 1, -1, -1 }, "f20t15d5-f6t5d1-",
        11 },
    // Contact is broken: no point terms, the from indices (15 + 10) and the run of 6 pips (2).
    { "AggressiveRacesOnceBeyond", AGGRESSIVE, "u:8x1,4x14 o:15x1,6x14", { 5, 1, -1, -1 },
        "f15t10d5-f10t9d1-", 27 },
    { "AggressiveRaceFromTheFront", AGGRESSIVE, "u:8x1,4x14 o:15x1,6x14", { 5, 1, -1, -1 }, "f6t1d5-f6t5d1-",
        12 },
};

INSTANTIATE_TEST_SUITE_P(Levels, ScoreTest, testing::ValuesIn(SCORE_CASES), test::RowName());

struct EvaluateCase {
    const char* name;
    const char* position;
    int farestMegaChecker;
    int farestUserChecker;
    bool isBeyondUser;
    bool worthKillingTheUser;
    int trappedMegaCheckersCount;
};

class EvaluateTest : public testing::TestWithParam<EvaluateCase> { };

TEST_P(EvaluateTest, ReadsThePosition)
{
    const EvaluateCase& row = GetParam();
    MegaPlayer::MegaLevelAggressive level;
    level.evaluate(ParseBoard(row.position));
    EXPECT_EQ(level.farestMegaChecker, row.farestMegaChecker);
    EXPECT_EQ(level.farestUserChecker, row.farestUserChecker);
    EXPECT_EQ(level.isBeyondUser, row.isBeyondUser);
    EXPECT_EQ(level.worthKillingTheUser, row.worthKillingTheUser);
    EXPECT_EQ(level.trappedMegaCheckersCount, row.trappedMegaCheckersCount);
}

// farestMegaChecker is a bot index, farestUserChecker a scene number.
const EvaluateCase EVALUATE_CASES[] = {
    { "Opening", "u:24x2,13x5,8x3,6x5 o:24x2,13x5,8x3,6x5", 24, 24, false, true, 15 },
    { "BotOnTheBar", "u:24x2,13x5,8x3,6x5 o:25x1,13x5,8x3,6x5", 25, 24, false, true, 14 },
    { "UserOnTheBar", "u:25x1,13x5,8x3,6x5 o:20x1,6x5", 20, 25, false, true, 6 },
    { "BotCheckersBehindTheUsersRear", "u:8x2,4x13 o:24x1,20x2,6x12", 24, 8, false, true, 3 },
    { "Race", "u:4x5,3x5,2x5 o:20x1,15x1,8x1,3x1", 20, 4, true, true, 0 },
    // Even once the bot could bear off, a race keeps hits worth their bonus.
    { "RaceWhileBearingOff", "u:10x2 o:6x2,1x13", 6, 10, true, true, 0 },
    { "BearingOffInContact", "u:23x1,3x14 o:6x3,5x3,4x3,3x3,1x3", 6, 23, false, false, 12 },
};

INSTANTIATE_TEST_SUITE_P(Positions, EvaluateTest, testing::ValuesIn(EVALUATE_CASES), test::RowName());

TEST(MegaLevelTest, KnownNumbersGiveTheirLevels)
{
    EXPECT_EQ(MegaPlayer::MegaLevel::ForNumber(NOOB)->Label(), "Noob");
    EXPECT_EQ(MegaPlayer::MegaLevel::ForNumber(MEDIUM)->Label(), "Medium");
    EXPECT_EQ(MegaPlayer::MegaLevel::ForNumber(AGGRESSIVE)->Label(), "Aggressive");
}

TEST(MegaLevelTest, AnUnknownNumberLogsAndPlaysMedium)
{
    for (const int number : { 0, 4, 7, -1 }) {
        test::LoggedLines log;
        const std::unique_ptr<MegaPlayer::MegaLevel> level = MegaPlayer::MegaLevel::ForNumber(number);
        EXPECT_EQ(level->Label(), "Medium");
        EXPECT_TRUE(log.ContainsError("Level not found: " + std::to_string(number))) << number;
    }
}

TEST(MegaLevelTest, QuartersOfTheIndices)
{
    const std::array<std::pair<int, int>, 8> quarters
        = { { { 1, 0 }, { 6, 0 }, { 7, 1 }, { 12, 1 }, { 13, 2 }, { 18, 2 }, { 19, 3 }, { 24, 3 } } };
    for (const auto& [index, quadrant] : quarters) {
        EXPECT_EQ(MegaPlayer::MegaLevel::ToQuadrant(index), quadrant) << index;
    }
}

} // namespace
} // namespace bots
