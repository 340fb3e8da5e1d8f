// A scripted user on the gameplay scene: one step at a time it presses Roll when Roll shows,
// else taps one checker of the next legal move, else presses Done. Shared by the scene tests
// and the two-device tests.
#pragma once

#include <memory>

#include "core/ActionQueue.h"
#include "match/Board.h"
#include "match/CheckerContainer.h"
#include "match/CheckerInfo.h"
#include "match/DiceRoller.h"
#include "match/DragHandler.h"
#include "match/GameController.h"
#include "match/GameMatch.h"
#include "match/MoveController.h"
#include "match/Sagemind.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/popup/Popup.h"

namespace match::test {

inline bool ActiveObject(const engine::Handle<engine::SceneObject>& object)
{
    return object && object->IsActiveInHierarchy();
}

// Returns whether it pressed or tapped anything.
inline bool UserStep(GameController& controller, const std::shared_ptr<GameMatch>& match)
{
    if (!match || match->gameFinished || !match->isMyTurn || !match->turnDecided || Sagemind::autoEating
        || !controller.diceRoller || !controller.moveController) {
        return false;
    }
    const ActionQueue* queue = ActionQueue::instance.Get();
    // The start popups cover the board until they hide.
    const auto onShow = [](const engine::Handle<ui::Popup>& popup) { return popup && popup->IsOnShow(); };
    if (controller.diceRoller->IsRolling() || (queue != nullptr && queue->HasActiveJob())
        || onShow(controller.YouStartPopup) || onShow(controller.OpponentStartPopup)) {
        return false;
    }
    if (ActiveObject(controller.rollButton)) {
        controller.RollButtonClicked();
        return true;
    }
    MoveController& moves = *controller.moveController;
    if (controller.diceRoller->isDiceRolled && moves.finalMoves) {
        for (const Board::Move move : moves.finalMoves->NextMoves()) {
            CheckerContainer* stack = move.fromPip == Board::BAR ? &controller.GetDeadCheckerContainer(true)
                                                                 : controller.GetHomeByNumber(move.fromPip);
            if (stack == nullptr || stack->IsEmpty()) {
                continue;
            }
            DragHandler* handler = stack->GetLastChecker()->GetComponent<DragHandler>();
            if (handler != nullptr && moves.dragStarted(*handler, true)) {
                if (moves.clickDetected(*handler)) {
                    moves.dragFinished(true, false, false);
                } else {
                    moves.CancelPickUp();
                }
                return true;
            }
        }
    }
    if (ActiveObject(controller.doneButton)) {
        controller.DoneButtonClicked();
        return true;
    }
    return false;
}

} // namespace match::test
