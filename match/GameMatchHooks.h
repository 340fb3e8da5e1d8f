// What the match record, the cube and the result read from the parts of the
// game built around them: the account singleton (the signed-in user, the
// profile, the selected board, the current match), the gameplay scene's
// controller, the ad service and the match-maker. Their owners fill these in
// when they start; until then every hook answers "nobody signed in, no match,
// no controller, no offer".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Handle.h"

class GameMatch;
class GameControllerView;
class MoveRecord;
namespace DatabaseEntities {
class Profile;
class Board;
} // namespace DatabaseEntities

class GameMatchHooks {
public:
    // The account singleton.
    // The sign-in service's id of the signed-in user.
    static inline std::function<std::string()> userId;
    // The selected dice skin; unset, the preference "c-dice" is read as the account does.
    static inline std::function<std::string()> defaultDice;
    // The cached profile of the signed-in user.
    static inline std::function<std::shared_ptr<DatabaseEntities::Profile>()> profile;
    // The board chosen in the lobby or being played.
    static inline std::function<std::shared_ptr<DatabaseEntities::Board>()> selectedBoard;
    // The match-maker's current match.
    static inline std::function<std::shared_ptr<GameMatch>()> currentMatch;
    // Starts loading a bot opponent's social-network picture.
    static inline std::function<void(const DatabaseEntities::Profile&)> loadOpponentPicture;

    // The gameplay scene's controller.
    // The controller of the gameplay scene now loaded.
    static inline std::function<engine::Handle<GameControllerView>()> gameController;
    // Forgets that controller (the player leaves the match).
    static inline std::function<void()> clearGameController;
    // Whether the scene runs one of the developer layouts rather than a real game.
    static inline std::function<bool()> isDeveloperLayout;

    // The move controller's records.
    static inline std::function<bool(const MoveRecord&)> isKillMove;

    // The rewarded-ad service.
    static inline std::function<void(std::int64_t xp)> setLastDoubleXpAmount;
    static inline std::function<bool()> isDoubleXpAdLimited;
    static inline std::function<bool()> isDoubleXpAdReady;
    static inline std::function<void()> showDoubleXpAd;

    // The match-maker.
    // A new random search on the board.
    static inline std::function<void(std::shared_ptr<DatabaseEntities::Board>)> findGame;
    // A new duel with the friend of the current session; the callbacks answer
    // a low balance of the player or of the friend.
    struct RematchAnswers {
        std::function<void()> poorMeCallback;
        std::function<void()> poorFriendCallback;
    };
    static inline std::function<void(RematchAnswers)> requestRematch;
    // The developer test scene's own game.
    static inline std::function<void()> loadTestGame;

    static std::string UserId() { return userId ? userId() : std::string(); }
    static std::string DefaultDice();
    static std::shared_ptr<DatabaseEntities::Profile> Profile() { return profile ? profile() : nullptr; }
    static std::shared_ptr<DatabaseEntities::Board> SelectedBoard()
    {
        return selectedBoard ? selectedBoard() : nullptr;
    }
    static std::shared_ptr<GameMatch> CurrentMatch() { return currentMatch ? currentMatch() : nullptr; }
    static engine::Handle<GameControllerView> GameController()
    {
        return gameController ? gameController() : engine::Handle<GameControllerView>();
    }
    static bool IsDeveloperLayout() { return isDeveloperLayout && isDeveloperLayout(); }
    static bool IsKillMove(const MoveRecord& record) { return isKillMove && isKillMove(record); }
    // Without an ad service the double-XP video counts as limited and not ready.
    static bool IsDoubleXpAdLimited() { return !isDoubleXpAdLimited || isDoubleXpAdLimited(); }
    static bool IsDoubleXpAdReady() { return isDoubleXpAdReady && isDoubleXpAdReady(); }

    // Back to the defaults (tests).
    static void Reset();
};
