// Defaults of the hooks that need more than an empty answer.
#include "match/GameMatchHooks.h"

#include "core/AppPreferences.h"
#include "core/DatabaseEntities/Board.h"
#include "match/GameController.h"
#include "match/GameMatch.h"

namespace {

constexpr const char* SELECTED_DICE_KEY = "c-dice";
constexpr const char* DEFAULT_DICE_ID = "d-01";

} // namespace

// An installed hook wins outright; the stored preference is read only without one, with "d-01" as
// its fallback.
std::string GameMatchHooks::DefaultDice()
{
    return defaultDice ? defaultDice() : AppPreferences::GetString(SELECTED_DICE_KEY, DEFAULT_DICE_ID);
}

// Takes the current match once, so the match tested is the one returned. No match and a finished
// match both give null.
std::shared_ptr<GameMatch> GameMatchHooks::LiveMatch()
{
    std::shared_ptr<GameMatch> match = CurrentMatch();
    return match != nullptr && !match->gameFinished ? match : nullptr;
}

// An installed hook's answer is final: if it returns none, the selected board is not tried.
std::optional<std::string> GameMatchHooks::SessionBoardId()
{
    if (sessionBoardId) {
        return sessionBoardId();
    }
    const std::shared_ptr<DatabaseEntities::Board> board = SelectedBoard();
    return board ? std::optional<std::string>(board->ID) : std::nullopt;
}

engine::Handle<GameControllerView> GameMatchHooks::GameController()
{
    if (gameController) {
        return gameController();
    }
    // The leading :: is needed because inside this class the plain name means the method itself,
    // not the scene's controller class.
    return engine::Handle<GameControllerView>(::GameController::instance);
}

// With a hook installed, GameController::instance is left untouched.
void GameMatchHooks::ClearGameController()
{
    if (clearGameController) {
        clearGameController();
    } else {
        ::GameController::instance.Reset();
    }
}

// Assigning nullptr empties a hook, so the accessors return to their defaults. A hook added to the
// header must be added here too, or it would survive from one test to the next.
// GameController::instance is not cleared.
void GameMatchHooks::Reset()
{
    userId = nullptr;
    defaultDice = nullptr;
    profile = nullptr;
    selectedBoard = nullptr;
    boards = nullptr;
    currentMatch = nullptr;
    daysSinceJoining = nullptr;
    sessionBoardId = nullptr;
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
    findGameDialog = nullptr;
    sessionFriendId = nullptr;
    isNoNetwork = nullptr;
    addBotPlayer = nullptr;
    createPlayerPanel = nullptr;
    defaultDatabase = nullptr;
    currentMatchesDatabase = nullptr;
}
