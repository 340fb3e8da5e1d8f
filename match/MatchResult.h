// The settled outcome of one match: who won and how (single game, gammon,
// backgammon), the coins with the commission taken, the XP and gems earned,
// the cube and board it was played with, and the match it belongs to, so a
// result held until the last turn is confirmed still settles its own match.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "core/Constants.h"
#include "core/DatabaseEntities/Board.h"

class DoubleState;
class GameMatch;

struct MatchResult {
    // The figures are held in 64 bits and kept within the 32-bit range the
    // balances they are added to have.
    static constexpr std::int64_t MIN_COINS = INT32_MIN;
    static constexpr std::int64_t MAX_COINS = INT32_MAX;
    static std::int64_t ClampCoins(std::int64_t coins);

    // Paid to the winner: the pot less the commission.
    std::int64_t winnerCoins = 0;
    // A copy of the scene's cube at the end: coinsOnBet is the stake at risk per
    // player, CurrentMultiplier the cube's value.
    std::shared_ptr<DoubleState> doubleState;
    // Both false when the game ended without a winner.
    bool userWon = false;
    bool opponentWon = false;
    std::int32_t userGems = 0;
    DatabaseEntities::Board board;
    // 1 single game, 2 gammon, 3 backgammon.
    std::int32_t winCount = 1;
    // A human match that ended with the user's own Done: applied once that turn is confirmed.
    bool isPassive = false;
    std::int64_t userXPs = 0;

    // The match it settles, captured when it was made.
    std::shared_ptr<GameMatch> match;
    std::string matchId;
    bool isHost = false;
    bool isBot = false;
    Constants::MatchDatabase matchesDatabase = Constants::MatchDatabase::cloudMatchesDB;

    // -(coinsOnBet x winCount).
    std::int64_t looserCoins() const;
    // price - price x winCount: what the loser is charged beyond the stake already taken.
    std::int64_t looserCoinsDB() const;
    std::int32_t userWinCount() const { return userWon ? winCount : 0; }
    std::int32_t opponentWinCount() const { return opponentWon ? winCount : 0; }
    std::int64_t userCoins() const { return userWon ? winnerCoins : looserCoins(); }
    std::int64_t GetOpponentCoins(bool forUpdatingDB) const;

    // The fields in order, for log lines.
    nlohmann::ordered_json ToJson() const;

    // The user's XP, as the level manager reads it from a result.
    static std::int64_t UserXPOf(const MatchResult& result) { return result.userXPs; }
};
