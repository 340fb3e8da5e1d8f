// The rules engine against two plain references on many seeded random positions: a brute-force
// generator of the positions the rules of backgammon allow, and a word-for-word recursion with board
// copies that fixes the exact list order and filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "match/Board.h"
#include "tests/match/BoardText.h"

namespace match {
namespace {

using test::BoardText;
using Move = Board::Move;
using Play = Board::Play;
using Plays = Board::Plays;
using Dice = std::array<int, 4>;

constexpr unsigned BASE_SEED = 20261227;

// ---- Rules reference: every order of the dice, every source, then the maximal-dice and higher-die
// rules, on whole positions.

bool AllHome(const Board::Counts& own)
{
    int home = 0;
    for (int index = 0; index <= Board::INNER_END; ++index) {
        home += own[index];
    }
    return home == Board::NUM_CHECKERS;
}

std::optional<Move> RuleMove(const Board& board, int player, int from, int die)
{
    const Board::Counts& own = board.checkers[player];
    const Board::Counts& other = board.checkers[1 - player];
    if (from < 1 || from > Board::BAR || own[from] == 0) {
        return std::nullopt;
    }
    if (own[Board::BAR] > 0 && from != Board::BAR) {
        return std::nullopt; // a checker on the bar enters first
    }
    const int to = from - die;
    if (to >= 1) {
        const int opposing = other[25 - to];
        if (opposing >= 2) {
            return std::nullopt;
        }
        return Move(from, to, opposing == 1, die);
    }
    if (!AllHome(own)) {
        return std::nullopt;
    }
    if (to < 0) {
        for (int higher = from + 1; higher <= Board::BAR; ++higher) {
            if (own[higher] > 0) {
                return std::nullopt; // a larger die bears off only the farthest checker
            }
        }
    }
    return Move(from, 0, false, die);
}

std::vector<int> PositiveDice(const Dice& dice)
{
    std::vector<int> positive;
    std::copy_if(dice.begin(), dice.end(), std::back_inserter(positive), [](int die) { return die > 0; });
    return positive;
}

// A position packed four bits a count, cheap to keep in sets by the thousand.
using FlatBoard = std::array<std::uint64_t, 4>;
using PositionSet = std::set<FlatBoard>;

FlatBoard Flat(const Board& board)
{
    FlatBoard flat{};
    for (int i = 0; i < 2 * Board::NUM_INDICES; ++i) {
        const auto count
            = static_cast<std::uint64_t>(board.checkers[i / Board::NUM_INDICES][i % Board::NUM_INDICES]);
        flat[i / 16] |= count << (4 * (i % 16));
    }
    return flat;
}

Board Unflat(const FlatBoard& flat)
{
    Board board;
    for (int i = 0; i < 2 * Board::NUM_INDICES; ++i) {
        board.checkers[i / Board::NUM_INDICES][i % Board::NUM_INDICES]
            = static_cast<int>(flat[i / 16] >> (4 * (i % 16)) & 15);
    }
    return board;
}

// The positions reached by playing the dice in this order as far as they go, and how many were played.
std::pair<int, PositionSet> Deepest(const Board& board, int player, const std::vector<int>& order)
{
    PositionSet reached = { Flat(board) };
    int played = 0;
    for (const int die : order) {
        PositionSet next;
        for (const FlatBoard& flat : reached) {
            const Board position = Unflat(flat);
            for (int from = 1; from <= Board::BAR; ++from) {
                if (const auto move = RuleMove(position, player, from, die)) {
                    Board after = position;
                    after.MoveChecker(player, *move);
                    next.insert(Flat(after));
                }
            }
        }
        if (next.empty()) {
            break;
        }
        reached = std::move(next);
        ++played;
    }
    return { played, reached };
}

// The positions a player may reach: use as many dice as possible, in any order; when only one of two
// different dice can be used, the higher one if it can.
PositionSet AllowedPositions(const Board& board, int player, const Dice& dice)
{
    std::vector<int> order = PositiveDice(dice);
    std::sort(order.begin(), order.end(), std::greater<>());
    std::vector<std::pair<int, PositionSet>> results;
    do {
        results.push_back(Deepest(board, player, order));
    } while (std::prev_permutation(order.begin(), order.end()));
    int most = 0;
    for (const auto& result : results) {
        most = std::max(most, result.first);
    }
    PositionSet allowed;
    for (const auto& [played, positions] : results) {
        if (played == most) {
            allowed.insert(positions.begin(), positions.end());
            if (most == 1) {
                break; // the orders start with the highest die
            }
        }
    }
    return allowed;
}

// ---- Word-for-word reference of the enumeration and its filters.

Plays LiteralFindAllPlays(const Board& board, int player, const Board::Movements& dice)
{
    Plays plays;
    if (dice.number() == 0) {
        return plays;
    }
    const int die = dice.getFirst();
    const Board::Counts& own = board.checkers[player];
    const Board::Counts& other = board.checkers[Board::GetOpposingPlayer(player)];
    int lastCheckerPip = -1;
    for (int index = Board::BAR; index >= Board::BEAR_OFF && lastCheckerPip < 0; --index) {
        if (own[index] > 0) {
            lastCheckerPip = index;
        }
    }
    for (int source = Board::BAR; source > Board::BEAR_OFF; --source) {
        if (own[Board::BAR] >= 1 && source != Board::BAR) {
            break;
        }
        if (own[source] == 0) {
            continue;
        }
        int target = source - die;
        bool hit = false;
        if (target > 0 && target < 25) {
            if (other[25 - target] >= 2) {
                continue;
            }
            hit = other[25 - target] == 1;
        } else if (AllHome(own) && (die == source || (die > source && source == lastCheckerPip))) {
            target = Board::BEAR_OFF;
        } else {
            continue;
        }
        const Move move(source, target, hit, die);
        if (dice.number() > 1) {
            Board copy(board);
            copy.MoveChecker(player, move);
            Board::Movements rest(dice);
            rest.removeFirst();
            Plays continued = LiteralFindAllPlays(copy, player, rest);
            if (continued.Count() > 0) {
                continued.PrependAll(move);
                plays.Add(continued);
                continue;
            }
        }
        plays.Add(Play(move));
    }
    return plays;
}

// The filters applied to both passes of the enumeration.
std::vector<Play> LiteralFilters(const Plays& found, bool removeDuplicates)
{
    int maxMoves = 0;
    for (const Play& play : found) {
        maxMoves = std::max(maxMoves, play.CountMoves());
    }
    std::vector<Play> plays;
    for (const Play& play : found) {
        if (play.CountMoves() == maxMoves) {
            plays.push_back(play);
        }
    }
    if (maxMoves == 1) {
        int maxDistance = 0;
        for (const Play& play : plays) {
            maxDistance = std::max(maxDistance, play.GetMove(0).fromPip - play.GetMove(0).toPip);
        }
        std::erase_if(plays,
            [&](const Play& play) { return play.GetMove(0).fromPip - play.GetMove(0).toPip != maxDistance; });
    }
    if (removeDuplicates) {
        std::vector<Play> kept;
        for (const Play& play : plays) {
            if (std::none_of(
                    kept.begin(), kept.end(), [&](const Play& earlier) { return earlier.matches(play); })) {
                kept.push_back(play);
            }
        }
        plays = kept;
    }
    return plays;
}

std::string Described(const Play& play)
{
    std::string text;
    for (const Move& move : play) {
        text += std::to_string(move.fromPip) + "/" + std::to_string(move.toPip) + (move.hit ? "* " : " ");
    }
    return text;
}

std::string Described(const std::vector<Play>& plays)
{
    std::string text;
    for (const Play& play : plays) {
        text += "\n  " + play.movePattern() + " " + Described(play);
    }
    return text;
}

bool SamePlay(const Play& left, const Play& right)
{
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](const Move& a, const Move& b) {
        return a.fromPip == b.fromPip && a.toPip == b.toPip && a.hit == b.hit && a.diceNumber == b.diceNumber;
    });
}

