// The rules engine's play generator, filters and move application. Generation walks the tree of
// moves on one working position that it changes and restores, so no step allocates or copies a board.
#include "match/Board.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "match/BoardView.h"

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

constexpr int MAX_DIE = 6;

int RequirePlayer(int player)
{
    Require(player == Board::PLAYER_USER || player == Board::PLAYER_OPPONENT, "Board: no such player");
    return player;
}

} // namespace

// The depth-first search behind FindAllPlays and GetPossiblePlays, on one player's side of the
// position. The opposing checkers only matter through the points they block and their blots, and a
// hit only ever removes a blot. It also reads plays' compact moves for the duplicate filter.
struct PlaySearch {
    PlaySearch(const Board& board, int player)
        : own(board.checkers[RequirePlayer(player)])
    {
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

    // With one die value, the moves of a play can be made in any order that is legal, and a move from
    // a lower index never makes one from a higher index legal, nor stops it. So the first of a group
    // of plays with the same moves is the one taking its sources from the highest down, and when only
    // that one is wanted the search skips a source above the one before it. A move skipped this way
    // can only cut a play short, and a longer play then exists, so no kept play changes.
    void KeepFirstOfEachOnly()
    {
        firstOfEachOnly
            = std::all_of(dice.begin(), dice.begin() + numDice, [&](int die) { return die == dice[0]; });
    }

    // Those of the (not empty) `sources` from which `die` can be played now: onto a point not blocked,
    // or bearing off with every checker home, a larger die only from the farthest checker.
    std::uint32_t LegalSources(std::uint32_t sources, int die) const
    {
        const std::uint32_t onBoard = ~(Bit(die + 1) - 1) & ~(blocked << die);
        std::uint32_t legal = sources & onBoard;
        if (outside == 0) {
            const int farthest = HighestIndex(occupied);
            legal |= sources & (Bit(die) | (farthest < die ? Bit(farthest) : 0));
        }
        return legal;
    }

    // Tries the die of this depth from every source, from the bar downwards, each move followed by its
    // continuations. A move after which the next die cannot be used ends a play there. Returns whether
    // any move was possible at this depth.
    template <int DEPTH, typename Sink> bool Search(Sink& sink)
    {
        const int die = dice[DEPTH];
        std::uint32_t sources = own[Board::BAR] > 0 ? Bit(Board::BAR) : occupied;
        if (DEPTH > 0 && firstOfEachOnly) {
            sources &= Bit(path.FromOf(DEPTH - 1) + 1) - 1;
        }
        if (sources == 0) {
            return false;
        }
        std::uint32_t legal = LegalSources(sources, die);
        if (legal == 0) {
            return false;
        }
        bool last = true;
        if constexpr (DEPTH + 1 < Board::MAX_MOVES) {
            last = DEPTH + 1 == numDice;
        }
        if (last) {
            // The last die needs no working position after it; most plays end here.
            if (sink.Accept(DEPTH + 1)) {
                while (legal != 0) {
                    const int from = HighestIndex(legal);
                    legal &= ~Bit(from);
                    sink.Add(Extended(DEPTH, from, die));
                }
            }
            return true;
        }
        if constexpr (DEPTH + 1 < Board::MAX_MOVES) {
            while (legal != 0) {
                const int from = HighestIndex(legal);
                legal &= ~Bit(from);
                const int to = Target(from, die);
                const bool hit = IsHit(to);
                path = Extended(DEPTH, from, die);
                Apply(from, to, hit);
                const bool continued = Search<DEPTH + 1>(sink);
                Undo(from, to, hit);
                if (!continued && sink.Accept(DEPTH + 1)) {
                    sink.Add(path);
                }
            }
        }
        return true;
    }

    static int Target(int from, int die) { return std::max(from - die, static_cast<int>(Board::BEAR_OFF)); }
    bool IsHit(int to) const { return to > 0 && (blots & Bit(to)) != 0; }

    // The path's moves before `index`, then the move from `from` with `die`.
    Play Extended(int index, int from, int die) const
    {
        const int to = Target(from, die);
        Play play;
        play.SetMoves(index + 1,
            path.MovesBefore(index) | Play::Packed(from, to, die, IsHit(to)) << (Play::MOVE_BITS * index));
        return play;
    }

    void Apply(int from, int to, bool hit)
    {
        if (--own[from] == 0) {
            occupied &= ~Bit(from);
        }
        if (++own[to] == 1 && to != Board::BEAR_OFF) {
            occupied |= Bit(to);
        }
        if (from > Board::INNER_END && to <= Board::INNER_END) {
            --outside;
        }
        if (hit) {
            blots &= ~Bit(to);
        }
    }

    void Undo(int from, int to, bool hit)
    {
        if (--own[to] == 0) {
            occupied &= ~Bit(to);
        }
        if (++own[from] == 1) {
            occupied |= Bit(from);
        }
        if (from > Board::INNER_END && to <= Board::INNER_END) {
            ++outside;
        }
        if (hit) {
            blots |= Bit(to);
        }
    }

    // Two plays match when they hold the same moves (by from and to) in any order, or when both carry
    // one checker from the same index to the same point in two moves without hitting on the way. So a
    // play is a duplicate exactly when one of its keys was seen: the sorted moves with their number,
    // or, for such a trip, its start and end.
    static constexpr std::uint64_t TRIP = Board::MAX_MOVES + 1;

    static std::uint64_t MovesKey(const Play& play)
    {
        // Each move's from and to (its low 10 bits). Unused places count as 0 and plays of one length
        // have as many, so all four places are sorted, in registers by a sorting network.
        const int count = play.CountMoves();
        const auto part = [&](int i) { return i < count ? play.PackedMove(i) & 1023 : 0; };
        std::uint64_t a = part(0);
        std::uint64_t b = part(1);
        std::uint64_t c = part(2);
        std::uint64_t d = part(3);
        const auto order = [](std::uint64_t& low, std::uint64_t& high) {
            const std::uint64_t smaller = std::min(low, high);
            high = std::max(low, high);
            low = smaller;
        };
        order(a, b);
        order(c, d);
        order(a, c);
        order(b, d);
        order(b, c);
        return static_cast<std::uint64_t>(count) << 40 | a << 30 | b << 20 | c << 10 | d;
    }

    static bool IsTrip(const Play& play)
    {
        return play.CountMoves() == 2 && !play.HitOf(0) && play.ToOf(0) == play.FromOf(1);
    }

    static std::uint64_t TripKey(const Play& play)
    {
        return TRIP << 40 | static_cast<std::uint64_t>(play.FromOf(0)) << 5
            | static_cast<std::uint64_t>(play.ToOf(1));
    }

    Board::Counts own;
    std::uint32_t occupied = 0; // indices 1 to 25 holding a checker; a borne-off checker never moves
    std::uint32_t blocked = 0; // points held by two or more opposing checkers
    std::uint32_t blots = 0; // points with exactly one opposing checker
    int outside = 0; // checkers on the bar or above the home board
    std::array<int, Board::MAX_MOVES> dice{};
    int numDice = 0;
    bool firstOfEachOnly = false;
    Play path;
};

namespace {

// The keys of the plays kept so far by a duplicate filter: open addressing with an epoch per slot,
// so that clearing costs nothing.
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

