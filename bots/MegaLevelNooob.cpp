// Scoring of the weakest strength.
#include "bots/MegaLevelNooob.h"

namespace bots {

// Adds a quarter bonus for each hit while replaying the play on copied counts, then values the
// resulting points, without using anything evaluate stored.
int MegaPlayer::MegaLevelNooob::score(const match::Board& board, const match::Board::Play& play) const
{
    match::Board::Counts own = board.checkers[match::Board::PLAYER_OPPONENT];
    int total = 0;
    for (const match::Board::Move move : play) {
        if (move.hit) {
            total += HitBonus(move.toPip);
        }
        MoveOwnChecker(own, move);
    }
    return total + PositionTerms(own, PointTerms::Counted);
}

} // namespace bots
