// The one match-making session of the player: turns "play on this board"
// into a match. It checks that the player may sit at the board, holds the
// board's price in escrow, posts the search, waits for the server to pair the
// player (the match id in the profile's "cm"), opens the match's settlement
// record, reads the match and the opponent and hands the match to the gameplay
// scene; without an opponent in the board's time it substitutes a bot where
// bots are allowed, else gives the stake back. Friend duels run on the same
// session (MatchMakerDuels.cpp). Everything runs on the main thread as routines
// of the shared launcher, so they survive scene loads.
//
//     Kestrune::MatchMaker::instance().FindGame(board, unlockPopup);   // a board card's tap
//     Kestrune::MatchMaker::instance().CancelFindGame();               // the dialog's cancel
#pragma once

#include <any>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/EventSender.h"
#include "core/EventSubscription.h"
#include "online/BoardLimitation.h"
#include "online/GameSession.h"
#include "platform/backend/ListenerHandle.h"
#include "platform/backend/Query.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneLoader.h"

class FindGamePanel;
class GameMatch;
class UltimateAccountManager;
namespace DatabaseEntities {
class Board;
}
namespace ui {
class Popup;
}

namespace Kestrune {

class MatchMaker {
public:
    class MatchMakingResult {
    public:
        static MatchMakingResult Success(std::shared_ptr<GameMatch> match)
        {
            return { true, nullptr, std::move(match) };
        }
        static MatchMakingResult Failure(std::exception_ptr error = nullptr)
        {
            return { false, std::move(error), nullptr };
        }

        bool isSuccess = false;
        std::exception_ptr error;
        std::shared_ptr<GameMatch> match;
    };

    // What the lobby and the ad service show instead of a search; unset, nothing is shown.
    struct Dialogs {
        // The lobby's store (a player without coins who sees no ads).
        std::function<void()> showStoreDialog;
        // The lobby's restriction popup (a board limit bars the player).
        std::function<void()> showRestrictUsersDialog;
        // Rewarded ads are hidden from this player; unset, the ad service is asked.
        std::function<bool()> shouldHideAdsFromUser;
    };
    static inline Dialogs dialogs;

    static constexpr const char* FIND_GAME_CANVAS = "FindGameCanvas";
    static constexpr const char* RANDOM_POPUP = "FindGame";
    static constexpr const char* RANDOM_DIALOG_NAME = "FindGameDialog";
    static constexpr const char* DUEL_REQUESTER_POPUP = "FindGameDialogFriends";
    static constexpr const char* DUEL_RECEIVER_POPUP = "FindGameDialogFriendsReceiver";
    static constexpr const char* NOT_ENOUGH_MONEY_POPUP = "NotEnoughMoneyDialog";
    // Database waits, the dialog's pause before the stake is taken, the late match id's grace.
    static constexpr double DATABASE_WAIT_SECONDS = 10.0;
    static constexpr double PREPARE_SECONDS = 0.4;
    static constexpr double LATE_MATCH_ID_SECONDS = 0.5;
    // How long the start waits for the gameplay scene after the countdown.
    static constexpr double SCENE_WAIT_SECONDS = 15.0;
    // The board whose price a duel is played for: the third of the catalogue.
    static constexpr std::size_t DUEL_BOARD_INDEX = 2;
    // Duel entries below this are answers, from it up request times.
    static constexpr std::int64_t FIRST_REQUEST_TIME = 10;
    static constexpr std::int64_t DUEL_ACCEPTED = 1;
    static constexpr std::int64_t DUEL_REJECTED = -1;

    // The match-maker of the process, made on first use (an engine must run).
    static MatchMaker& instance();
    static bool HasInstance();
    // Ends it with its session and listeners (the program's end; a test's).
    static void Release();

    MatchMaker();
    ~MatchMaker();
    MatchMaker(const MatchMaker&) = delete;
    MatchMaker& operator=(const MatchMaker&) = delete;

    // --- Random matches ----------------------------------------------------------
    // Starts a search for the board (the account's selected board when none).
    void FindGame(
        std::shared_ptr<DatabaseEntities::Board> board, engine::Handle<ui::Popup> unlockBoardPanel = {});
    void CancelFindGame();
    // Forgets the session (its result has been stored).
    void ReleaseCurrentSession();
    void HandleEvent(EventSender sender, int eventId, const std::any& data);
    // The developer test scene's bot match on a fixed board.
    void SetTestGameSession();

    // --- Friend duels --------------------------------------------------------------
    void RequestMatchToAFriend(std::shared_ptr<FriendItemModel> friendItem,
        std::function<void()> userLowLevelCallback, std::function<void()> friendLowLevelCallback,
        std::function<void()> poorMeCallback, std::function<void()> poorFriendCallback);
    void StartListeningForMatchRequests();
    void AcceptMatchRequest(engine::Handle<FindGamePanel> fgp);
    void RejectMatchRequest();
    // The duel board; none when the catalogue has fewer than three boards (duels are off then).
    std::shared_ptr<DatabaseEntities::Board> friendMatchRequestBoard() const;

    // A stake taken by a search the app did not live to end (it was stopped
    // mid-search) is given back at the next lobby or search.
    static constexpr const char* HELD_STAKE_KEY = "mm-held-stake";
    void RecoverHeldStake();

