// The cube's arithmetic and the checks of who may double.
#include "match/DoubleState.h"

#include <algorithm>

#include "core/DatabaseEntities/Board.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/Logger.h"
#include "match/GameControllerView.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"

namespace {

// The highest number of doublings a price is multiplied by; past it the cap always binds.
constexpr std::int32_t MAX_DOUBLINGS = 32;

// The controller's board comes first, because it is the one being played. Without a controller the
// selected board's price is used, and with neither the stake is 0.
std::int64_t StakePriceOf(const engine::Handle<GameControllerView>& controller)
{
    if (const auto* view = controller.Get()) {
        return view->GetBoardPlayed().Price;
    }
    const auto board = GameMatchHooks::SelectedBoard();
    return board ? board->Price : 0;
}

DoubleState::LiveBalance CurrentBalances(const DoubleState::LiveBalance& fallback)
{
    const auto profile = GameMatchHooks::Profile();
    const auto match = GameMatchHooks::CurrentMatch();
    // Each side falls back by itself, so an opponent whose profile is not known yet does not
    // discard the user's known coins.
    return { profile ? profile->CoinBalance : fallback.userBalance,
        match && match->profile ? match->profile->CoinBalance : fallback.opponentBalance };
}

} // namespace

DoubleState::DoubleState(engine::Handle<GameControllerView> controller)
    : DoubleState(controller, StakePriceOf(controller), CurrentBalances({}))
{
}

DoubleState::DoubleState(
    engine::Handle<GameControllerView> controller, std::int64_t price, LiveBalance balances)
    : coinsOnBet(price)
    , liveBalance(balances)
    , gameController(std::move(controller))
    , stakePrice(price)
{
}

// The cube doubles while the result stays within MaxDouble: with 64 as the top, 32 goes to 64, and
// at 64 the call changes nothing. The product is taken in 64 bits so the comparison cannot
// overflow.
void DoubleState::Multiply()
{
    if (MaxDouble <= 0 || 2 * std::int64_t{ CurrentMultiplier } > MaxDouble) {
        return;
    }
    const std::int64_t old = CurrentMultiplier;
    CurrentMultiplier *= 2;
    ++multiplies;
    // The poorer side limits what both put in. With 100 at stake and balances of 1000 and 250, the
    // first double moves 100 each (stake 200, left 900 and 150) and the second moves 150 (stake
    // 350, left 750 and 0).
    const std::int64_t moved = std::min({ liveBalance.userBalance, liveBalance.opponentBalance, coinsOnBet });
    liveBalance.userBalance -= moved;
    liveBalance.opponentBalance -= moved;
    coinsOnBet += moved;
    // At the top NextMultiplier stays where it was: going from 32 to 64 under a top of 64 leaves
    // it at 64, equal to the current value, which DoubleIsActive reads as no further double.
    if (MaxDouble >= 4 * old) {
        NextMultiplier = static_cast<std::int32_t>(4 * old);
    }
}

std::int64_t DoubleState::CurrentLowerBalance() const
{
    const LiveBalance current = CurrentBalances(liveBalance);
    return std::min(current.userBalance, current.opponentBalance);
}

std::int64_t DoubleState::GetMatchPrice() const
{
    const auto board = GameMatchHooks::SelectedBoard();
    const std::int64_t price = board ? board->Price : stakePrice;
    // For a price of 100, a lower balance of 250 and two doublings, the cap is 350; the loop
    // reaches 400, stops, and 350 is returned. Stopping at the cap also keeps the doubling from
    // running on towards overflow.
    const std::int64_t cap = price + CurrentLowerBalance();
    std::int64_t doubled = price;
    for (std::int32_t i = 0; i < std::min(multiplies, MAX_DOUBLINGS) && doubled < cap; ++i) {
        doubled *= 2;
    }
    return std::min(doubled, cap);
}

std::int64_t DoubleState::GetNextBetPrice() const
{
    const std::int64_t matchPrice = GetMatchPrice();
    return matchPrice + std::min(matchPrice, CurrentLowerBalance());
}

bool DoubleState::CanOfferDouble(const DatabaseEntities::Board*) const
{
    return CurrentMultiplier != 0 && turn != Turn::OPPONENT && CurrentMultiplier < MaxDouble;
}

bool DoubleState::CanOpponentOfferDouble(const DatabaseEntities::Board*) const
{
    return CurrentMultiplier != 0 && turn != Turn::USER && CurrentMultiplier < MaxDouble;
}

bool DoubleState::RedoubleIsActive() const
{
    // The top must leave room for twice NextMultiplier, since a redouble goes one step past the
    // offered double: under 64, a next value of 32 passes and 64 does not.
    const std::int64_t lower = CurrentLowerBalance();
    return CurrentMultiplier != 0 && MaxDouble >= CurrentMultiplier
        && std::int64_t{ MaxDouble } >= 2 * std::int64_t{ NextMultiplier } && lower != 0
        && lower > GetMatchPrice();
}

bool DoubleState::DoubleIsActive() const
{
    Logger::LogWarning("DIA:DoubleState: " + ToJson().dump());
    if (CurrentMultiplier == 0 || turn == Turn::OPPONENT || CurrentMultiplier > MaxDouble) {
        Logger::LogWarning("DIA:CantDouble_1");
        return false;
    }
    if (NextMultiplier > MaxDouble || NextMultiplier == CurrentMultiplier) {
        Logger::LogWarning("DIA:CantDouble_2");
        return false;
    }
    return CurrentLowerBalance() > 0;
}

nlohmann::ordered_json DoubleState::ToJson() const
{
    nlohmann::ordered_json balance;
    balance["userBalance"] = liveBalance.userBalance;
    balance["opponentBalance"] = liveBalance.opponentBalance;
    nlohmann::ordered_json json;
    json["MaxDouble"] = MaxDouble;
    json["CurrentMultiplier"] = CurrentMultiplier;
    json["NextMultiplier"] = NextMultiplier;
    json["turn"] = static_cast<int>(turn);
    json["multiplies"] = multiplies;
    json["coinsOnBet"] = coinsOnBet;
    json["liveBalance"] = std::move(balance);
    return json;
}
