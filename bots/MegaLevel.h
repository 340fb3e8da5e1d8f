// The base of the bot's three strengths: every legal play gets a whole-number score from the
// position it leads to (checkers off, on the bar, single checkers, made points) plus what the play
// does. Scores are computed on copies; the position and the scene are never changed.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "bots/MegaPlayer.h"
#include "match/Board.h"

namespace bots {

// Numbering: the bot is Board::PLAYER_OPPONENT and counts in its own indices (1 to 24 from its
// deepest home point, 0 borne off, 25 its bar). Its index p is the scene point 25 - p; the user's
// index n is the scene point n.
class MegaPlayer::MegaLevel {
public:
    static constexpr std::string_view TAG = MegaPlayer::TAG;

    // The numbers a board's configuration gives the bot's strength.
    static constexpr int NOOB_LEVEL = 1;
    static constexpr int MEDIUM_LEVEL = 2;
    static constexpr int AGGRESSIVE_LEVEL = 3;

    // The level of a configured number. Any other number logs the error "Level not found: <n>" and
    // gives Medium: a bad setting must not leave the bot unable to move.
    static std::unique_ptr<MegaLevel> ForNumber(int number);

    virtual ~MegaLevel() = default;
    MegaLevel(const MegaLevel&) = delete;
    MegaLevel& operator=(const MegaLevel&) = delete;

    // "Noob", "Medium" or "Aggressive", as shown in developer builds.
    virtual std::string_view Label() const = 0;

    // Reads the position before a choice: the rearmost checkers, whether contact is broken, whether
    // hits are worth their bonus and how many bot checkers are still behind. The scene holds the same
    // counts as a board built from it, so the board is what is read. Called once per decision,
    // before the plays are scored.
    void evaluate(const match::Board& board);

    // The score of `play` made from `board` (the position before it); higher is better.
    virtual int score(const match::Board& board, const match::Board::Play& play) const = 0;

    // Where an index 1 to 24 reads a four-value table: its quarter minus one (1-6 give 0, 19-24 3).
    static int ToQuadrant(int index) { return (index - 1) / 6; }

    using Quarters = std::array<int, 4>;

    // One level's constants, by quarter where there are four.
    struct ScoreTables {
        Quarters blotHome;
        Quarters strongHome;
        Quarters killMove;
        int off = 0;
        int deadChecker = 0;
    };

    // The constants levels 1 and 2 share.
    struct PlainScores {
        static constexpr Quarters BLOT_HOME_SCORES = { -3, -2, -2, -2 };
        static constexpr Quarters STRONG_HOME_SCORES = { 2, 3, 3, 3 };
        static constexpr Quarters KILL_MOVE_SCORES = { 1, 2, 2, 4 };
        static constexpr int OFF_SCORE = 6;
        static constexpr int DEAD_CHECKER_NEGATIVE_SCORE = -2;
        static constexpr ScoreTables TABLES{ BLOT_HOME_SCORES, STRONG_HOME_SCORES, KILL_MOVE_SCORES,
            OFF_SCORE, DEAD_CHECKER_NEGATIVE_SCORE };
    };

    // Whether the bot may bear off: its bar is empty and its home and borne-off checkers make 15.
    static bool CanBearOff(const match::Board& board);
    // Neither bar holds a checker and every bot checker has passed every user checker.
    static bool IsRace(const match::Board& board);

    // What the last evaluate found.
    bool isBeyondUser = false;
    bool worthKillingTheUser = true;
    // A bot index: the bot's rearmost checker (25 when one is on the bar).
    int farestMegaChecker = 0;
    // A scene number, not a bot index: the user's rearmost checker (25 when one is on the bar).
    int farestUserChecker = 0;
    // Bot checkers behind the user's rearmost checker, bar included; 0 once contact is broken.
    int trappedMegaCheckersCount = 0;

protected:
    explicit MegaLevel(const ScoreTables& tables)
        : tables(tables)
    {
    }

    // Whether the points 1 to 24 count in the position terms.
    enum class PointTerms { Counted, Skipped };

    // Moves the bot's checker of one move in its own counts.
    static void MoveOwnChecker(match::Board::Counts& own, const match::Board::Move& move)
    {
        --own[move.fromPip];
        ++own[move.toPip];
    }

    // Borne-off and bar terms, then (unless skipped) each point: a single checker its quarter's blot
    // value, two or more its quarter's made-point value.
    int PositionTerms(const match::Board::Counts& own, PointTerms points) const;
    int BorneOffAndBarTerms(const match::Board::Counts& own) const;
    int HitBonus(int toIndex) const { return tables.killMove[ToQuadrant(toIndex)]; }

    const ScoreTables& tables;
};

} // namespace bots
