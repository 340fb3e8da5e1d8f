// The weakest strength: every hit earns its bonus and the position is valued point by point.
#pragma once

#include "bots/MegaLevel.h"

namespace bots {

class MegaPlayer::MegaLevelNooob : public MegaPlayer::MegaLevel {
public:
    static constexpr Quarters BLOT_HOME_SCORES = { -3, -2, -2, -2 };
    static constexpr Quarters STRONG_HOME_SCORES = { 2, 3, 3, 3 };
    static constexpr Quarters KILL_MOVE_SCORES = { 1, 2, 2, 4 };
    static constexpr int OFF_SCORE = 6;
    static constexpr int DEAD_CHECKER_NEGATIVE_SCORE = -2;

    MegaLevelNooob()
        : MegaLevel(TABLES)
    {
    }

    std::string_view Label() const override { return "Noob"; }
    int score(const match::Board& board, const match::Board::Play& play) const override;

private:
    static constexpr ScoreTables TABLES{ BLOT_HOME_SCORES, STRONG_HOME_SCORES, KILL_MOVE_SCORES, OFF_SCORE,
        DEAD_CHECKER_NEGATIVE_SCORE };
};

} // namespace bots
