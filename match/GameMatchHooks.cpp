// Defaults of the hooks that need more than an empty answer.
#include "match/GameMatchHooks.h"

#include "core/AppPreferences.h"

namespace {

constexpr const char* SELECTED_DICE_KEY = "c-dice";
constexpr const char* DEFAULT_DICE_ID = "d-01";

} // namespace

std::string GameMatchHooks::DefaultDice()
{
    return defaultDice ? defaultDice() : AppPreferences::GetString(SELECTED_DICE_KEY, DEFAULT_DICE_ID);
}

void GameMatchHooks::Reset()
{
    userId = nullptr;
    defaultDice = nullptr;
    profile = nullptr;
    selectedBoard = nullptr;
    currentMatch = nullptr;
    loadOpponentPicture = nullptr;
    gameController = nullptr;
    clearGameController = nullptr;
    isDeveloperLayout = nullptr;
    isKillMove = nullptr;
    setLastDoubleXpAmount = nullptr;
    isDoubleXpAdLimited = nullptr;
    isDoubleXpAdReady = nullptr;
    showDoubleXpAd = nullptr;
    findGame = nullptr;
    requestRematch = nullptr;
    loadTestGame = nullptr;
}