    // True when no kept play matches `play`; it is then kept too.
    bool Keep(const Play& play)
    {
        const std::uint64_t moves = PlaySearch::MovesKey(play);
        const bool trip = PlaySearch::IsTrip(play);
        if (Find(moves) || (trip && Find(PlaySearch::TripKey(play)))) {
            return false;
        }
        Insert(moves);
        if (trip) {
            Insert(PlaySearch::TripKey(play));
        }
        return true;
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t epoch = 0;
    };

    std::size_t SlotOf(std::uint64_t key) const
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots.size() - 1);
    }

    bool Find(std::uint64_t key) const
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

    void Insert(std::uint64_t key)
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

    // Whether plays of `count` moves are wanted (none when longer plays exist).
    bool Accept(int count)
    {
        if (count < maxMoves) {
            return false;
        }
        if (count > maxMoves) {
            maxMoves = count;
            plays.clear();
            if (keys != nullptr) {
                keys->Clear();
            }
        }
        return true;
    }

    void Add(const Play& play)
    {
        if (keys == nullptr || keys->Keep(play)) {
            plays.push_back(play);
        }
    }

    // Every play collected has this many moves.
    int MaxMoves() const { return maxMoves; }

private:
    std::vector<Play>& plays;
    PlayKeys* keys;
    int maxMoves = 0;
};

// Collects every play of a search, short ones included.
struct AllPlays {
    bool Accept(int) { return true; }
    void Add(const Play& play) { plays.push_back(play); }

    std::vector<Play>& plays;
};

} // namespace