// Both lists hold the same plays, move for move (dice and hits included), in the same order.
void ExpectSameList(const Plays& actual, const std::vector<Play>& expected, const char* what)
{
    const std::vector<Play> listed(actual.begin(), actual.end());
    if (!std::equal(listed.begin(), listed.end(), expected.begin(), expected.end(), SamePlay)) {
        ADD_FAILURE() << what << " lists:" << Described(listed) << "\ninstead of:" << Described(expected);
    }
}

// ---- Random positions, built to reach every rule often: blocks and primes, blots, checkers on the
// bar, bear-offs with few checkers left. Each side stacks its checkers on a few points, as in play.

class PositionMaker {
public:
    explicit PositionMaker(unsigned seed)
        : random(seed)
    {
    }

    Board Make()
    {
        Board board;
        Board::Counts& opponent = board.checkers[Board::PLAYER_OPPONENT];
        const int primeStart = Pick(1, 19);
        switch (Pick(0, 2)) {
        case 0:
            Spread(opponent, Points(board, 1, 24, Pick(2, 7), false));
            break;
        case 1:
            Spread(opponent,
                { primeStart, primeStart + 1, primeStart + 2, primeStart + 3, primeStart + 4,
                    primeStart + 5 });
            break;
        default:
            Spread(opponent, Points(board, 1, 8, Pick(2, 5), false));
            break;
        }
        Board::Counts& user = board.checkers[Board::PLAYER_USER];
        switch (Pick(0, 4)) {
        case 0:
            Spread(user, Points(board, 1, 24, Pick(1, 7), true));
            break;
        case 1:
            Spread(user, Points(board, 1, Board::INNER_END, Pick(1, 4), true));
            break;
        case 2: // bearing off soon: a few checkers still on their way home
            Spread(user, Points(board, 1, Board::INNER_END, Pick(1, 4), true));
            MoveSome(user, Points(board, 7, 14, Pick(1, 2), true));
            break;
        case 3:
            Spread(user, Points(board, 13, 24, Pick(1, 4), true));
            break; // far behind
        default:
            Spread(user, Points(board, 1, 12, Pick(1, 5), true));
            break;
        }
        // Now and then a checker or two of either side on the bar.
        for (Board::Counts* side : { &user, &opponent }) {
            if (Pick(0, 3) == 0) {
                MoveSome(*side, { Board::BAR });
            }
        }
        return board;
    }

