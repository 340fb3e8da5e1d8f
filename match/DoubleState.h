// The doubling cube of a match and the coins at stake: the cube's value and
// owner, how often the stake was doubled, each player's stake and the coins
// each still has behind it. The scene's controller makes it when the gameplay
// scene starts; the match flow changes it when a double is accepted; the
// panels, the bot and the result read it.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/engine/Handle.h"

class GameControllerView;
namespace DatabaseEntities {
class Board;
}

class DoubleState {
public:
    enum class Turn { NEUTRAL = 0, USER = 1, OPPONENT = 2 };

    struct LiveBalance {
        std::int64_t userBalance = 0;
        std::int64_t opponentBalance = 0;
    };

    // The cube's top value before the controller sets the board's.
    static constexpr std::int32_t INITIAL_MAX_DOUBLE = 64;

    // The stake is the price of the board being played (the selected one); the
    // live balances are the account's and the current opponent's coins.
    explicit DoubleState(engine::Handle<GameControllerView> gameController);
    // The same from explicit figures.
    DoubleState(engine::Handle<GameControllerView> gameController, std::int64_t price, LiveBalance balances);

    // One accepted double; the caller has already set `turn` to the side taking the cube.
    void Multiply();
    // The board price doubled `multiplies` times, at most the price plus the lower
    // of the two players' current coin balances.
    std::int64_t GetMatchPrice() const;
    // The stake after one more double.
    std::int64_t GetNextBetPrice() const;
    // Whether the user, or the opponent, may double now (the board has no effect).
    bool CanOfferDouble(const DatabaseEntities::Board* board = nullptr) const;
    bool CanOpponentOfferDouble(const DatabaseEntities::Board* board = nullptr) const;
    bool RedoubleIsActive() const;
    // Whether the user's double button may be used; logs why not.
    bool DoubleIsActive() const;
    bool DidDouble() const { return multiplies > 0; }

    bool IsMyTurn() const { return turn == Turn::USER; }
    bool IsOpponentTurn() const { return turn == Turn::OPPONENT; }

    // The figures in declaration order (not the controller).
    nlohmann::ordered_json ToJson() const;

    std::int32_t MaxDouble = INITIAL_MAX_DOUBLE;
    std::int32_t CurrentMultiplier = 1;
    std::int32_t NextMultiplier = 2;
    Turn turn = Turn::NEUTRAL;
    std::int32_t multiplies = 0;
    std::int64_t coinsOnBet = 0;
    LiveBalance liveBalance;
    engine::Handle<GameControllerView> gameController;

private:
    // The lower of the account's and the opponent's coin balances as they stand
    // now (the live balances while no profile is known).
    std::int64_t CurrentLowerBalance() const;

    // The price the stake started from, used while no board is selected.
    std::int64_t stakePrice = 0;
};
