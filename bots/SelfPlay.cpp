// Bot-against-bot games on the rules engine.
#include "bots/SelfPlay.h"

#include <memory>
#include <string>

#include "bots/MegaDecisions.h"
#include "platform/engine/Random.h"

namespace bots {
namespace {

using match::Board;

// Plays whole games between two MegaDecisions objects. PlayGame holds one board with side 0 as the
// user and side 1 as the opponent. Each turn MoverView shows it with the mover as the opponent,
// ChoosePlay picks from that view, and the play is applied to the real board under PlayerOf. The
// dice and each side's choices have generators of their own, all seeded from the one seed.
constexpr int DIE_MIN = 1;
constexpr int DIE_MAX = 7; // excluded
constexpr int UNUSED_SLOT = -1;

std::array<int, 4> RollDice(engine::Random& dice)
{
    const int first = dice.Range(DIE_MIN, DIE_MAX);
    const int second = dice.Range(DIE_MIN, DIE_MAX);
    // A double is played four times, so 3 and 3 fill all four slots; otherwise the last two are
    // marked unused.
    if (first == second) {
        return { first, first, first, first };
    }
    return { first, second, UNUSED_SLOT, UNUSED_SLOT };
}

int PlayerOf(int side)
{
    return side == 0 ? Board::PLAYER_USER : Board::PLAYER_OPPONENT;
}

// The position as the side to move sees it, with itself as the bot.
Board MoverView(const Board& board, int side)
{
    // Each side counts points in its own numbering, so exchanging the two sets of counts is
    // enough. A play chosen in the exchanged view needs no conversion before it is applied to the
    // real board.
    return side == 1 ? board
                     : Board(board.checkers[Board::PLAYER_OPPONENT], board.checkers[Board::PLAYER_USER]);
}

} // namespace

Board SelfPlay::Opening()
{
    // Five on 6, three on 8, five on 13 and two on 24, for each side in its own numbering.
    constexpr Board::Counts SIDE
        = { 0, 0, 0, 0, 0, 0, 5, 0, 3, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0 };
    return Board(SIDE, SIDE);
}

std::uint64_t SelfPlay::PlayHash(const Board::Play& play)
{
    constexpr std::uint64_t FNV_OFFSET = 14695981039346656037ULL;
    constexpr std::uint64_t FNV_PRIME = 1099511628211ULL;
    std::uint64_t hash = FNV_OFFSET;
    for (const char c : play.movePattern()) {
        hash = (hash ^ static_cast<unsigned char>(c)) * FNV_PRIME;
    }
    return hash;
}

SelfPlay::Result SelfPlay::PlayGame(std::array<int, 2> levels, std::uint64_t seed, const Observer& observer)
{
    // The seeds are taken in a fixed order: dice, side 0, side 1. Because the streams are
    // separate, a level that draws more random numbers for its choices does not shift the dice.
    engine::Random seeds(seed);
    engine::Random dice(seeds.NextBits());
    std::array<engine::Random, 2> choices{ engine::Random(seeds.NextBits()),
        engine::Random(seeds.NextBits()) };
    std::array<std::unique_ptr<MegaDecisions>, 2> bots{ std::make_unique<MegaDecisions>(
                                                            levels[0], choices[0]),
        std::make_unique<MegaDecisions>(levels[1], choices[1]) };

    Result result;
    result.board = Opening();

    // The opening roll: one die each until they differ; the higher starts and plays both.
    std::array<int, 4> roll{};
    do {
        // Equal dice are thrown again, so the first roll is never a double. A 3 against a 5 lets
        // side 1 start with 3 and 5.
        roll = { dice.Range(DIE_MIN, DIE_MAX), dice.Range(DIE_MIN, DIE_MAX), UNUSED_SLOT, UNUSED_SLOT };
    } while (roll[0] == roll[1]);
    int side = roll[0] > roll[1] ? 0 : 1;

    while (result.turns < MAX_TURNS) {
        ++result.turns;
        const Board view = MoverView(result.board, side);
        const std::optional<Board::Play> chosen
            = bots[static_cast<std::size_t>(side)]->ChoosePlay(view, roll);
        if (observer) {
            // The observer runs before the board changes. Decision refers to locals of this turn,
            // so it must not be kept after the call.
            observer(Decision{ side, view, roll, chosen });
        }
        if (chosen) {
            ++result.playsChosen;
            // The sum wraps modulo 2^64 and does not depend on the order of the plays.
            result.playsHash += PlayHash(*chosen);
            result.board.MoveChecker(PlayerOf(side), *chosen);
        }
        // Only the mover can have borne off its last checker, so one side is checked. If the turn
        // limit ends the loop instead, the winner stays -1.
        if (result.board.checkers[PlayerOf(side)][Board::BEAR_OFF] == Board::NUM_CHECKERS) {
            result.winner = side;
            break;
        }
        side = 1 - side;
        roll = RollDice(dice);
    }
    return result;
}

} // namespace bots
