// The weakest strength: every hit earns its bonus and the position is valued point by point.
#pragma once

#include "bots/MegaLevel.h"

namespace bots {

class MegaPlayer::MegaLevelNooob : public MegaPlayer::MegaLevel, public MegaPlayer::MegaLevel::PlainScores {
public:
    MegaLevelNooob()
        : MegaLevel(TABLES)
    {
    }

    std::string_view Label() const override { return "Noob"; }
    int score(const match::Board& board, const match::Board::Play& play) const override;
};

} // namespace bots
