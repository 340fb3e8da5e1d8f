// The facts of a match that the board, the dice and the move controller read: sides, whose turn
// it is, how far the game has got, the skins and the current roll. The match record answers them;
// the account singleton publishes its current match through MatchHooks.
#pragma once

#include <array>
#include <string>

class MatchStatus {
public:
    virtual ~MatchStatus() = default;

    virtual bool isHost() const = 0;
    virtual bool isBot() const = 0;
    virtual bool isMyTurn() const = 0;
    virtual bool turnDecided() const = 0;
    virtual bool gameFinished() const = 0;
    virtual std::string userDice() const = 0;
    virtual std::string opponentDice() const = 0;
    // The two dice of the current roll.
    virtual std::array<int, 2> rollNumbers() const = 0;
    // For log lines.
    virtual std::string ToString() const = 0;
};
