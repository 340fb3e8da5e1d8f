// The middle strength: no hit bonus once the bot may bear off, and in a race only the checkers off,
// on the bar and how far back the moved checkers started count.
#pragma once

#include "bots/MegaLevel.h"

namespace bots {

class MegaPlayer::MegaLevelMedium : public MegaPlayer::MegaLevel, public MegaPlayer::MegaLevel::PlainScores {
public:
    MegaLevelMedium()
        : MegaLevel(TABLES)
    {
    }

    std::string_view Label() const override { return "Medium"; }
    // Reads the race from `board` itself (the scene before the play), not from evaluate.
    int score(const match::Board& board, const match::Board::Play& play) const override;
};

} // namespace bots
