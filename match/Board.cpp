// The rules engine's play generator, filters and move application. Generation walks the tree of
// moves on one working position that it changes and restores, so no step allocates or copies a board.
#include "match/Board.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <stdexcept>

namespace match {
namespace {

using Move = Board::Move;
using Play = Board::Play;

void Require(bool condition, const char* what)
{
    if (!condition) {
        throw std::logic_error(what);
    }
}

constexpr std::uint32_t Bit(int index)
{
    return std::uint32_t{ 1 } << index;
}

int HighestIndex(std::uint32_t mask)
{
    return 31 - std::countl_zero(mask);
}

// One player's side of the position as the search sees it. The opposing checkers only matter
// through the points they block and their blots, and a hit only ever removes a blot.
struct SearchState {
    SearchState(const Board& board, int player)
    {
        own = board.checkers[player];
        const Board::Counts& other = board.checkers[Board::GetOpposingPlayer(player)];
        for (int index = 1; index <= Board::BAR; ++index) {
            if (own[index] > 0) {
                occupied |= Bit(index);
            }
            if (index > Board::INNER_END) {
                outside += own[index];
            }
        }
        for (int point = 1; point < Board::BAR; ++point) {
            const int opposing = other[Board::BAR - point];
            if (opposing >= 2) {
                blocked |= Bit(point);
            } else if (opposing == 1) {
                blots |= Bit(point);
            }
        }
    }

    void SetDice(const Board::Movements& movements)
    {
        numDice = movements.number();
        for (int i = 0; i < numDice; ++i) {
            dice[i] = movements.Get(i);
        }
    }

    void Apply(const Move& move)
    {
        if (--own[move.fromPip] == 0) {
            occupied &= ~Bit(move.fromPip);
        }
        if (++own[move.toPip] == 1 && move.toPip != Board::BEAR_OFF) {
            occupied |= Bit(move.toPip);
        }
        if (move.fromPip > Board::INNER_END && move.toPip <= Board::INNER_END) {
            --outside;
        }
        if (move.hit) {
            blots &= ~Bit(move.toPip);
        }
    }

    void Undo(const Move& move)
    {
        if (--own[move.toPip] == 0) {
            occupied &= ~Bit(move.toPip);
        }
        if (++own[move.fromPip] == 1) {
            occupied |= Bit(move.fromPip);
        }
        if (move.fromPip > Board::INNER_END && move.toPip <= Board::INNER_END) {
            ++outside;
        }
        if (move.hit) {
            blots |= Bit(move.toPip);
        }
    }

    Board::Counts own{};
    std::uint32_t occupied = 0; // indices 1 to 25 holding a checker; a borne-off checker never moves
    std::uint32_t blocked = 0; // points held by two or more opposing checkers
    std::uint32_t blots = 0; // points with exactly one opposing checker
    int outside = 0; // checkers on the bar or above the home board
    std::array<int, Board::MAX_MOVES> dice{};
    int numDice = 0;
    std::array<Move, Board::MAX_MOVES> path{};
};

// Tries the die of this depth from every source, from the bar downwards, each move followed by its
// continuations. A move after which the next die cannot be used ends a play there. Returns whether
// any move was possible at this depth.
template <typename Sink> bool Search(SearchState& state, int depth, Sink& sink)
{
    const int die = state.dice[depth];
    std::uint32_t sources = state.own[Board::BAR] > 0 ? Bit(Board::BAR) : state.occupied;
    bool moved = false;
    while (sources != 0) {
        const int from = HighestIndex(sources);
        sources &= ~Bit(from);
        int to = from - die;
        bool hit = false;
        if (to > 0) {
            if (state.blocked & Bit(to)) {
                continue;
            }
            hit = (state.blots & Bit(to)) != 0;
        } else {
            // Bearing off: every checker home, and a larger die only from the farthest checker.
            if (state.outside > 0 || (to < 0 && HighestIndex(state.occupied) != from)) {
                continue;
            }
            to = Board::BEAR_OFF;
        }
        moved = true;
        Move& move = state.path[depth];
        move = Move(from, to, hit, die);
        state.Apply(move);
        if (depth + 1 == state.numDice || !Search(state, depth + 1, sink)) {
            sink(std::span<const Move>(state.path.data(), depth + 1));
        }
        state.Undo(move);
    }
    return moved;
}

// The remembered plays of a duplicate filter. Two plays match when they hold the same moves (by
// from and to) in any order, or when both carry one checker from the same index to the same point in
// two moves without hitting on the way; so a play is a duplicate exactly when one of its two keys was
// seen. Open addressing with an epoch per slot, so that clearing costs nothing.
class PlayKeys {
public:
    void Clear()
    {
        if (++epoch == 0) {
            std::fill(slots.begin(), slots.end(), Slot{});
            epoch = 1;
        }
        size = 0;
    }

