// The find-game dialog's views and buttons.
#include "online/FindGamePanel.h"

#include <cmath>

#include "core/Backgammon.h"
#include "core/Constants.h"
#include "core/DatabaseEntities/Board.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/LevelUpManager.h"
#include "core/Logger.h"
#include "match/GameMatch.h"
#include "online/FriendItemModel.h"
#include "online/MatchMaker.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/tween/Tweens.h"

namespace {

// An empty handle is skipped, because the random popup has no duel texts and the requester's has
// no accept or reject button.
void SetShown(const FindGamePanel::SceneRef& object, bool shown)
{
    if (object) {
        object->SetActive(shown);
    }
}

void SetShown(const FindGamePanel::Text& label, bool shown)
{
    if (label) {
        label->Object().SetActive(shown);
    }
}

void SetText(const FindGamePanel::Text& label, const std::string& text)
{
    if (label) {
        label->SetText(text);
    }
}

} // namespace

// The Popup must already be on this object when the panel wakes; without it Hide does nothing and
// MatchMaking cannot show the dialog.
void FindGamePanel::Wake()
{
    findGamePanel = engine::Handle<ui::Popup>(Object().GetComponent<ui::Popup>());
}

void FindGamePanel::Start()
{
    if (opponentAvatarImage) {
        opponentAvatarImage->SetOverrideSprite({});
    }
}

// Both tweens belong to the UI system, not to this object, so they are killed here rather than
// left running for a destroyed dialog.
void FindGamePanel::OnDestroy()
{
    StopDuelTimer();
    if (startCountdown) {
        startCountdown->Kill();
    }
    EventHandlerComponent::OnDestroy();
}

// The friend's refusal arrives as an event, unlike the other views, which are called directly.
void FindGamePanel::handleEvent(EventSender /*sender*/, int eventId, const std::any& /*data*/)
{
    if (eventId == Events::DUEL_REJECTED_BY_FRIEND) {
        DuelRejected();
    }
}

// Normally this only asks the match-maker to cancel. The dialog stays open until the search
// routine notices the cancelled session and hides it. After DuelExpired there is nothing left to
// cancel, so the same button just closes the dialog.
void FindGamePanel::CancelFindingGame()
{
    if (cancelHandled) {
        Hide();
        return;
    }
    Kestrune::MatchMaker::instance().CancelFindGame();
    Events::ariseHandlers<Events::CANCEL_FIND_GAME_CLICKED>(this);
}

// Hands this dialog to the match-maker so that it can go on driving the views, then switches to
// the accepted state at once.
void FindGamePanel::AcceptDuel()
{
    Kestrune::MatchMaker::instance().AcceptMatchRequest(GetHandle<FindGamePanel>());
    DuelAccepted();
}

void FindGamePanel::RejectDuel()
{
    Kestrune::MatchMaker::instance().RejectMatchRequest();
    Hide();
}

void FindGamePanel::Hide()
{
    if (findGamePanel) {
        findGamePanel->Hide();
    }
}

// Puts the dialog into the searching state: spinner, title and Cancel on, everything about an
// opponent off, and the placeholder avatar back in place.
void FindGamePanel::MatchMaking()
{
    Logger::Log("FGP: MatchMaking");
    SetShown(opponentNameText, false);
    for (const auto& object : unshowingSceneObjects) {
        SetShown(object, false);
    }
    if (findGamePanel) {
        findGamePanel->Show();
    }
    SetShown(findGameCancelButton, true);
    SetShown(LoadingView, true);
    SetShown(searchingOpponentText, true);
    SetShown(opponentFoundText, false);
    if (opponentAvatarImage) {
        opponentAvatarImage->SetOverrideSprite(Backgammon::loadAvatar("00"));
    }
}

void FindGamePanel::ShowBoard(const DatabaseEntities::Board& board)
{
    SetText(stakeText, ExtensionMethods::ToReadableFormat(board.Price));
    if (moveTimeText) {
        moveTimeText->SetTerm("SecondsPerMove", { std::to_string(board.ActionTime) });
    }
}

// Shared by ShowData, which has a friend's data, and MatchFound, which has a full profile. The
// avatar comes from its own Profile argument because a FriendItemModel is not one.
void FindGamePanel::ShowPlayer(const std::string& name, std::int64_t xp, const std::string& countryCode,
    const DatabaseEntities::Profile& avatarOf)
{
    if (opponentNameText) {
        // Another player's name: shown as typed, never as markup.
        opponentNameText->SetTypedText(name);
    }
    SetShown(opponentNameText, true);
    SetText(opponentLevelText, std::to_string(LevelUpManager::XPsToLevel(xp)));
    if (opponentFlagImage) {
        opponentFlagImage->SetOverrideSprite(Backgammon::loadFlag(countryCode));
    }
    Backgammon::LoadAvatar(&avatarOf, opponentAvatarImage);
}

// Shows the duel partner before the match exists. The random popup ignores the call. The requester
// also gets the waiting text, while the receiver loses Cancel because it answers with Accept or
// Reject.
void FindGamePanel::ShowData(const FriendItemModel& friendItem, float timerDuration)
{
    if (!friendRequest) {
        return;
    }
    Logger::Log("FGP: ShowData");
    SetShown(LoadingView, false);
    // A temporary Profile that carries only the friend's fb and avatar id, the form ShowPlayer
    // takes an avatar in.
    DatabaseEntities::Profile avatar;
    avatar.fb = friendItem.fb;
    avatar.AvatarId = friendItem.avatarId;
    ShowPlayer(friendItem.name, friendItem.xp, friendItem.countryCode, avatar);
    if (friendRequestReceiver) {
        SetShown(findGameCancelButton, false);
    }
    SetShown(searchingOpponentText, false);
    SetShown(opponentFoundText, true);
    if (!friendRequestReceiver) {
        SetShown(duelRequestStatus.waitingForFriendResponseText, true);
        SetShown(duelRequestStatus.friendOfflineText, false);
        SetShown(duelRequestStatus.prepareForExcitementText, false);
    }
    // Zero or less leaves the timer as it is. The cast drops the fraction, so 29.6 shows 29.
    if (timerDuration > 0) {
        SetShown(duelRequestStatus.timerText, true);
        SetText(duelRequestStatus.timerText, std::to_string(static_cast<int>(timerDuration)));
    }
}

