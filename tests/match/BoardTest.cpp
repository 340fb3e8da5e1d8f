// Rules-engine behaviour on positions built for each rule: the exact plays and their order, the
// text forms, play equivalence, the filters and the application of moves.
#include "match/Board.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "tests/match/BoardText.h"

namespace match {
namespace {

using test::BoardText;
using test::ParseBoard;
using test::Patterns;
using testing::ElementsAreArray;
using Move = Board::Move;
using Play = Board::Play;
using Plays = Board::Plays;

// Each side lists 2 + 5 + 3 + 5 = 15 checkers in its own numbering, so none is borne off. The
// opponent's point n is the user's 25 - n: its five checkers on 6 block the user's 19.
constexpr const char* OPENING = "u:24x2,13x5,8x3,6x5 o:24x2,13x5,8x3,6x5";

// Takes a vector so that a braced list of moves has storage for the span to view while the play is
// built; a span cannot own the moves itself.
Play MakePlay(std::vector<Move> moves)
{
    return Play(std::span<const Move>(moves));
}

// One row of the play generation table. Dice fill up to four slots, a slot of 0 or -1 counts as no
// die, and a double is written as four equal dice. The expected patterns stand in the order the
// generator must list them.
struct PlaysCase {
    const char* name;
    const char* position;
    std::array<int, 4> dice;
    bool removeDuplicates;
    std::vector<std::string> expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// PlaysCase. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const PlaysCase& row, std::ostream* out)
{
    *out << row.name;
}

class PossiblePlaysTest : public testing::TestWithParam<PlaysCase> { };

TEST_P(PossiblePlaysTest, ListsExactlyTheseInOrder)
{
    const PlaysCase& row = GetParam();
    const Board board = ParseBoard(row.position);
    const Board before = board;
    // The row's flag decides whether equivalent plays are reduced to the first one listed; several
    // positions appear twice in the table, once with each setting.
    const Plays plays = board.GetPossiblePlays(Board::PLAYER_USER, row.dice, row.removeDuplicates);
    // ElementsAreArray compares length and order as well as content, so an empty expected list
    // demands that no play is returned at all, and a reordered generator fails here.
    EXPECT_THAT(Patterns(plays), ElementsAreArray(row.expected));
    EXPECT_EQ(board, before) << "generation must not change the board";
}

// The opening's plays with the 6 moved before the 5. The third-last pair of routes shows how
// equivalence works: f13t7d6-f7t2d5- and f8t2d6-f13t8d5- end in the same position, yet both stay,
// because plays are compared by their moves and not by the resulting board. This vector is filled
// at run time, so it must be defined above the table that copies it.
const std::vector<std::string> OPENING_65_FIRST_PASS
    = { "f24t18d6-f18t13d5-", "f24t18d6-f13t8d5-", "f24t18d6-f8t3d5-", "f13t7d6-f13t8d5-", "f13t7d6-f8t3d5-",
          "f13t7d6-f7t2d5-", "f8t2d6-f13t8d5-", "f8t2d6-f8t3d5-" };

// Takes the first list by value and appends to that copy, so the shared opening list stays as it
// is for the other tests that compare against it.
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// To read a row, mirror the opponent's points: o:22x2,24x2 blocks the user's 3 and 1. With threes,
// the checker on 10 then reaches 7 and 4 but not 1, and the one on 9 stops at 6, which makes three
// usable dice. With u:20x1 o:14x2 and a 6-3 the blocked point is 11, so either die can be played
// but not both, and the 6 wins as the longer move. Slots 0, 0, 3, 3 are a double half played: both
// dice orders are tried, so the same play is listed twice unless duplicates are removed.
const PlaysCase PLAYS_CASES[] = {
    // 24-18-13 exists only with the 6 first: 19 is blocked for the 5. Both orders are listed.
    { "Opening65KeepsBothOrders", OPENING, { 6, 5, -1, -1 }, false,
        Joined(OPENING_65_FIRST_PASS,
            { "f13t8d5-f24t18d6-", "f13t8d5-f13t7d6-", "f13t8d5-f8t2d6-", "f8t3d5-f24t18d6-",
                "f8t3d5-f13t7d6-", "f8t3d5-f8t2d6-" }) },
    { "Opening65WithoutDuplicatesKeepsTheFirstOfEach", OPENING, { 6, 5, -1, -1 }, true,
        OPENING_65_FIRST_PASS },
    { "TwoOnTheBarBothEnter", "u:25x2 o:6x2", { 3, 1, -1, -1 }, false,
        { "f25t22d3-f25t24d1-", "f25t24d1-f25t22d3-" } },
    { "TwoOnTheBarBothEnterOnce", "u:25x2 o:6x2", { 3, 1, -1, -1 }, true, { "f25t22d3-f25t24d1-" } },
    { "BarEntryComesFirst", "u:25x1,13x2 o:3x2", { 4, 2, -1, -1 }, false,
        { "f25t21d4-f21t19d2-", "f25t21d4-f13t11d2-", "f25t23d2-f23t19d4-", "f25t23d2-f13t9d4-" } },
    { "BarEntryThroughAnotherPointIsOnePlay", "u:25x1,13x2 o:3x2", { 4, 2, -1, -1 }, true,
        { "f25t21d4-f21t19d2-", "f25t21d4-f13t11d2-", "f25t23d2-f13t9d4-" } },
    { "OneEntersTheOtherStaysOnTheBar", "u:25x2,13x3 o:6x2", { 6, 5, -1, -1 }, false, { "f25t20d5-" } },
    { "BothEntryPointsBlocked", "u:25x1,8x3 o:6x2,5x2", { 6, 5, -1, -1 }, false, {} },
    { "DoubleAllFourIntoBearOff", "u:10x1 o:6x2", { 3, 3, 3, 3 }, false,
        { "f10t7d3-f7t4d3-f4t1d3-f1t0d3-" } },
    { "DoubleOnlyThreeUsable", "u:10x1,9x1 o:22x2,24x2", { 3, 3, 3, 3 }, false,
        { "f10t7d3-f9t6d3-f7t4d3-", "f10t7d3-f7t4d3-f9t6d3-", "f9t6d3-f10t7d3-f7t4d3-" } },
    { "DoubleOnlyThreeUsableOnce", "u:10x1,9x1 o:22x2,24x2", { 3, 3, 3, 3 }, true,
        { "f10t7d3-f9t6d3-f7t4d3-" } },
    { "DoubleOnlyTwoUsable", "u:10x1 o:24x2", { 3, 3, 3, 3 }, false, { "f10t7d3-f7t4d3-" } },
    { "DoubleOnlyOneUsable", "u:10x1 o:21x2", { 3, 3, 3, 3 }, false, { "f10t7d3-" } },
    { "DoubleWithTwoDiceLeftTriesBothOrders", "u:10x1 o:6x2", { 0, 0, 3, 3 }, false,
        { "f10t7d3-f7t4d3-", "f10t7d3-f7t4d3-" } },
    { "OneDieLeft", "u:10x1,9x1 o:6x2", { 0, 4, -1, -1 }, true, { "f10t6d4-", "f9t5d4-" } },
    { "OnlyOneDieUsableKeepsTheFarthest", "u:20x1 o:14x2", { 6, 3, -1, -1 }, false, { "f20t14d6-" } },
    { "OnlyOneDieUsableKeepsEqualDistances", "u:20x1,19x1 o:9x2,8x2,14x2,15x2", { 6, 3, -1, -1 }, false,
        { "f20t14d6-", "f19t13d6-" } },
    // The 5 may not come off with the 6 while 6 is occupied; the exact 5 always may.
    { "BearOffLargerDieOnlyFromTheFarthest", "u:6x1,5x1 o:6x2", { 6, 5, -1, -1 }, false,
        { "f6t0d6-f5t0d5-", "f6t1d5-f5t0d6-", "f5t0d5-f6t0d6-" } },
    { "BearOffLargerDieOnlyFromTheFarthestOnce", "u:6x1,5x1 o:6x2", { 6, 5, -1, -1 }, true,
        { "f6t0d6-f5t0d5-", "f6t1d5-f5t0d6-" } },
    { "BearOffBecomesLegalMidPlay", "u:8x1,2x1 o:6x2", { 2, 3, -1, -1 }, false,
        { "f8t6d2-f6t3d3-", "f8t5d3-f5t3d2-", "f8t5d3-f2t0d2-" } },
    { "BearOffBecomesLegalMidPlayOnce", "u:8x1,2x1 o:6x2", { 2, 3, -1, -1 }, true,
        { "f8t6d2-f6t3d3-", "f8t5d3-f2t0d2-" } },
    // A borne-off checker never moves, so the last checker uses both dice when it can.
    { "LastCheckerUsesBothDice", "u:6x1 o:6x2", { 6, 1, -1, -1 }, false, { "f6t5d1-f5t0d6-" } },
    { "LastCheckerOffWithEitherDie", "u:2x1 o:6x2", { 6, 5, -1, -1 }, false, { "f2t0d6-", "f2t0d5-" } },
    { "LastCheckerOffOnce", "u:2x1 o:6x2", { 6, 5, -1, -1 }, true, { "f2t0d6-" } },
    // 13-8 is legal alone but leaves the 2 unplayable, while other plays use both dice.
    { "FirstStepThatCannotBeCompletedIsDropped", "u:20x1,13x1 o:7x2,19x2", { 5, 2, -1, -1 }, false,
        { "f20t15d5-f15t13d2-", "f20t15d5-f13t11d2-", "f13t11d2-f20t15d5-" } },
    // Two checkers coming off from 2 and 1 is not one checker's trip from 2 through 1.
    { "TwoBearOffsAreNotOneTrip", "u:2x1,1x1 o:6x2", { 2, 1, -1, -1 }, false,
        { "f2t0d2-f1t0d1-", "f2t1d1-f1t0d2-", "f1t0d1-f2t0d2-" } },
    { "TwoBearOffsAreNotOneTripOnce", "u:2x1,1x1 o:6x2", { 2, 1, -1, -1 }, true,
        { "f2t0d2-f1t0d1-", "f2t1d1-f1t0d2-" } },
    { "NoDice", OPENING, { 0, 0, -1, -1 }, false, {} },
    { "AllOff", "u: o:6x2", { 6, 5, -1, -1 }, false, {} },
};

// The row's name becomes part of the test name. GoogleTest requires these to be unique and free of
// spaces and punctuation such as hyphens, so a new row needs a name in the same style.
INSTANTIATE_TEST_SUITE_P(Board, PossiblePlaysTest, testing::ValuesIn(PLAYS_CASES),
    [](const testing::TestParamInfo<PlaysCase>& info) { return std::string(info.param.name); });

TEST(RulesBoardTest, OpponentPlaysInItsOwnNumbering)
{
    // The mirrored opening: the opponent's result is the user's one, point for point.
    const Board board = ParseBoard(OPENING);
    const std::array<int, 4> dice = { 6, 5, -1, -1 };
    EXPECT_EQ(Patterns(board.GetPossiblePlays(Board::PLAYER_OPPONENT, dice, true)), OPENING_65_FIRST_PASS);
}

// The opponent's blot on its 15 stands on the user's 10. The first 13 to 10 hits it, so the second
// finds the point empty and carries no hit mark; both checkers then go on to 7.
TEST(RulesBoardTest, HitsAreMarkedAndALaterMoveOntoThePointIsPlain)
{
    const Board board = ParseBoard("u:13x2 o:15x1,6x2");
    const std::array<int, 4> dice = { 3, 3, 3, 3 };
    const Plays plays = board.GetPossiblePlays(Board::PLAYER_USER, dice, false);
    ASSERT_GT(plays.Count(), 0);
    const Play& first = plays.Get(0);
    EXPECT_EQ(first.movePattern(), "f13t10d3-f13t10d3-f10t7d3-f10t7d3-");
    std::vector<bool> hits;
    for (const Move& move : first) {
        hits.push_back(move.hit);
    }
    EXPECT_EQ(hits, (std::vector<bool>{ true, false, false, false }));

    Board after = board;
    after.MoveChecker(Board::PLAYER_USER, first);
    // Applying the whole play moves the blot from 15 to the opponent's bar, index 25. The 0x13 is
    // the user's unlisted checkers, counted as borne off: 15 - 2.
    EXPECT_EQ(BoardText(after), "u:7x2,0x13 o:25x1,6x2,0x12");
}

TEST(RulesBoardTest, MoveCheckerAppliesMovesAndHits)
{
    struct Row {
        Move move;
        const char* expected;
    };
    // Each row starts from a fresh board, and Move takes from, to, hit and die in that order. The
    // 6 passes over the blot on the user's 10 without touching it. The last three rows must leave
    // the board unchanged: a move onto its own point, a move to the bar and a default move.
    const Row rows[] = {
        { Move(13, 10, true, 3), "u:13x1,10x1,0x13 o:25x1,6x2,0x12" },
        { Move(13, 7, false, 6), "u:13x1,7x1,0x13 o:15x1,6x2,0x12" },
        { Move(13, 13, false, 0), "u:13x2,0x13 o:15x1,6x2,0x12" },
        { Move(13, Board::BAR, false, 0), "u:13x2,0x13 o:15x1,6x2,0x12" },
        { Move(), "u:13x2,0x13 o:15x1,6x2,0x12" },
    };
    for (const Row& row : rows) {
        Board board = ParseBoard("u:13x2 o:15x1,6x2");
        board.MoveChecker(Board::PLAYER_USER, row.move);
        EXPECT_EQ(BoardText(board), row.expected) << row.move.fromPip << " to " << row.move.toPip;
    }

    // A second move onto a point whose blot was hit is a plain move, and a bear-off adds to index 0.
    Board board = ParseBoard("u:13x2,5x1,2x1 o:15x1,6x2");
    // The three moves run on one board, so order matters: the hit empties the user's 10 of the
    // opponent before the second checker arrives.
    board.MoveChecker(Board::PLAYER_USER, Move(13, 10, true, 3));
    board.MoveChecker(Board::PLAYER_USER, Move(13, 10, false, 3));
    // Bearing off from 2 with a 6 would not be a legal play while checkers stand on 10 and 5.
    // MoveChecker applies it all the same: legality is the generator's job, and the borne-off
    // count goes from 11 to 12.
    board.MoveChecker(Board::PLAYER_USER, Move(2, Board::BEAR_OFF, false, 6));
    EXPECT_EQ(BoardText(board), "u:10x2,5x1,0x12 o:25x1,6x2,0x12");
    // The opponent hits in its own numbering: its index 20 is the user's 5.
    board.MoveChecker(Board::PLAYER_OPPONENT, Move(25, 20, false, 5));
    // The opponent's move was passed with its hit flag false, yet the user's lone checker on 5 is
    // now on 25. MoveChecker therefore takes hits from the board itself and not only from the
    // flag.
    EXPECT_EQ(BoardText(board), "u:25x1,10x2,0x12 o:20x1,6x2,0x12");
}

// In a pattern each move is written as from, to and die and closed by a hyphen, which is why an
// empty play gives an empty string. ToString leaves the dice out and ends in a space, even for an
// empty play.
TEST(RulesBoardTest, TextForms)
{
    EXPECT_EQ(
        MakePlay({ Move(25, 20, false, 5), Move(20, 16, false, 4) }).movePattern(), "f25t20d5-f20t16d4-");
    // The pattern keeps the die that was used, 5, and not the 3 pips the checker travels.
    EXPECT_EQ(Play(Move(3, 0, false, 5)).movePattern(), "f3t0d5-");
    EXPECT_EQ(Play().movePattern(), "");
    EXPECT_EQ(MakePlay({ Move(24, 18, false, 6), Move(18, 13, false, 5) }).ToString(),
        "PLAY: [FROM: 24, TO: 18] [FROM: 18, TO: 13] ");
    EXPECT_EQ(Play().ToString(), "PLAY: ");
}

TEST(RulesBoardTest, PlayEditsCompareMovesByFromAndTo)
{
    // Prepend and Add work on opposite ends, so the first and last moves are now both 24 to 18
    // with different dice, which sets up the removal below. The hit on the first leaves no trace
    // in the pattern.
    Play play(Move(13, 8, false, 5));
    play.Prepend(Move(24, 18, true, 6));
    play.Add(Move(24, 18, false, 2));
    EXPECT_EQ(play.movePattern(), "f24t18d6-f13t8d5-f24t18d2-");
    EXPECT_EQ(play.CountMoves(), 3);
    // Hit flag and die both differ from the stored move and it is still found; another target
    // point is enough to miss.
    EXPECT_TRUE(play.Contains(Move(13, 8, true, 1)));
    EXPECT_FALSE(play.Contains(Move(13, 7, false, 5)));
    play.Remove(Move(24, 18, false, 0));
    EXPECT_EQ(play.movePattern(), "f24t18d6-f13t8d5-") << "the last matching move goes";
    // Removing a move the play does not hold is no error and leaves the count at two.
    play.Remove(Move(6, 1, false, 5));
    EXPECT_EQ(play.CountMoves(), 2);
    EXPECT_EQ(play.GetMove(1).toPip, 8);
    EXPECT_THROW(play.GetMove(2), std::logic_error);
    // These two bring the play to four moves, as many as a double allows, so a fifth is refused at
    // either end.
    play.Add(Move(8, 5, false, 3));
    play.Add(Move(5, 2, false, 3));
    EXPECT_THROW(play.Add(Move(2, 0, false, 3)), std::logic_error);
    EXPECT_THROW(play.Prepend(Move(2, 0, false, 3)), std::logic_error);
}

TEST(RulesBoardTest, MovementsKeepPositiveDiceInOrder)
{
    // Only the 5 and the 2 survive from the slots. Reversing gives 2, 5, and removing the first
    // leaves 5.
    const std::array<int, 4> slots = { 0, 5, -1, 2 };
    Board::Movements dice(slots);
    EXPECT_EQ(dice.number(), 2);
    EXPECT_EQ(dice.getFirst(), 5);
    dice.reverse();
    EXPECT_EQ(dice.getFirst(), 2);
    dice.removeFirst();
    EXPECT_EQ(dice.number(), 1);
    EXPECT_EQ(dice.getFirst(), 5);
    // The copy has its own dice: it still holds one after the original is emptied, so one can be
    // used up without disturbing the other.
    const Board::Movements copy(dice);
    dice.removeFirst();
    EXPECT_EQ(dice.number(), 0);
    EXPECT_EQ(copy.number(), 1);
    EXPECT_THROW(dice.getFirst(), std::logic_error);
    const std::array<int, 5> tooMany = { 1, 1, 1, 1, 1 };
    EXPECT_THROW(Board::Movements{ tooMany }, std::logic_error);
}

// A pair of plays and whether they count as the same. The name is shown only in failure messages,
// so it may contain spaces.
struct MatchCase {
    const char* name;
    std::vector<Move> receiver;
    std::vector<Move> other;
    bool expected;
};

TEST(RulesBoardTest, PlaysMatch)
{
    // Two plays match when they hold the same from and to pairs, repeats included, in whatever
    // order. Two-move plays also match when each is one checker's trip between the same ends with
    // no hit: 24-18-13 equals 24-19-13. A hit on the way breaks this because the boards then
    // differ. Sharing the first start and the last target is not enough: 13-7 with 8-3 and 13-8
    // with 9-3 are separate checkers. With three moves the trip rule does not apply.
    const MatchCase rows[] = {
        { "both empty", {}, {}, true },
        { "different lengths", { Move(24, 18, false, 6) }, { Move(24, 18, false, 6), Move(18, 13, false, 5) },
            false },
        { "same moves in another order and with other dice", { Move(13, 7, false, 6), Move(13, 8, false, 5) },
            { Move(13, 8, true, 5), Move(13, 7, false, 1) }, true },
        { "one checker through another point", { Move(24, 18, false, 6), Move(18, 13, false, 5) },
            { Move(24, 19, false, 5), Move(19, 13, false, 6) }, true },
        { "a hit on the way", { Move(24, 18, true, 6), Move(18, 13, false, 5) },
            { Move(24, 19, false, 5), Move(19, 13, false, 6) }, false },
        { "a hit on the other play's way", { Move(24, 18, false, 6), Move(18, 13, false, 5) },
            { Move(24, 19, true, 5), Move(19, 13, false, 6) }, false },
        { "two checkers, not one trip", { Move(13, 7, false, 6), Move(8, 3, false, 5) },
            { Move(13, 8, false, 5), Move(9, 3, false, 6) }, false },
        { "one trip against two checkers", { Move(2, 1, false, 1), Move(1, 0, false, 1) },
            { Move(2, 0, false, 2), Move(1, 0, false, 1) }, false },
        { "four moves with repeats",
            { Move(8, 5, false, 3), Move(8, 5, false, 3), Move(5, 2, false, 3), Move(5, 2, false, 3) },
            { Move(8, 5, false, 3), Move(5, 2, false, 3), Move(8, 5, false, 3), Move(5, 2, false, 3) },
            true },
        { "four moves, other repeats",
            { Move(8, 5, false, 3), Move(8, 5, false, 3), Move(5, 2, false, 3), Move(5, 2, false, 3) },
            { Move(8, 5, false, 3), Move(8, 5, false, 3), Move(8, 5, false, 3), Move(5, 2, false, 3) },
            false },
        { "three moves through other points",
            { Move(24, 18, false, 6), Move(18, 13, false, 5), Move(6, 1, false, 5) },
            { Move(24, 19, false, 5), Move(19, 13, false, 6), Move(6, 1, false, 5) }, false },
    };
    for (const MatchCase& row : rows) {
        const Play receiver = MakePlay(row.receiver);
        const Play other = MakePlay(row.other);
        EXPECT_EQ(receiver.matches(other), row.expected) << row.name;
        // Matching must be symmetric, or the duplicates removed would depend on which play was
        // listed first.
        EXPECT_EQ(other.matches(receiver), row.expected) << row.name << " (swapped)";
        Plays list;
        list.Add(receiver);
        EXPECT_EQ(list.Contains(other), row.expected) << row.name;
        // The list now holds both plays. Removing duplicates must keep the earlier of a matching
        // pair, so the receiver stays at index 0 whether one play or two remain.
        list.Add(other);
        list.RemoveDuplicatePlays();
        EXPECT_EQ(list.Count(), row.expected ? 1 : 2) << row.name;
        EXPECT_EQ(list.Get(0).movePattern(), receiver.movePattern()) << row.name;
    }
}

TEST(RulesBoardTest, PlaysListEdits)
{
    Plays first;
    first.Add(Play(Move(13, 8, false, 5)));
    first.Add(Play(Move(8, 3, false, 5)));
    Plays second;
    second.Add(Play(Move(6, 1, false, 5)));
    // The second list is appended before the prepend, so its play must gain the 24 to 18 in the
    // first list while the original list keeps its single move.
    first.Add(second);
    first.PrependAll(Move(24, 18, false, 6));
    EXPECT_THAT(
        Patterns(first), ElementsAreArray({ "f24t18d6-f13t8d5-", "f24t18d6-f8t3d5-", "f24t18d6-f6t1d5-" }));
    EXPECT_EQ(Patterns(second), std::vector<std::string>{ "f6t1d5-" }) << "appending copies the plays";
    EXPECT_THROW(first.Get(3), std::logic_error);
}

TEST(RulesBoardTest, RemoveIncompletePlays)
{
    struct Row {
        const char* name;
        std::vector<Play> plays;
        std::vector<std::string> expected;
    };
    // The longest play sets the length to keep: with two-move plays present, the single moves go.
    // When one move is the most, distance decides: 3 to 0 with a 6 covers 3 pips and loses to the
    // moves of 4. Ties stay in their listed order.
    const Row rows[] = {
        { "empty", {}, {} },
        { "keeps the longest in order",
            { Play(Move(13, 8, false, 5)), MakePlay({ Move(13, 7, false, 6), Move(7, 2, false, 5) }),
                Play(Move(6, 0, false, 6)), MakePlay({ Move(8, 2, false, 6), Move(8, 3, false, 5) }) },
            { "f13t7d6-f7t2d5-", "f8t2d6-f8t3d5-" } },
        // A bear-off counts the pips moved, not the die.
        { "one die: the farthest moves",
            { Play(Move(3, 0, false, 6)), Play(Move(9, 5, false, 4)), Play(Move(4, 0, false, 4)),
                Play(Move(8, 4, false, 4)) },
            { "f9t5d4-", "f4t0d4-", "f8t4d4-" } },
    };
    for (const Row& row : rows) {
        Plays plays;
        for (const Play& play : row.plays) {
            plays.Add(play);
        }
        plays.removeIncompletePlays();
        EXPECT_THAT(Patterns(plays), ElementsAreArray(row.expected)) << row.name;
    }
}

TEST(RulesBoardTest, FindAllPlaysListsShortPlaysToo)
{
    // FindAllPlays uses the dice only in the order given. With the 6 first the checker leaves the
    // board and the 1 has nothing to move, so a one-move play is listed. With the 1 first it steps
    // to 5 and then comes off with the 6.
    const Board board = ParseBoard("u:6x1 o:6x2");
    const std::array<int, 2> sixOne = { 6, 1 };
    EXPECT_THAT(Patterns(Board::FindAllPlays(board, Board::PLAYER_USER, Board::Movements(sixOne))),
        ElementsAreArray({ "f6t0d6-" }));
    const std::array<int, 2> oneSix = { 1, 6 };
    EXPECT_THAT(Patterns(Board::FindAllPlays(board, Board::PLAYER_USER, Board::Movements(oneSix))),
        ElementsAreArray({ "f6t5d1-f5t0d6-" }));
    // No dice gives an empty list, not a list holding one empty play.
    EXPECT_EQ(Board::FindAllPlays(board, Board::PLAYER_USER, Board::Movements({})).Count(), 0);
}

TEST(RulesBoardTest, CallerFaultsThrow)
{
    // One board serves the refused calls below, so its final text shows whether one of them
    // changed it. Move(6, 30) is the telling case: the target has to be checked before the checker
    // is lifted, or the 6 would be left with four.
    Board board = ParseBoard(OPENING);
    const std::array<int, 4> dice = { 6, 5, -1, -1 };
    EXPECT_THROW(board.GetPossiblePlays(2, dice, false), std::logic_error);
    EXPECT_THROW(board.MoveChecker(-1, Move(13, 8, false, 5)), std::logic_error);
    EXPECT_THROW(board.MoveChecker(Board::PLAYER_USER, Move(26, 20, false, 6)), std::logic_error);
    EXPECT_THROW(board.MoveChecker(Board::PLAYER_USER, Move(6, 30, false, 6)), std::logic_error);
    EXPECT_THROW(board.MoveChecker(Board::PLAYER_USER, Move(20, 15, false, 5)), std::logic_error)
        << "no checker on 20";
    EXPECT_THROW(board.MoveChecker(Board::PLAYER_OPPONENT, Move(Board::BAR, 20, false, 5)), std::logic_error)
        << "nobody on the bar";
    // A die above 6 is refused when plays are requested, and the 9 below is refused while the play
    // is being built.
    const std::array<int, 2> seven = { 7, 1 };
    EXPECT_THROW(board.GetPossiblePlays(Board::PLAYER_USER, seven, false), std::logic_error);
    EXPECT_THROW(Play(Move(13, 8, false, 9)), std::logic_error);
    EXPECT_EQ(BoardText(board), "u:24x2,13x5,8x3,6x5 o:24x2,13x5,8x3,6x5")
        << "a refused call changes nothing";
}

TEST(RulesBoardTest, OpposingPlayer)
{
    EXPECT_EQ(Board::GetOpposingPlayer(Board::PLAYER_USER), Board::PLAYER_OPPONENT);
    EXPECT_EQ(Board::GetOpposingPlayer(Board::PLAYER_OPPONENT), Board::PLAYER_USER);
}

} // namespace
} // namespace match
