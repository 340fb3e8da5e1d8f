// The view of a search or a duel on one of the three find-game popups
// ("FindGame", "FindGameDialogFriends", "FindGameDialogFriendsReceiver"):
// searching, waiting for the friend and its answer, the opponent found and
// the start countdown. It does no match-making: the match-maker calls its
// views, and its buttons call back into the match-maker.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/EventHandlerComponent.h"
#include "platform/engine/Handle.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/ui/tween/Tween.h"

class GameMatch;
struct FriendItemModel;
namespace engine {
class SceneObject;
}
namespace DatabaseEntities {
class Board;
class Profile;
} // namespace DatabaseEntities
namespace ui {
class Image;
class Label;
class Popup;
} // namespace ui

class FindGamePanel : public EventHandlerComponent {
public:
    using SceneRef = engine::Handle<engine::SceneObject>;
    using Text = engine::Handle<ui::Label>;

    struct DuelRequestStatus {
        SceneRef friendOfflineText;
        SceneRef waitingForFriendResponseText;
        SceneRef prepareForExcitementText;
        SceneRef expiredText;
        SceneRef acceptButton;
        SceneRef rejectButton;
        Text timerText;
        Text friendRejectedText;
    };

    // The scene load after the opponent is shown, and the numbers counted before the start.
    static constexpr double SCENE_LOAD_DELAY = 2.0;

    bool friendRequest = false;
    bool friendRequestReceiver = false;
    int gameStartsIn = 3;
    std::vector<SceneRef> unshowingSceneObjects;
    SceneRef findGameCancelButton;
    SceneRef LoadingView;
    Text searchingOpponentText;
    Text opponentFoundText;
    Text opponentLevelText;
    Text opponentNameText;
    Text startsInText;
    engine::Handle<ui::Image> opponentAvatarImage;
    engine::Handle<ui::Image> opponentFlagImage;
    DuelRequestStatus duelRequestStatus;
    // The board played for: its stake and its time per move.
    Text stakeText;
    Text moveTimeText;
    engine::Handle<ui::Popup> findGamePanel;
    bool cancelHandled = false;
    ui::TweenPtr duelTimerAnimator;

    // Buttons.
    void CancelFindingGame();
    void AcceptDuel();
    void RejectDuel();

    // Views the match-maker calls.
    void MatchMaking();
    // The board's stake and time per move.
    void ShowBoard(const DatabaseEntities::Board& board);
    void ShowData(const FriendItemModel& friendItem, float timerDuration);
    void StartDuelTimer(float duration);
    void DuelTimeout();
    void DuelExpired();
    void DuelAccepted();
    void DuelRejected();
    // Shows the opponent, loads the gameplay scene SCENE_LOAD_DELAY later and
    // counts down; returns how long until the start (gameStartsIn + 2).
    float MatchFound(const GameMatch& match);

    void Hide();

    void handleEvent(EventSender sender, int eventId, const std::any& data) override;

protected:
    void Wake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void StopDuelTimer();
    void ShowPlayer(const std::string& name, std::int64_t xp, const std::string& countryCode,
        const DatabaseEntities::Profile& avatarOf);

    ui::TweenPtr startCountdown;
    engine::RoutineHandle sceneLoad;
};
