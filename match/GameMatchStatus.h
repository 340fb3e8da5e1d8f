// The match record as the board's components read it (the MatchStatus they are written against).
#pragma once

#include <memory>

#include "match/GameMatch.h"
#include "match/MatchStatus.h"

// Adapts a shared GameMatch to the MatchStatus interface. The getters read the match's fields at
// the moment of the call, so nothing is cached and a change to the match shows at once. The match
// may be null at construction, but it must be set before a getter or ToString runs, since they all
// dereference it.
class GameMatchStatus : public MatchStatus {
public:
    explicit GameMatchStatus(std::shared_ptr<GameMatch> match = nullptr)
        : match(std::move(match))
    {
    }

    bool isHost() const override { return match->isHost; }
    bool isBot() const override { return match->isBot; }
    bool isMyTurn() const override { return match->isMyTurn; }
    bool turnDecided() const override { return match->turnDecided; }
    bool gameFinished() const override { return match->gameFinished; }
    std::string userDice() const override { return match->userDice; }
    std::string opponentDice() const override { return match->opponentDice; }
    std::array<int, 2> rollNumbers() const override { return match->dice.numbers; }
    std::string ToString() const override;

    std::shared_ptr<GameMatch> match;
};
