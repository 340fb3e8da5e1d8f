// The strongest level: hits valued by where they land and what the bot holds, single checkers by how
// far the nearest user checker stands, bonuses for running the rear checker, escaping and breaking
// contact, and the race scoring once contact is broken.
#pragma once

#include "bots/MegaLevel.h"

namespace bots {

class MegaPlayer::MegaLevelAggressive : public MegaPlayer::MegaLevel {
public:
    static constexpr Quarters BLOT_HOME_SCORES = { -5, -3, -2, -1 };
    static constexpr Quarters STRONG_HOME_SCORES = { 2, 3, 3, 1 };
    static constexpr Quarters KILL_MOVE_SCORES = { 1, 2, 2, 2 };
    static constexpr int OFF_SCORE = 6;
    static constexpr int DEAD_CHECKER_NEGATIVE_SCORE = -2;
    static constexpr int PUSH_BACK_SCORE_LOW = 1;
    static constexpr int PUSH_BACK_SCORE_MEDIUM = 2;
    static constexpr int PUSH_BACK_SCORE_HIGH = 4;
    static constexpr int FLEE_CHECKERS_SCORE = 1;
    static constexpr int GOING_BEYOND_USER_SCORE = 6;

    MegaLevelAggressive()
        : MegaLevel(TABLES)
    {
    }

    std::string_view Label() const override { return "Aggressive"; }
    // Uses the facts of the last evaluate, which must have read the same position.
    int score(const match::Board& board, const match::Board::Play& play) const override;

private:
    static constexpr ScoreTables TABLES{ BLOT_HOME_SCORES, STRONG_HOME_SCORES, KILL_MOVE_SCORES, OFF_SCORE,
        DEAD_CHECKER_NEGATIVE_SCORE };

    enum class PlayKind { Quiet, Hitting };

    // The bonus of a hit landing on `toIndex`; on the user's home board it doubles while the bot
    // holds three or more of its own home points and its 7 point.
    int HitScore(const match::Board& board, int toIndex) const;
    // The value of a single bot checker at `index` after the play, from the nearest user checker
    // that could hit it (the user's counts have the play's hits removed).
    int BlotScore(int index, const match::Board::Counts& user, PlayKind kind) const;
    static int PushBackScore(int distance);
};

} // namespace bots