    // True when no remembered play matches `play`; it is then remembered.
    bool Keep(const Play& play)
    {
        const Key moves = MovesKey(play);
        const bool travels = Travels(play);
        const Key travel = TravelKey(play);
        if (Find(moves) || (travels && Find(travel))) {
            return false;
        }
        Insert(moves);
        if (travels) {
            Insert(travel);
        }
        return true;
    }

private:
    struct Key {
        std::uint64_t bits = 0;
        std::uint32_t kind = 0; // number of moves, or TRAVEL
        bool operator==(const Key&) const = default;
    };
    struct Slot {
        Key key;
        std::uint32_t epoch = 0;
    };
    static constexpr std::uint32_t TRAVEL = Board::MAX_MOVES + 1;

    static std::uint64_t Packed(const Move& move)
    {
        assert(
            move.fromPip >= 0 && move.fromPip <= Board::BAR && move.toPip >= 0 && move.toPip <= Board::BAR);
        return static_cast<std::uint64_t>(move.fromPip) << 8 | static_cast<std::uint64_t>(move.toPip);
    }

    static Key MovesKey(const Play& play)
    {
        std::array<std::uint64_t, Board::MAX_MOVES> parts{};
        const int count = play.CountMoves();
        for (int i = 0; i < count; ++i) {
            parts[i] = Packed(play.GetMove(i));
        }
        std::sort(parts.begin(), parts.begin() + count);
        Key key{ 0, static_cast<std::uint32_t>(count) };
        for (int i = 0; i < count; ++i) {
            key.bits = key.bits << 16 | parts[i];
        }
        return key;
    }

    static bool Travels(const Play& play)
    {
        return play.CountMoves() == 2 && !play.GetMove(0).hit
            && play.GetMove(0).toPip == play.GetMove(1).fromPip;
    }

    static Key TravelKey(const Play& play)
    {
        if (play.CountMoves() < 2) {
            return Key{};
        }
        return Key{ static_cast<std::uint64_t>(play.GetMove(0).fromPip) << 8
                | static_cast<std::uint64_t>(play.GetMove(1).toPip),
            TRAVEL };
    }

    std::size_t SlotOf(const Key& key) const
    {
        const std::uint64_t mixed
            = (key.bits ^ (static_cast<std::uint64_t>(key.kind) << 59)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(mixed >> 32) & (slots.size() - 1);
    }

    bool Find(const Key& key) const
    {
        if (slots.empty()) {
            return false;
        }
        for (std::size_t i = SlotOf(key);; i = (i + 1) & (slots.size() - 1)) {
            if (slots[i].epoch != epoch) {
                return false;
            }
            if (slots[i].key == key) {
                return true;
            }
        }
    }

    void Insert(const Key& key)
    {
        if (2 * (size + 1) > slots.size()) {
            Grow();
        }
        std::size_t i = SlotOf(key);
        while (slots[i].epoch == epoch) {
            i = (i + 1) & (slots.size() - 1);
        }
        slots[i] = Slot{ key, epoch };
        ++size;
    }

    void Grow()
    {
        std::vector<Slot> old(std::max<std::size_t>(64, 2 * slots.size()));
        old.swap(slots);
        const std::uint32_t oldEpoch = epoch;
        epoch = 1;
        size = 0;
        for (const Slot& slot : old) {
            if (slot.epoch == oldEpoch) {
                Insert(slot.key);
            }
        }
    }

    std::vector<Slot> slots;
    std::size_t size = 0;
    std::uint32_t epoch = 1;
};

// Working memory reused by every generation on this thread.
struct Scratch {
    std::vector<Play> plays;
    PlayKeys keys;
};

Scratch& ThreadScratch()
{
    thread_local Scratch scratch;
    return scratch;
}

// Keeps the plays with the most moves; when that is one, those covering the most pips.
void KeepLongestAndFarthest(std::vector<Play>& plays)
{
    int maxMoves = 0;
    for (const Play& play : plays) {
        maxMoves = std::max(maxMoves, play.CountMoves());
    }
    std::erase_if(plays, [maxMoves](const Play& play) { return play.CountMoves() != maxMoves; });
    if (maxMoves != 1) {
        return;
    }
    const auto distance = [](const Play& play) { return play.GetMove(0).fromPip - play.GetMove(0).toPip; };
    int maxDistance = 0;
    for (const Play& play : plays) {
        maxDistance = std::max(maxDistance, distance(play));
    }
    std::erase_if(plays, [&](const Play& play) { return distance(play) != maxDistance; });
}

// Collects the plays of a search that use the most dice, dropping duplicates when asked. Plays of
// other lengths never match, so duplicates only need checking among the longest seen so far.
class LongestPlays {
public:
    LongestPlays(std::vector<Play>& kept, PlayKeys* duplicates)
        : plays(kept)
        , keys(duplicates)
    {
    }

