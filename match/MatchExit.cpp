// Leaving the gameplay scene.
#include "match/MatchExit.h"

#include "core/Constants.h"
#include "core/CoreHooks.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "match/GameMatchHooks.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Wait.h"
#include "platform/ui/popup/Popup.h"

// Takes the player out of a finished game, to the lobby, a new search or a rematch. The lobby and
// search routes launch routines that first wait for the result popup to close. Each of them calls
// ForgetMatch, which raises FORGET_CURRENT_MATCH before the controller is cleared.
void MatchExit::ForgetMatch(EventSender sender)
{
    Events::ariseHandlers<Events::FORGET_CURRENT_MATCH>(sender);
    GameMatchHooks::ClearGameController();
}

engine::Routine MatchExit::WaitWhileShowing(engine::Handle<ui::Popup> popup)
{
    while (ExtensionMethods::IsOnShow(popup)) {
        co_await engine::WaitRealSeconds(RESULT_POPUP_POLL_SECONDS);
    }
}

engine::Routine MatchExit::LoadLobbyAfter(engine::Handle<ui::Popup> popup)
{
    co_await WaitWhileShowing(popup);
    engine::SceneLoader::Get().Load(Constants::MAIN_SCENE);
}

engine::Routine MatchExit::SearchAgainAfter(EventSender sender, engine::Handle<ui::Popup> popup)
{
    // The match is kept until the popup has closed, and only then is the next search started on
    // the selected board.
    co_await WaitWhileShowing(popup);
    ForgetMatch(sender);
    if (GameMatchHooks::findGame) {
        GameMatchHooks::findGame(GameMatchHooks::SelectedBoard());
    }
}

engine::RoutineHandle MatchExit::GoToLobby(
    EventSender sender, engine::Handle<ui::Popup> youWonPanel, engine::Handle<ui::Popup> youLostPanel)
{
    // The popup is picked before ForgetMatch, whose handlers could change what is showing. If
    // neither is on show, the wait ends at once and the lobby loads.
    const auto showing = ExtensionMethods::IsOnShow(youWonPanel) ? youWonPanel : youLostPanel;
    ForgetMatch(sender);
    return Events::LaunchRoutine(LoadLobbyAfter(showing));
}

engine::RoutineHandle MatchExit::FindNewOpponent(EventSender sender, ResultPanel from,
    engine::Handle<ui::Popup> youWonPanel, engine::Handle<ui::Popup> youLostPanel)
{
    // The developer layout starts a test game without waiting and returns an empty handle.
    if (GameMatchHooks::IsDeveloperLayout()) {
        if (GameMatchHooks::loadTestGame) {
            GameMatchHooks::loadTestGame();
        }
        return {};
    }
    return Events::LaunchRoutine(
        SearchAgainAfter(sender, from == ResultPanel::Won ? youWonPanel : youLostPanel));
}

void MatchExit::Rematch(
    engine::Handle<ui::Popup> userLowBalancePopup, engine::Handle<ui::Popup> friendLowBalancePopup)
{
    if (!CoreHooks::IsFriendDuelSession() || !GameMatchHooks::requestRematch) {
        return;
    }
    // Makes a callback for later use. It holds its own copy of the handle and tests it when
    // called, as the popup may be gone by then.
    const auto show = [](const engine::Handle<ui::Popup>& popup) {
        return [popup] {
            if (popup) {
                popup->Show();
            }
        };
    };
    GameMatchHooks::requestRematch({ show(userLowBalancePopup), show(friendLowBalancePopup) });
}

void MatchExit::LowBalanceOk()
{
    engine::SceneLoader::Get().Load(Constants::MAIN_SCENE);
}

void MatchExit::DoubleXpClicked()
{
    if (GameMatchHooks::showDoubleXpAd) {
        GameMatchHooks::showDoubleXpAd();
    }
    engine::SceneLoader::Get().Load(Constants::MAIN_SCENE);
}
