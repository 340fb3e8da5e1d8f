// The one place where match/ reads the parts of the game built around it: the
// account singleton (the signed-in user, the profile, the boards, the current
// match, the days since joining), the match-maker (its session's board and
// friend, the find-game dialog, new searches), the connectivity checker, the ad
// service, the bot player and the developer test scene. Their owners fill these
// in when they start; until then every hook answers "nobody signed in, no match,
// no session, no offer". The gameplay scene's controller is GameController::instance
// unless a test puts its own in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/Database.h"
#include "platform/engine/Handle.h"

class GameMatch;
class GameControllerView;
class MoveRecord;
namespace engine {
class SceneObject;
}
namespace ui {
class Popup;
}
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
    // The board catalogue, in its order (the scene falls back to the first when none is selected).
    static inline std::function<std::vector<std::shared_ptr<DatabaseEntities::Board>>()> boards;
    // The match-maker's current match.
    static inline std::function<std::shared_ptr<GameMatch>()> currentMatch;
    // Whole days from the signed-in player's join time to the server time now
    // (the first-days policy's arithmetic); none without a signed-in profile.
    static inline std::function<std::optional<std::int64_t>()> daysSinceJoining;
    // Starts loading a bot opponent's social-network picture.
    static inline std::function<void(const DatabaseEntities::Profile&)> loadOpponentPicture;

    // The default database instance and the one that holds the current match (friend matches
    // for a duel, random matches otherwise).
    static inline std::function<backend::Database()> defaultDatabase;
    static inline std::function<backend::Database()> currentMatchesDatabase;

    // The gameplay scene's controller; unset, GameController::instance (tests put in their own).
    static inline std::function<engine::Handle<GameControllerView>()> gameController;
    // Forgets that controller (the player leaves the match); unset, clears GameController::instance.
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
    // The id of the board the current session plays; unset, the selected board's.
    static inline std::function<std::optional<std::string>()> sessionBoardId;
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
    // The find-game dialog of the current search (its hiding starts the game), gone when there is none.
    static inline std::function<engine::Handle<ui::Popup>()> findGameDialog;
    // The friend of the current session's duel (a user id), empty otherwise.
    static inline std::function<std::string()> sessionFriendId;

    // The connectivity checker: the network is known to be lost.
    static inline std::function<bool()> isNoNetwork;

    // The account's player panels: builds the panel of the user (user true) or of the opponent on
    // the gameplay screen's canvas at topLeft (design pixels), bound to the account's data, and
    // returns its root. Unset, the scene builds a plain panel from the profiles.
    static inline std::function<engine::Handle<engine::SceneObject>(
        engine::SceneObject& canvas, const std::string& name, float left, float top, bool user)>
        createPlayerPanel;

    // The bot player: adds the computer opponent's component to the controller's object.
    static inline std::function<void(engine::SceneObject& controllerObject)> addBotPlayer;

    static std::string UserId() { return userId ? userId() : std::string(); }
    static std::string DefaultDice();
    static std::shared_ptr<DatabaseEntities::Profile> Profile() { return profile ? profile() : nullptr; }
    static std::shared_ptr<DatabaseEntities::Board> SelectedBoard()
    {
        return selectedBoard ? selectedBoard() : nullptr;
    }
    static std::vector<std::shared_ptr<DatabaseEntities::Board>> Boards()
    {
        return boards ? boards() : std::vector<std::shared_ptr<DatabaseEntities::Board>>();
    }
    static std::shared_ptr<GameMatch> CurrentMatch() { return currentMatch ? currentMatch() : nullptr; }
    // The current match while it has not finished.
    static std::shared_ptr<GameMatch> LiveMatch();
    static std::optional<std::int64_t> DaysSinceJoining()
    {
        return daysSinceJoining ? daysSinceJoining() : std::nullopt;
    }
    static std::optional<std::string> SessionBoardId();
    static engine::Handle<GameControllerView> GameController();
    static void ClearGameController();
    static bool IsNoNetwork() { return isNoNetwork && isNoNetwork(); }
    static engine::Handle<ui::Popup> FindGameDialog()
    {
        return findGameDialog ? findGameDialog() : engine::Handle<ui::Popup>();
    }
    static bool IsDeveloperLayout() { return isDeveloperLayout && isDeveloperLayout(); }
    static bool IsKillMove(const MoveRecord& record) { return isKillMove && isKillMove(record); }
    // Without an ad service the double-XP video counts as limited and not ready.
    static bool IsDoubleXpAdLimited() { return !isDoubleXpAdLimited || isDoubleXpAdLimited(); }
    static bool IsDoubleXpAdReady() { return isDoubleXpAdReady && isDoubleXpAdReady(); }

    // Back to the defaults (tests).
    static void Reset();
};
