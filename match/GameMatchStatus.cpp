// The match's text in log lines.
#include "match/GameMatchStatus.h"

#include <fmt/format.h>

// Formats the wrapped match as one log line; a bot match shows "bot" where others show the match
// id.
std::string GameMatchStatus::ToString() const
{
    return fmt::format("GameMatch({}, host {}, my turn {}, decided {}, finished {}, roll {}-{})",
        match->isBot ? "bot" : match->matchId, match->isHost, match->isMyTurn, match->turnDecided,
        match->gameFinished, match->dice.numbers[0], match->dice.numbers[1]);
}