    int Pick(int lowest, int highest) { return std::uniform_int_distribution<int>(lowest, highest)(random); }

private:
    // Up to `count` distinct points of the range; for the user only points the opponent does not hold.
    std::vector<int> Points(const Board& board, int lowest, int highest, int count, bool forUser)
    {
        std::vector<int> points;
        for (int attempt = 0; attempt < 4 * count && static_cast<int>(points.size()) < count; ++attempt) {
            const int point = Pick(lowest, highest);
            const bool taken = forUser && board.checkers[Board::PLAYER_OPPONENT][25 - point] > 0;
            if (!taken && std::find(points.begin(), points.end(), point) == points.end()) {
                points.push_back(point);
            }
        }
        return points;
    }

    // Places all fifteen checkers on the points, some borne off.
    void Spread(Board::Counts& side, const std::vector<int>& points)
    {
        const int off = points.empty() ? Board::NUM_CHECKERS : Pick(0, 2) == 0 ? Pick(0, 12) : 0;
        side[Board::BEAR_OFF] = off;
        for (int i = off; i < Board::NUM_CHECKERS; ++i) {
            ++side[points[Pick(0, static_cast<int>(points.size()) - 1)]];
        }
    }

    // Moves one to three checkers from the side's other indices onto the given ones.
    void MoveSome(Board::Counts& side, const std::vector<int>& targets)
    {
        for (int moved = Pick(1, 3); moved > 0 && !targets.empty(); --moved) {
            std::vector<int> sources;
            for (int index = 0; index < Board::BAR; ++index) {
                if (side[index] > 0) {
                    sources.push_back(index);
                }
            }
            if (sources.empty()) {
                return;
            }
            --side[sources[Pick(0, static_cast<int>(sources.size()) - 1)]];
            ++side[targets[Pick(0, static_cast<int>(targets.size()) - 1)]];
        }
    }

    std::mt19937 random;
};

// Every roll's slots, as the dice roller fills them, and slots with some dice already used.
std::vector<Dice> Rolls(PositionMaker& maker)
{
    std::vector<Dice> rolls;
    for (int high = 1; high <= 6; ++high) {
        for (int low = 1; low <= high; ++low) {
            rolls.push_back(high == low ? Dice{ high, high, high, high } : Dice{ high, low, -1, -1 });
        }
    }
    const int die = maker.Pick(1, 6);
    rolls.push_back({ 0, die, -1, -1 });
    rolls.push_back({ die, 0, die, 0 });
    rolls.push_back({ 0, die, die, die });
    return rolls;
}

