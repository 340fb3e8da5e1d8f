// The ways out of a finished match: back to the lobby, straight into a new
// search on the same board, a rematch of a friend duel, or the double-XP video.
// Each waits for the result popup to finish hiding before the scene changes,
// on the shared launcher, so the wait survives the controller.
#pragma once

#include "core/EventSender.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"

namespace ui {
class Popup;
}

class MatchExit {
public:
    static constexpr double RESULT_POPUP_POLL_SECONDS = 0.07;

    enum class ResultPanel { Won, Lost };

    // Forgets the match and the controller at once, then loads the lobby once
    // the result popup that was showing (the lost one when neither) has hidden.
    static engine::RoutineHandle GoToLobby(
        EventSender sender, engine::Handle<ui::Popup> youWonPanel, engine::Handle<ui::Popup> youLostPanel);
    // Once that result popup has hidden: forgets the match and the controller and
    // searches again on the selected board. A developer layout loads its test game.
    static engine::RoutineHandle FindNewOpponent(EventSender sender, ResultPanel from,
        engine::Handle<ui::Popup> youWonPanel, engine::Handle<ui::Popup> youLostPanel);
    // A friend duel only: asks the friend again; a low balance on either side
    // shows its popup.
    static void Rematch(
        engine::Handle<ui::Popup> userLowBalancePopup, engine::Handle<ui::Popup> friendLowBalancePopup);
    // The low-balance popups' button: to the lobby.
    static void LowBalanceOk();
    // Shows the double-XP video, then goes to the lobby.
    static void DoubleXpClicked();

private:
    static void ForgetMatch(EventSender sender);
    static engine::Routine WaitWhileShowing(engine::Handle<ui::Popup> popup);
    static engine::Routine LoadLobbyAfter(engine::Handle<ui::Popup> popup);
    static engine::Routine SearchAgainAfter(EventSender sender, engine::Handle<ui::Popup> popup);
};