Board::Movements::Movements(std::span<const int> diceNumbers)
{
    for (const int die : diceNumbers) {
        if (die > 0) {
            Require(die <= MAX_DIE, "Board: a die above 6");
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

std::uint64_t Board::Play::Packed(const Move& move)
{
    Require(move.fromPip >= BEAR_OFF && move.fromPip <= BAR && move.toPip >= BEAR_OFF && move.toPip <= BAR
            && move.diceNumber >= 0 && move.diceNumber <= MAX_DIE,
        "Board: a move off the board");
    return Packed(move.fromPip, move.toPip, move.diceNumber, move.hit);
}

Board::Play::Play(const Move& move)
{
    Add(move);
}

Board::Play::Play(std::span<const Move> someMoves)
{
    for (const Move& move : someMoves) {
        Add(move);
    }
}

std::string Board::Play::movePattern() const
{
    std::string pattern;
    for (const Move& move : *this) {
        pattern += 'f';
        pattern += std::to_string(move.fromPip);
        pattern += 't';
        pattern += std::to_string(move.toPip);
        pattern += 'd';
        pattern += std::to_string(move.diceNumber);
        pattern += '-';
    }
    return pattern;
}

std::string Board::Play::ToString() const
{
    std::string text = "PLAY: ";
    for (const Move& move : *this) {
        text += "[FROM: ";
        text += std::to_string(move.fromPip);
        text += ", TO: ";
        text += std::to_string(move.toPip);
        text += "] ";
    }
    return text;
}

void Board::Play::Prepend(const Move& move)
{
    const int count = CountMoves();
    Require(count < MAX_MOVES, "Board: more than four moves in a play");
    SetMoves(count + 1, MovesBefore(count) << MOVE_BITS | Packed(move));
}

void Board::Play::Add(const Move& move)
{
    const int count = CountMoves();
    Require(count < MAX_MOVES, "Board: more than four moves in a play");
    SetMoves(count + 1, MovesBefore(count) | Packed(move) << (MOVE_BITS * count));
}

Board::Move Board::Play::GetMove(int index) const
{
    Require(index >= 0 && index < CountMoves(), "Board: no such move");
    const std::uint64_t packed = PackedMove(index);
    return Move(static_cast<int>(packed & 31), static_cast<int>(packed >> 5 & 31), (packed >> 13 & 1) != 0,
        static_cast<int>(packed >> 10 & 7));
}

bool Board::Play::Contains(const Move& move) const
{
    for (int i = 0; i < CountMoves(); ++i) {
        if (SameMove(i, move)) {
            return true;
        }
    }
    return false;
}

void Board::Play::Remove(const Move& move)
{
    const int count = CountMoves();
    for (int i = count - 1; i >= 0; --i) {
        if (SameMove(i, move)) {
            const std::uint64_t after = MovesBefore(count) >> (MOVE_BITS * (i + 1));
            SetMoves(count - 1, MovesBefore(i) | after << (MOVE_BITS * i));
            return;
        }
    }
}

bool Board::Play::matches(const Play& other) const
{
    const int count = CountMoves();
    if (count != other.CountMoves()) {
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
    const auto trip = [](const Play& play) { return play.ToOf(0) == play.FromOf(1); };
    return count == 2 && FromOf(0) == other.FromOf(0) && ToOf(1) == other.ToOf(1) && !HitOf(0)
        && !other.HitOf(0) && trip(*this) && trip(other);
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
    PlaySearch search(*this, player);
    for (int pass = 0; pass < 2; ++pass) {
        search.SetDice(dice);
        if (removeDuplicates) {
            search.KeepFirstOfEachOnly();
        }
        search.Search<0>(sink);
        // A non-double is tried in both orders; a double's dice are all alike.
        if (dice.number() > 2) {
            break;
        }
        dice.reverse();
    }
    if (sink.MaxMoves() == 1) {
        KeepLongestAndFarthest(scratch.plays);
    }
    result.plays.assign(scratch.plays.begin(), scratch.plays.end());
    return result;
}

Board::Plays Board::FindAllPlays(const Board& board, int player, const Movements& movements)
{
    Plays result;
    if (movements.number() == 0) {
        return result;
    }
    PlaySearch search(board, player);
    search.SetDice(movements);
    AllPlays collect{ result.plays };
    search.Search<0>(collect);
    return result;
}

Board Board::Opening()
{
    Counts side{};
    side[24] = 2;
    side[13] = 5;
    side[8] = 3;
    side[6] = 5;
    return Board(side, side);
}

Board::Board(const BoardView& scene)
{
    for (const auto& point : scene.homeContainers) {
        if (point->IsUserHome()) {
            checkers[PLAYER_USER][static_cast<std::size_t>(point->homeNumber)] = point->CountCheckers();
        } else {
            checkers[PLAYER_OPPONENT][static_cast<std::size_t>(BAR - point->homeNumber)]
                = point->CountCheckers();
        }
    }
    checkers[PLAYER_USER][BEAR_OFF] = scene.GetOffCheckerContainer(true).CountCheckers();
    checkers[PLAYER_USER][BAR] = scene.GetDeadCheckerContainer(true).CountCheckers();
    checkers[PLAYER_OPPONENT][BEAR_OFF] = scene.GetOffCheckerContainer(false).CountCheckers();
    checkers[PLAYER_OPPONENT][BAR] = scene.GetDeadCheckerContainer(false).CountCheckers();
}

void Board::MoveChecker(int player, const Move& move)
{
    if (move.fromPip == move.toPip || move.toPip == BAR) {
        return;
    }
    Require(move.fromPip >= BEAR_OFF && move.fromPip <= BAR && move.toPip >= BEAR_OFF && move.toPip < BAR,
        "Board: a move off the board");
    Counts& own = checkers[RequirePlayer(player)];
    Require(own[move.fromPip] > 0, "Board: a move from a point without a checker");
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