void CheckEachMoveFollowsTheRules(const Board& board, int player, const Dice& dice, const Play& play)
{
    Dice unused = dice;
    Board position = board;
    for (const Move& move : play) {
        const auto expected = RuleMove(position, player, move.fromPip, move.diceNumber);
        ASSERT_TRUE(expected.has_value()) << Described(play) << "moves illegally";
        EXPECT_EQ(expected->toPip, move.toPip) << Described(play);
        EXPECT_EQ(expected->hit, move.hit) << Described(play);
        const auto die = std::find(unused.begin(), unused.end(), move.diceNumber);
        ASSERT_NE(die, unused.end()) << Described(play) << "uses a die not rolled";
        *die = 0;
        position.MoveChecker(player, move);
    }
}

PositionSet Reached(const Board& board, int player, const Plays& plays)
{
    PositionSet reached;
    for (const Play& play : plays) {
        Board after = board;
        after.MoveChecker(player, play);
        reached.insert(Flat(after));
    }
    return reached;
}

// Runs `check` on `positions` seeded random positions with every roll, for a random side. A failure
// names the seed, the position and the dice, and ends the run.
template <typename Check> void ForEachRandomCase(int positions, unsigned firstSeed, Check check)
{
    for (int i = 0; i < positions; ++i) {
        const unsigned seed = firstSeed + i;
        PositionMaker maker(seed);
        const Board board = maker.Make();
        const int player = maker.Pick(0, 1);
        for (const Dice& dice : Rolls(maker)) {
            SCOPED_TRACE(testing::Message()
                << "seed " << seed << ", " << BoardText(board) << ", player " << player << ", dice "
                << dice[0] << " " << dice[1] << " " << dice[2] << " " << dice[3]);
            check(board, player, dice);
            if (testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

TEST(BoardReferenceTest, PlaysReachExactlyThePositionsTheRulesAllow)
{
    ForEachRandomCase(400, BASE_SEED, [](const Board& board, int player, const Dice& dice) {
        const Plays all = board.GetPossiblePlays(player, dice, false);
        for (const Play& play : all) {
            CheckEachMoveFollowsTheRules(board, player, dice, play);
            if (testing::Test::HasFailure()) {
                return;
            }
        }
        const PositionSet allowed = AllowedPositions(board, player, dice);
        const PositionSet reached = Reached(board, player, all);
        if (all.Count() == 0) {
            EXPECT_EQ(allowed, PositionSet{ Flat(board) }) << "no play listed although a move exists";
        } else {
            EXPECT_EQ(reached, allowed);
        }
        EXPECT_EQ(Reached(board, player, board.GetPossiblePlays(player, dice, true)), reached)
            << "removing duplicates lost a position";
    });
}

TEST(BoardReferenceTest, PlaysComeInTheOrderOfTheRecursionAndItsFilters)
{
    ForEachRandomCase(150, BASE_SEED + 100000, [](const Board& board, int player, const Dice& dice) {
        Board::Movements movements(dice);
        Plays found = LiteralFindAllPlays(board, player, movements);
        ExpectSameList(
            Board::FindAllPlays(board, player, movements), { found.begin(), found.end() }, "FindAllPlays");
        if (movements.number() <= 2) {
            movements.reverse();
            found.Add(LiteralFindAllPlays(board, player, movements));
        }
        ExpectSameList(
            board.GetPossiblePlays(player, dice, false), LiteralFilters(found, false), "with duplicates");
        ExpectSameList(
            board.GetPossiblePlays(player, dice, true), LiteralFilters(found, true), "without duplicates");
    });
}

TEST(BoardReferenceTest, ListFiltersMatchTheirPlainForms)
{
    ForEachRandomCase(200, BASE_SEED + 200000, [](const Board& board, int player, const Dice& dice) {
        Board::Movements movements(dice);
        Plays plays = Board::FindAllPlays(board, player, movements);
        if (movements.number() <= 2) {
            movements.reverse();
            plays.Add(Board::FindAllPlays(board, player, movements));
        }
        plays.removeIncompletePlays();
        ExpectSameList(
            board.GetPossiblePlays(player, dice, false), { plays.begin(), plays.end() }, "with duplicates");
        plays.RemoveDuplicatePlays();
        ExpectSameList(
            board.GetPossiblePlays(player, dice, true), { plays.begin(), plays.end() }, "without duplicates");
    });
}

} // namespace
} // namespace match