void FindGamePanel::StartDuelTimer(float duration)
{
    SetShown(duelRequestStatus.timerText, true);
    SetText(duelRequestStatus.timerText, std::to_string(static_cast<int>(std::nearbyint(duration))));
    // A timer still running is killed first; otherwise two tweens would write different numbers to
    // the same label.
    StopDuelTimer();
    if (!ui::UiSystem::HasInstance()) {
        return;
    }
    // The callback holds its own copy of the label handle instead of this panel, and SetText tests
    // it on each update.
    const Text timer = duelRequestStatus.timerText;
    // Runs from duration down to 0 in duration seconds, so the label falls by one a second. With
    // halves going to even, 2.5 shows 2 and 3.5 shows 4.
    duelTimerAnimator
        = ui::UiSystem::Instance().GetTweens().Float(duration, 0.0F, duration, [timer](float value) {
              // nearbyint rounds halves to even in the default rounding mode.
              SetText(timer, std::to_string(static_cast<int>(std::nearbyint(value))));
          });
}

void FindGamePanel::StopDuelTimer()
{
    if (duelTimerAnimator) {
        duelTimerAnimator->Kill();
        duelTimerAnimator.reset();
    }
}

// The friend did not answer in time: the offline text takes the place of the waiting text on the
// shared rectangle.
void FindGamePanel::DuelTimeout()
{
    SetShown(findGameCancelButton, false);
    SetShown(duelRequestStatus.timerText, false);
    SetShown(duelRequestStatus.waitingForFriendResponseText, false);
    SetShown(duelRequestStatus.friendOfflineText, true);
}

// Sets cancelHandled before showing Cancel again, so that the button now closes the dialog instead
// of calling the match-maker.
void FindGamePanel::DuelExpired()
{
    cancelHandled = true;
    SetShown(findGameCancelButton, true);
    SetShown(duelRequestStatus.prepareForExcitementText, false);
    SetShown(duelRequestStatus.expiredText, true);
}

// Used on both sides: the requester keeps its timer visible, while the receiver loses the two
// answer buttons so that it cannot answer twice.
void FindGamePanel::DuelAccepted()
{
    SetShown(findGameCancelButton, false);
    if (!friendRequestReceiver) {
        SetShown(duelRequestStatus.timerText, true);
    }
    SetShown(duelRequestStatus.waitingForFriendResponseText, false);
    SetShown(duelRequestStatus.prepareForExcitementText, true);
    if (friendRequestReceiver) {
        SetShown(duelRequestStatus.acceptButton, false);
        SetShown(duelRequestStatus.rejectButton, false);
    }
}

void FindGamePanel::DuelRejected()
{
    SetShown(findGameCancelButton, false);
    SetShown(duelRequestStatus.waitingForFriendResponseText, false);
    SetShown(duelRequestStatus.friendOfflineText, false);
    SetShown(duelRequestStatus.friendRejectedText, true);
    if (!friendRequestReceiver) {
        SetShown(duelRequestStatus.timerText, false);
    }
}

// The match-maker must wait for the returned time before it hides the dialog, since the countdown
// runs on this panel.
float FindGamePanel::MatchFound(const GameMatch& match)
{
    Logger::Log("FGP: GameFound");
    SetShown(LoadingView, false);
    // Without a profile the views keep what they already show, which in a duel is the friend from
    // ShowData.
    if (match.profile) {
        ShowPlayer(match.profile->Name, match.profile->XP, match.profile->CountryCode, *match.profile);
    }
    SetShown(findGameCancelButton, false);
    if (friendRequest) {
        SetShown(duelRequestStatus.timerText, false);
        SetShown(duelRequestStatus.waitingForFriendResponseText, false);
        SetShown(duelRequestStatus.prepareForExcitementText, true);
        StopDuelTimer();
    } else {
        SetShown(searchingOpponentText, false);
        SetShown(opponentFoundText, true);
    }
    for (const auto& object : unshowingSceneObjects) {
        SetShown(object, true);
    }
    // With gameStartsIn at 3 this is 5 seconds. The scene load begins after 2 of them and has the
    // remaining 3 to run behind the dialog.
    const int count = gameStartsIn + 2;
    sceneLoad = ExtensionMethods::DoAfter(SCENE_LOAD_DELAY,
        [] { engine::SceneLoader::Get().LoadInBackground(std::string(Constants::GAMEPLAY_SCENE)); });
    if (ui::UiSystem::HasInstance()) {
        const Text label = startsInText;
        const int shownFrom = gameStartsIn;
        // Goes from 5 to 1 in 5 seconds. The values 5 and 4 are above shownFrom and leave the text
        // untouched, so the player sees 3, 2, 1.
        startCountdown
            = ui::UiSystem::Instance().GetTweens().Int(count, 1, count, [label, shownFrom](int value) {
                  SetShown(label, true);
                  if (value <= shownFrom) {
                      SetText(label, std::to_string(value));
                  }
              });
    }
    return static_cast<float>(count);
}
