// The derived figures of a result.
#include "match/MatchResult.h"

#include <algorithm>

#include "match/DoubleState.h"

std::int64_t MatchResult::ClampCoins(std::int64_t coins)
{
    return std::clamp(coins, MIN_COINS, MAX_COINS);
}

std::int64_t MatchResult::looserCoins() const
{
    // Without a cube the stake is 0 and so is the loss. With 200 on the bet and a gammon the
    // result is -(200 x 2) = -400.
    const std::int64_t stake = doubleState ? doubleState->coinsOnBet : 0;
    return ClampCoins(-(stake * winCount));
}

std::int64_t MatchResult::looserCoinsDB() const
{
    const std::int64_t price = board.Price;
    // At a price of 100 a single game gives 100 - 100 = 0, since the stake is already paid, and a
    // backgammon gives 100 - 300 = -200.
    return ClampCoins(price - price * winCount);
}

std::int64_t MatchResult::GetOpponentCoins(bool forUpdatingDB) const
{
    // When nobody won, the opponent gets the loser's figure as well.
    if (opponentWon) {
        return winnerCoins;
    }
    return forUpdatingDB ? looserCoinsDB() : looserCoins();
}

nlohmann::ordered_json MatchResult::ToJson() const
{
    nlohmann::ordered_json json;
    json["winnerCoins"] = winnerCoins;
    // Without a cube the key is still written, with a null value.
    json["doubleState"] = doubleState ? doubleState->ToJson() : nlohmann::ordered_json();
    json["userWon"] = userWon;
    json["opponentWon"] = opponentWon;
    json["userGems"] = userGems;
    json["board"] = board.ToSerializable().ToJson();
    json["winCount"] = winCount;
    json["isPassive"] = isPassive;
    json["userXPs"] = userXPs;
    json["matchId"] = matchId;
    json["isHost"] = isHost;
    json["isBot"] = isBot;
    return json;
}
