// The rules engine: a plain, copyable position of both players' checkers, every legal play for a
// roll, and the application of moves, so that plays can be simulated on copies without the scene.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

class BoardView;

namespace match {

struct PlaySearch;

class Board {
public:
    static constexpr int PLAYER_USER = 0;
    static constexpr int PLAYER_OPPONENT = 1;
    static constexpr int BAR = 25;
    static constexpr int BEAR_OFF = 0;
    static constexpr int INNER_END = 6;
    static constexpr int NUM_CHECKERS = 15;
    // Indices 0 (borne off) to 25 (bar); a turn has at most four moves (a double).
    static constexpr int NUM_INDICES = 26;
    static constexpr int MAX_MOVES = 4;

    // One player's counts in its own numbering: 0 borne off, 1 to 24 the points, 25 the bar.
    using Counts = std::array<int, NUM_INDICES>;

    struct Move {
        Move() = default;
        Move(int from, int to, bool isHit, int die)
            : fromPip(from)
            , toPip(to)
            , hit(isHit)
            , diceNumber(die)
        {
        }

        // Moves are the same move when from and to agree; hit and die take no part.
        bool IsSameMove(const Move& other) const { return fromPip == other.fromPip && toPip == other.toPip; }

        int fromPip = 0;
        int toPip = 0;
        bool hit = false;
        int diceNumber = 0;
    };

    // The dice still to be played, in the order they will be tried.
    class Movements {
    public:
        // Takes the positive numbers only, in array order. More than four, or one above 6, is a
        // caller's fault and throws std::logic_error.
        explicit Movements(std::span<const int> numbers);

        int number() const { return count; }
        int getFirst() const;
        void removeFirst();
        void reverse();
        int Get(int index) const;

    private:
        std::array<int, MAX_MOVES> numbers{};
        int count = 0;
    };

    // One turn's moves in the order they are made.
    class Play {
    public:
        // Walks the moves in order, handing out each as a Move.
        class Iterator {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = Move;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = Move;

            Iterator(const Play* owner, int position)
                : play(owner)
                , index(position)
            {
            }
            Move operator*() const { return play->GetMove(index); }
            Iterator& operator++()
            {
                ++index;
                return *this;
            }
            Iterator operator++(int)
            {
                Iterator before = *this;
                ++index;
                return before;
            }
            bool operator==(const Iterator&) const = default;

        private:
            const Play* play;
            int index;
        };

        // Moves hold indices 0 to 25 and dice 0 to 6 (0 for an empty move); anything else, or a fifth
        // move, is a caller's fault and throws std::logic_error.
        Play() = default;
        explicit Play(const Move& move);
        explicit Play(std::span<const Move> someMoves);

        // "f<from>t<to>d<die>-" per move; the move controller matches made moves against its prefixes.
        std::string movePattern() const;
        // "PLAY: " then "[FROM: <from>, TO: <to>] " per move, for log lines.
        std::string ToString() const;

        void Prepend(const Move& move);
        // Appends at the end, as a player's moves are made one after another.
        void Add(const Move& move);
        int CountMoves() const { return static_cast<int>(bits >> COUNT_SHIFT); }
        Move GetMove(int index) const;
        bool Contains(const Move& move) const;
        // Removes the last move that is the same move, if any.
        void Remove(const Move& move);
        // Whether the two plays count as one: the same moves in any order and with any dice, or the
        // same checker carried to the same point through a different point without a hit on the way.
        bool matches(const Play& other) const;

        Iterator begin() const { return Iterator(this, 0); }
        Iterator end() const { return Iterator(this, CountMoves()); }

    private:
        friend struct PlaySearch;

        // One word a play, as plays are made by the thousand: 14 bits a move (from and to in 5 bits
        // each, the die in 3, the hit in 1), and the number of moves above them.
        static constexpr int MOVE_BITS = 14;
        static constexpr int COUNT_SHIFT = MAX_MOVES * MOVE_BITS;
        static constexpr std::uint64_t MOVE_MASK = (std::uint64_t{ 1 } << MOVE_BITS) - 1;

        static std::uint64_t Packed(const Move& move);
        static std::uint64_t Packed(int from, int to, int die, bool hit)
        {
            return static_cast<std::uint64_t>(from) | static_cast<std::uint64_t>(to) << 5
                | static_cast<std::uint64_t>(die) << 10 | static_cast<std::uint64_t>(hit) << 13;
        }
        std::uint64_t PackedMove(int index) const { return bits >> (MOVE_BITS * index) & MOVE_MASK; }
        int FromOf(int index) const { return static_cast<int>(PackedMove(index) & 31); }
        int ToOf(int index) const { return static_cast<int>(PackedMove(index) >> 5 & 31); }
        bool HitOf(int index) const { return (PackedMove(index) >> 13 & 1) != 0; }
        bool SameMove(int index, const Move& move) const
        {
            return FromOf(index) == move.fromPip && ToOf(index) == move.toPip;
        }
        // The moves before `index`, in place.
        std::uint64_t MovesBefore(int index) const
        {
            return bits & ((std::uint64_t{ 1 } << (MOVE_BITS * index)) - 1);
        }
        void SetMoves(int count, std::uint64_t moves)
        {
            bits = moves | static_cast<std::uint64_t>(count) << COUNT_SHIFT;
        }

        std::uint64_t bits = 0;
    };

    // An ordered list of plays. The order is part of the contract: callers pick plays by position.
    class Plays {
    public:
        Plays() = default;

        int Count() const { return static_cast<int>(plays.size()); }
        const Play& Get(int index) const;
        void Add(const Play& play) { plays.push_back(play); }
        void Add(const Plays& other);
        void PrependAll(const Move& move);
        // True when some listed play matches the candidate.
        bool Contains(const Play& candidate) const;
        // Keeps the first play of each group of plays that match, in order.
        void RemoveDuplicatePlays();
        // Keeps the plays that use the most dice; when only one die can be used, those moving farthest.
        void removeIncompletePlays();

        std::vector<Play>::const_iterator begin() const { return plays.begin(); }
        std::vector<Play>::const_iterator end() const { return plays.end(); }

    private:
        friend class Board;

        std::vector<Play> plays;
    };

    // An empty board, no checker anywhere; loading from the scene starts from it.
    Board() = default;
    Board(const Counts& userCounts, const Counts& opponentCounts);
    // Where a game starts: 2 on 24, 5 on 13, 3 on 8 and 5 on 6, for each player in its numbering.
    static Board Opening();
    // The position on the scene's stacks: each point by whose checkers it holds, then both trays
    // and bars.
    explicit Board(const BoardView& scene);

    // Every legal play of `player` for the positive numbers of `diceNumbers` (read in order): both
    // orders for up to two numbers, one pass for more; then only the plays using the most dice, and
    // optionally the first of each group of matching plays. The board is not changed.
    Plays GetPossiblePlays(int player, std::span<const int> diceNumbers, bool removeDuplicates) const;
    // All sequences of legal moves on `board` for the dice in the given order, before any filter.
    static Plays FindAllPlays(const Board& board, int player, const Movements& movements);

    void MoveChecker(int player, const Move& move);
    void MoveChecker(int player, const Play& play);

    static int GetOpposingPlayer(int player) { return player == PLAYER_USER ? PLAYER_OPPONENT : PLAYER_USER; }

    bool operator==(const Board&) const = default;

    // checkers[player][index]; public because the bot's scoring reads it directly.
    std::array<Counts, 2> checkers{};
};

} // namespace match
