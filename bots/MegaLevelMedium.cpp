// Scoring of the middle strength.
#include "bots/MegaLevelMedium.h"

#include <string>

#include "core/Logger.h"

namespace bots {

// Scores a play by replaying its moves on a copy of the bot's counts, with the race and bear-off
// tests made once on the position before it.
int MegaPlayer::MegaLevelMedium::score(const match::Board& board, const match::Board::Play& play) const
{
    const bool race = IsRace(board);
    if (race && Logger::LOG_ENABLED) {
        Logger::Log(std::string(TAG) + "MegaIsBeyondUser");
    }
    const bool hitsEarn = !race && !CanBearOff(board);

    match::Board::Counts own = board.checkers[match::Board::PLAYER_OPPONENT];
    int total = 0;
    for (const match::Board::Move move : play) {
        if (move.hit && hitsEarn) {
            total += HitBonus(move.toPip);
        }
        if (race) {
            // Favours moving rear checkers: leaving 20 adds 20, leaving 5 adds 5, whatever the
            // die.
            total += move.fromPip;
        }
        MoveOwnChecker(own, move);
    }
    return total + PositionTerms(own, race ? PointTerms::Skipped : PointTerms::Counted);
}

} // namespace bots