    void operator()(std::span<const Move> moves)
    {
        const int count = static_cast<int>(moves.size());
        if (count < maxMoves) {
            return;
        }
        if (count > maxMoves) {
            maxMoves = count;
            plays.clear();
            if (keys != nullptr) {
                keys->Clear();
            }
        }
        const Play play(moves);
        if (keys == nullptr || keys->Keep(play)) {
            plays.push_back(play);
        }
    }

private:
    std::vector<Play>& plays;
    PlayKeys* keys;
    int maxMoves = 0;
};

} // namespace

Board::Movements::Movements(std::span<const int> diceNumbers)
{
    for (const int die : diceNumbers) {
        if (die > 0) {
            Require(count < MAX_MOVES, "Board: more than four dice");
            numbers[count++] = die;
        }
    }
}

int Board::Movements::getFirst() const
{
    return Get(0);
}

void Board::Movements::removeFirst()
{
    Require(count > 0, "Board: no die to remove");
    std::move(numbers.begin() + 1, numbers.begin() + count, numbers.begin());
    --count;
}

void Board::Movements::reverse()
{
    std::reverse(numbers.begin(), numbers.begin() + count);
}

int Board::Movements::Get(int index) const
{
    Require(index >= 0 && index < count, "Board: no such die");
    return numbers[index];
}

Board::Play::Play(const Move& move)
    : count(1)
{
    moves[0] = move;
}

Board::Play::Play(std::span<const Move> someMoves)
    : count(static_cast<int>(someMoves.size()))
{
    Require(someMoves.size() <= MAX_MOVES, "Board: more than four moves in a play");
    std::copy(someMoves.begin(), someMoves.end(), moves.begin());
}

std::string Board::Play::movePattern() const
{
    std::string pattern;
    for (const Move& move : *this) {
        pattern += 'f' + std::to_string(move.fromPip) + 't' + std::to_string(move.toPip) + 'd'
            + std::to_string(move.diceNumber) + '-';
    }
    return pattern;
}

std::string Board::Play::ToString() const
{
    std::string text = "PLAY: ";
    for (const Move& move : *this) {
        text += "[FROM: " + std::to_string(move.fromPip) + ", TO: " + std::to_string(move.toPip) + "] ";
    }
    return text;
}

void Board::Play::Prepend(const Move& move)
{
    Require(count < MAX_MOVES, "Board: more than four moves in a play");
    std::move_backward(moves.begin(), moves.begin() + count, moves.begin() + count + 1);
    moves[0] = move;
    ++count;
}

void Board::Play::Add(const Move& move)
{
    Require(count < MAX_MOVES, "Board: more than four moves in a play");
    moves[count++] = move;
}

const Board::Move& Board::Play::GetMove(int index) const
{
    Require(index >= 0 && index < count, "Board: no such move");
    return moves[index];
}

bool Board::Play::Contains(const Move& move) const
{
    return std::any_of(begin(), end(), [&](const Move& mine) { return mine.IsSameMove(move); });
}

void Board::Play::Remove(const Move& move)
{
    for (int i = count - 1; i >= 0; --i) {
        if (moves[i].IsSameMove(move)) {
            std::move(moves.begin() + i + 1, moves.begin() + count, moves.begin() + i);
            moves[--count] = Move();
            return;
        }
    }
}

bool Board::Play::matches(const Play& other) const
{
    if (count != other.count) {
        return false;
    }
    Play rest(*this);
    bool miss = false;
    for (const Move& move : other) {
        if (rest.Contains(move)) {
            rest.Remove(move);
        } else {
            miss = true;
        }
    }
    if (!miss) {
        return true;
    }
    // One checker carried through a different point: both plays must really be one checker's trip.
    const auto travels = [](const Play& play) { return play.moves[0].toPip == play.moves[1].fromPip; };
    return count == 2 && moves[0].fromPip == other.moves[0].fromPip && moves[1].toPip == other.moves[1].toPip
        && !moves[0].hit && !other.moves[0].hit && travels(*this) && travels(other);
}

const Board::Play& Board::Plays::Get(int index) const
{
    Require(index >= 0 && index < Count(), "Board: no such play");
    return plays[index];
}

void Board::Plays::Add(const Plays& other)
{
    plays.insert(plays.end(), other.plays.begin(), other.plays.end());
}

void Board::Plays::PrependAll(const Move& move)
{
    for (Play& play : plays) {
        play.Prepend(move);
    }
}

bool Board::Plays::Contains(const Play& candidate) const
{
    return std::any_of(
        plays.begin(), plays.end(), [&](const Play& listed) { return listed.matches(candidate); });
}

void Board::Plays::RemoveDuplicatePlays()
{
    PlayKeys& keys = ThreadScratch().keys;
    keys.Clear();
    std::erase_if(plays, [&](const Play& play) { return !keys.Keep(play); });
}

void Board::Plays::removeIncompletePlays()
{
    KeepLongestAndFarthest(plays);
}

Board::Board(const Counts& userCounts, const Counts& opponentCounts)
    : checkers{ userCounts, opponentCounts }
{
}

Board::Plays Board::GetPossiblePlays(
    int player, std::span<const int> diceNumbers, bool removeDuplicates) const
{
    Movements dice(diceNumbers);
    Plays result;
    if (dice.number() == 0) {
        return result;
    }
    Scratch& scratch = ThreadScratch();
    scratch.plays.clear();
    if (removeDuplicates) {
        scratch.keys.Clear();
    }
    LongestPlays sink(scratch.plays, removeDuplicates ? &scratch.keys : nullptr);
    SearchState state(*this, player);
    state.SetDice(dice);
    Search(state, 0, sink);
    // A non-double is tried in both orders; a double's dice are all alike.
    if (dice.number() <= 2) {
        dice.reverse();
        state.SetDice(dice);
        Search(state, 0, sink);
    }
    KeepLongestAndFarthest(scratch.plays);
    result.plays.assign(scratch.plays.begin(), scratch.plays.end());
    return result;
}

Board::Plays Board::FindAllPlays(const Board& board, int player, const Movements& movements)
{
    Plays result;
    if (movements.number() == 0) {
        return result;
    }
    SearchState state(board, player);
    state.SetDice(movements);
    auto collect = [&result](std::span<const Move> moves) { result.plays.emplace_back(moves); };
    Search(state, 0, collect);
    return result;
}

void Board::MoveChecker(int player, const Move& move)
{
    if (move.fromPip == move.toPip || move.toPip == BAR) {
        return;
    }
    Counts& own = checkers[player];
    assert(own[move.fromPip] > 0);
    --own[move.fromPip];
    ++own[move.toPip];
    if (move.toPip > BEAR_OFF && move.toPip < BAR) {
        Counts& other = checkers[GetOpposingPlayer(player)];
        if (other[BAR - move.toPip] == 1) {
            other[BAR - move.toPip] = 0;
            ++other[BAR];
        }
    }
}

void Board::MoveChecker(int player, const Play& play)
{
    for (const Move& move : play) {
        MoveChecker(player, move);
    }
}

} // namespace match
