// The bot's decisions: the play each strength picks where the scores single one out, ties broken
// at random among the best only, the cube offer and the answer to a double by pips and bar
// checkers, the delay draws, and the moves that can be shown of a play.
#include "bots/MegaDecisions.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>

#include "tests/bots/LoggedLines.h"
#include "tests/bots/RowName.h"
#include "tests/match/BoardText.h"

namespace bots {
namespace {

using match::Board;
using match::test::ParseBoard;
using DoubleAnswer = MegaDecisions::DoubleAnswer;
using Redoubling = MegaDecisions::Redoubling;

constexpr int NOOB = MegaPlayer::MegaLevel::NOOB_LEVEL;
constexpr int MEDIUM = MegaPlayer::MegaLevel::MEDIUM_LEVEL;
constexpr int AGGRESSIVE = MegaPlayer::MegaLevel::AGGRESSIVE_LEVEL;
constexpr int SEEDS = 400;

// Two of the bot's checkers on 3, a single user checker on the bot's 2. Its three plays score
// 73, 81 and 82 at level 1 (the hit and the bear-off win), 72, 81 and 81 at level 2 (no hit bonus
// once bearing off) and 69, 75 and 79 at level 3.
constexpr const char* BEAR_OFF_WITH_HIT = "u:23x1,3x14 o:3x2";
constexpr std::array<int, 4> TWO_ONE = { 2, 1, -1, -1 };

// One side's counts with these pips: `onBar` checkers on the bar, then 24s and one remainder.
Board::Counts SideWithPips(int pips, int onBar)
{
    Board::Counts counts{};
    counts[Board::BAR] = onBar;
    int left = pips - Board::BAR * onBar;
    int used = onBar;
    for (; left > 24; left -= 24, ++used) {
        ++counts[24];
    }
    if (left > 0) {
        ++counts[left];
        ++used;
    }
    counts[Board::BEAR_OFF] = Board::NUM_CHECKERS - used;
    return counts;
}

Board WithPips(int botPips, int userPips, int botOnBar = 0)
{
    return Board(SideWithPips(userPips, 0), SideWithPips(botPips, botOnBar));
}

struct ChoiceCase {
    const char* name;
    int level;
    const char* position;
    std::array<int, 4> dice;
    const char* expected;
};

class ChoiceTest : public testing::TestWithParam<ChoiceCase> { };

TEST_P(ChoiceTest, PicksTheOnlyBestPlay)
{
    const ChoiceCase& row = GetParam();
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        engine::Random random(seed);
        MegaDecisions decisions(row.level, random);
        const std::optional<Board::Play> play = decisions.ChoosePlay(ParseBoard(row.position), row.dice);
        ASSERT_TRUE(play.has_value());
        EXPECT_EQ(play->movePattern(), row.expected) << "seed " << seed;
    }
}

// The race position: 1 and 2 to play with checkers on 12, 6 and 4. Level 1 makes its 4 point and
// leaves one single checker (72 against 64 for every other play); levels 2 and 3 run the rear
// checker 12 to 9 (from indices 12 + 10; level 3 adds 1 for the run).
const ChoiceCase CHOICE_CASES[] = {
    { "NoobMakesAPointInTheRace", NOOB, "u:3x15 o:12x1,6x1,4x1", TWO_ONE, "f6t4d2-f12t11d1-" },
    { "MediumRunsTheRearChecker", MEDIUM, "u:3x15 o:12x1,6x1,4x1", TWO_ONE, "f12t10d2-f10t9d1-" },
    { "AggressiveRunsTheRearChecker", AGGRESSIVE, "u:3x15 o:12x1,6x1,4x1", TWO_ONE, "f12t10d2-f10t9d1-" },
    { "NoobHitsAndBearsOff", NOOB, BEAR_OFF_WITH_HIT, TWO_ONE, "f3t2d1-f2t0d2-" },
    { "AggressiveHitsAndBearsOff", AGGRESSIVE, BEAR_OFF_WITH_HIT, TWO_ONE, "f3t2d1-f2t0d2-" },
};

INSTANTIATE_TEST_SUITE_P(Positions, ChoiceTest, testing::ValuesIn(CHOICE_CASES), test::RowName());

TEST(MegaDecisionsTest, TiesGoToEitherBestPlayAboutEquallyOften)
{
    const Board board = ParseBoard(BEAR_OFF_WITH_HIT);
    const Board::Plays plays = board.GetPossiblePlays(Board::PLAYER_OPPONENT, TWO_ONE, true);
    ASSERT_EQ(plays.Count(), 3);
    std::map<int, int> chosen;
    for (std::uint64_t seed = 1; seed <= SEEDS; ++seed) {
        engine::Random random(seed);
        MegaDecisions decisions(MEDIUM, random);
        decisions.level().evaluate(board);
        ++chosen[decisions.findMove(board, plays)];
    }
    EXPECT_EQ(chosen.count(1), 0u) << "the play scoring 72 is never the choice";
    EXPECT_GT(chosen[2], SEEDS * 35 / 100);
    EXPECT_GT(chosen[3], SEEDS * 35 / 100);
}

TEST(MegaDecisionsTest, ASingleBestPlayDrawsNothing)
{
    // The second checker on the bar cannot enter with the 6: one play, 25 to 24.
    const Board board = ParseBoard("u:6x2,12x13 o:25x2,24x2,14x1,13x2,8x2,6x2,5x1");
    engine::Random random(5);
    MegaDecisions decisions(AGGRESSIVE, random);
    const std::optional<Board::Play> play = decisions.ChoosePlay(board, std::array{ 1, 6, -1, -1 });
    ASSERT_TRUE(play.has_value());
    EXPECT_EQ(play->movePattern(), "f25t24d1-");
    EXPECT_EQ(random.NextBits(), engine::Random(5).NextBits());
}

TEST(MegaDecisionsTest, NoPlayWhenNothingCanEnter)
{
    engine::Random random(1);
    MegaDecisions decisions(MEDIUM, random);
    EXPECT_FALSE(decisions.ChoosePlay(ParseBoard("u:6x2,5x2,13x11 o:25x1,6x14"), std::array{ 6, 5, -1, -1 }));
}

TEST(MegaDecisionsTest, AnUnknownLevelStillPlays)
{
    test::LoggedLines log;
    engine::Random random(1);
    MegaDecisions decisions(7, random);
    EXPECT_TRUE(log.ContainsError("Level not found: 7"));
    EXPECT_EQ(decisions.level().Label(), "Medium");
    EXPECT_TRUE(decisions.ChoosePlay(ParseBoard("u:3x15 o:12x1,6x1,4x1"), TWO_ONE));
}

// How often out of SEEDS draws the bot offers the cube with this lead in pips.
int Offers(int lead)
{
    const Board board = WithPips(100, 100 + lead);
    int offers = 0;
    for (std::uint64_t seed = 1; seed <= SEEDS; ++seed) {
        engine::Random random(seed);
        offers += MegaDecisions(MEDIUM, random).ShouldOfferDouble(board) ? 1 : 0;
    }
    return offers;
}

TEST(MegaDecisionsTest, OffersTheCubeByItsLead)
{
    EXPECT_EQ(Offers(-30), 0);
    EXPECT_EQ(Offers(15), 0);
    const int sometimes = Offers(20);
    EXPECT_GT(sometimes, 0);
    EXPECT_LT(sometimes, SEEDS);
    EXPECT_EQ(Offers(25), SEEDS);
    EXPECT_EQ(Offers(30), SEEDS);
}

struct AnswerCase {
    const char* name;
    Board board;
    Redoubling redoubling;
    DoubleAnswer expected;
};

class AnswerTest : public testing::TestWithParam<AnswerCase> { };

TEST_P(AnswerTest, AnswersTheDouble)
{
    const AnswerCase& row = GetParam();
    for (std::uint64_t seed = 1; seed <= 50; ++seed) {
        engine::Random random(seed);
        EXPECT_EQ(MegaDecisions(MEDIUM, random).AnswerDouble(row.board, row.redoubling), row.expected)
            << "seed " << seed;
    }
}

// The user holding its whole home board, 42 pips.
const Board::Counts CLOSED_HOME = { 3, 2, 2, 2, 2, 2, 2 };

const AnswerCase ANSWER_CASES[] = {
    { "TrailingBy24Accepts", WithPips(124, 100), Redoubling::Allowed, DoubleAnswer::Accept },
    { "TrailingBy25Rejects", WithPips(125, 100), Redoubling::Allowed, DoubleAnswer::Reject },
    { "ThreeOnTheBarRejects", WithPips(101, 100, 3), Redoubling::Allowed, DoubleAnswer::Reject },
    { "TwoOnTheBarTrailingBy9AgainstAClosedBoardAccepts", Board(CLOSED_HOME, SideWithPips(51, 2)),
        Redoubling::Allowed, DoubleAnswer::Accept },
    { "TwoOnTheBarTrailingBy10AgainstAClosedBoardRejects", Board(CLOSED_HOME, SideWithPips(52, 2)),
        Redoubling::Allowed, DoubleAnswer::Reject },
    { "TwoOnTheBarTrailingBy10AgainstAnOpenBoardAccepts", WithPips(62, 52, 2), Redoubling::Allowed,
        DoubleAnswer::Accept },
    { "AheadBy40Redoubles", WithPips(60, 100), Redoubling::Allowed, DoubleAnswer::Redouble },
    { "AheadBy40WithoutRedoublingAccepts", WithPips(60, 100), Redoubling::NotAllowed, DoubleAnswer::Accept },
    { "AheadBy15Accepts", WithPips(85, 100), Redoubling::Allowed, DoubleAnswer::Accept },
};

INSTANTIATE_TEST_SUITE_P(Positions, AnswerTest, testing::ValuesIn(ANSWER_CASES), test::RowName());

TEST(MegaDecisionsTest, PipsCountTheBarAs25)
{
    const Board opening = ParseBoard("u:24x2,13x5,8x3,6x5 o:24x2,13x5,8x3,6x5");
    EXPECT_EQ(MegaDecisions::PipCount(opening, Board::PLAYER_USER), 167);
    EXPECT_EQ(MegaDecisions::PipCount(opening, Board::PLAYER_OPPONENT), 167);
    EXPECT_EQ(MegaDecisions::PipCount(ParseBoard("u:25x2,1x1 o:"), Board::PLAYER_USER), 51);
}

TEST(MegaDecisionsTest, DelaysStayInTheirRanges)
{
    engine::Random random(3);
    MegaDecisions decisions(MEDIUM, random);
    std::set<int> rollDelays;
    for (int i = 0; i < 1000; ++i) {
        const int roll = decisions.RollDelay();
        EXPECT_GE(roll, MegaDecisions::ROLL_DELAY_MIN);
        EXPECT_LT(roll, MegaDecisions::ROLL_DELAY_MAX) << "whole-number ranges exclude their upper end";
        rollDelays.insert(roll);
        const double offer = decisions.OfferDelay();
        EXPECT_TRUE(offer >= 1.0 && offer <= 3.0) << offer;
        const double think = decisions.ThinkDelay();
        EXPECT_TRUE(think >= 2.8 && think <= 4.5) << think;
        const double move = decisions.MoveDelay();
        EXPECT_TRUE(move >= 0.8 && move <= 1.3) << move;
        const double answer = decisions.AnswerDelay();
        EXPECT_TRUE(answer >= 3.0 && answer <= 8.5) << answer;
    }
    EXPECT_EQ(rollDelays.size(),
        static_cast<std::size_t>(MegaDecisions::ROLL_DELAY_MAX - MegaDecisions::ROLL_DELAY_MIN));
}

TEST(MegaDecisionsTest, OnlyTheOpeningTurnOfTheBotWaits)
{
    EXPECT_EQ(MegaDecisions::TurnStartDelay(MegaDecisions::RollKind::Opening), 2.0);
    EXPECT_EQ(MegaDecisions::TurnStartDelay(MegaDecisions::RollKind::Later), 0.0);
}

TEST(MegaDecisionsTest, OneCheckerCarriedTwiceIsMadeWhole)
{
    const Board board = ParseBoard("u:6x15 o:24x1,6x14");
    const Board::Play play(std::array{ Board::Move(24, 18, false, 6), Board::Move(18, 13, false, 5) });
    EXPECT_EQ(MegaDecisions::MakeableMoves(board, play).size(), 2u);
}

TEST(MegaDecisionsTest, MovesThatCannotBeShownAreSkipped)
{
    const Board board = ParseBoard("u:6x15 o:24x1,6x14");
    // From an empty point, going nowhere, onto the bar, from the borne-off tray.
    const Board::Play unmakeable(std::array{ Board::Move(20, 15, false, 5), Board::Move(6, 6, false, 0),
        Board::Move(6, Board::BAR, false, 0), Board::Move(Board::BEAR_OFF, 3, false, 0) });
    EXPECT_TRUE(MegaDecisions::MakeableMoves(board, unmakeable).empty());

    const Board::Play mixed(std::array{ Board::Move(20, 15, false, 5), Board::Move(6, 2, false, 4) });
    const std::vector<Board::Move> made = MegaDecisions::MakeableMoves(board, mixed);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].fromPip, 6);
}

} // namespace
} // namespace bots