    // --- State -------------------------------------------------------------------------
    std::shared_ptr<GameSession> currentSession() const { return gameSession; }
    std::shared_ptr<GameMatch> currentMatch() const;
    bool isMatchMaking() const { return gameSession && gameSession->isSearching(); }
    // The search time of a board: the table's, else requestTimeout.
    float SearchTimeOf(const std::string& boardId) const;
    // The first rule that bars the player from the board, if any.
    bool IsLimited(const DatabaseEntities::Profile& profile, const DatabaseEntities::Board& board) const;
    // The order in which the two sides of crossed duel requests decide who accepts:
    // letters compare without case first, digits before letters, then lower case
    // before upper case at the first difference of case.
    static bool SortsBefore(const std::string& first, const std::string& second);
    // The find-game dialog of the running search or duel.
    engine::Handle<FindGamePanel> CurrentPanel() const { return panel; }

    std::shared_ptr<GameSession> gameSession;
    std::int64_t incrementalId = 0;
    float findGameDelay = 2.0F;
    float requestTimeout = 15.0F;
    float duelTimeout = 20.0F;
    std::map<std::string, float> boardFindMatchTimeouts;
    std::vector<std::unique_ptr<BoardLimitation>> BoardLimitations;
    int duelLevelLimit = 0;
    std::optional<MatchMakingResult> result;
    backend::Query listeningFriendMatchRequestRoute;
    bool isBeingRequested = false;

private:
    bool Owns(const std::shared_ptr<GameSession>& session) const { return session && gameSession == session; }
    // Clears the session when it is still this one.
    void ClearSession(const std::shared_ptr<GameSession>& session);
    void SetResult(const std::shared_ptr<GameSession>& session, MatchMakingResult outcome);
    static double RealNow();
    static std::int64_t LocalSeconds();
    static std::int64_t LocalMilliseconds();

    // The dialog on the find-game canvas: fetched by popup name, renamed.
    engine::Handle<FindGamePanel> OpenDialog(const char* popupName, const char* objectName);
    void HideDialog(const engine::Handle<FindGamePanel>& dialog) const;
    static void LeaveGameplayScene();
    static void ShowPopup(const char* name);

    // The first seconds of a search or a duel, while the dialog offers its cancel,
    // and the short pause after; goOn is false when the session ended meanwhile.
    engine::Routine CancelWindow(
        std::shared_ptr<GameSession> session, engine::Handle<FindGamePanel> dialog, bool& goOn);
    engine::Routine SearchRoutine(std::shared_ptr<GameSession> session);
    engine::Routine MatchRoutine(std::shared_ptr<GameSession> session, float searchSeconds);
    // Hands a found match to the game: the dialog's found view, GAME_FOUND, the
    // countdown, the wait for the gameplay scene, then GAME_STARTS.
    engine::Routine StartMatch(std::shared_ptr<GameSession> session, std::shared_ptr<GameMatch> match,
        engine::Handle<FindGamePanel> dialog, bool duelAccepted);
    // Takes the stake: cm cleared, then the escrow; false (and the result set) when it failed.
    engine::Routine TakeStake(std::shared_ptr<GameSession> session, const char* logLine, bool& taken);
    // Watches the profile's "cm" for a match id of this player.
    backend::ListenerHandle WatchMatchId(const std::shared_ptr<GameSession>& session);
    // Waits for the match id until pastDeadline holds (then waitEnded, then the
    // grace); goOn is false, with the result a failure, when the session ended.
    engine::Routine WaitForMatchId(std::shared_ptr<GameSession> session, std::function<bool()> pastDeadline,
        std::function<void()> waitEnded, bool& goOn);
    // After a match id: settlement opening, the match, the opponent; sets the result.
    engine::Routine OpenMatch(std::shared_ptr<GameSession> session);

    // Duels.
    // The current session becomes a new duel with the friend on the board, numbered id.
    std::shared_ptr<GameSession> BeginDuelSession(std::shared_ptr<DatabaseEntities::Board> board,
        std::shared_ptr<FriendItemModel> friendItem, std::int64_t id, int state);
    engine::Routine RequesterRoutine(std::shared_ptr<GameSession> session);
    engine::Routine RequestRoutine(std::shared_ptr<GameSession> session);
    engine::Routine DuelMatchWait(
        std::shared_ptr<GameSession> session, std::optional<std::int64_t> requestTime);
    engine::Routine AcceptRoutine(std::shared_ptr<GameSession> session, engine::Handle<FindGamePanel> dialog);
    engine::Routine FriendBalanceCheck(std::shared_ptr<FriendItemModel> friendItem,
        std::shared_ptr<DatabaseEntities::Board> board, std::function<void()> poorFriendCallback);
    engine::Routine IncomingRequest(std::string requester, std::int64_t requestTime);
    // The receiver's popup expires with the request it shows.
    engine::Routine ReceiverExpiry(
        std::shared_ptr<GameSession> session, engine::Handle<FindGamePanel> dialog);
    void OnIncomingRequest(const backend::DatabaseEvent& event);
    std::string DuelEntryPath(const std::string& target, const std::string& requester) const;
    void ExpiryEnding(
        const std::shared_ptr<GameSession>& session, const engine::Handle<FindGamePanel>& dialog);

    static std::int64_t ServerNow();

    void OnSceneChanged(const engine::SceneInfo& from, const engine::SceneInfo& to);
    void FillHooks();
    static void ClearHooks();

    // Notes the stake held by the running session, so a stopped app gives it back later.
    static void NoteHeldStake(std::int64_t amount);
    // Refunds the session's stake (whenever its taking completes) and forgets the note.
    static void GiveBackStake(const std::shared_ptr<GameSession>& session);

    engine::Handle<FindGamePanel> panel;
    EventSubscription localSubscription;
    engine::SceneLoader::ListenerId sceneListener = 0;
    backend::ListenerHandle friendRequestListener;
};

} // namespace Kestrune
