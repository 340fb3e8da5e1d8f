// The player at the board, by taps only: rolls, taps a checker that has a legal
// move (the game moves it by its die), and ends the turn; it offers the cube
// once, when the game shows the button, and takes a cube offered to it. The
// board's state tells it only where to tap and when the game is waiting for
// the player.
#pragma once

#include "core/ActionQueue.h"
#include "core/ExtensionMethods.h"
#include "match/CheckerContainer.h"
#include "match/CheckerInfo.h"
#include "match/DiceRoller.h"
#include "match/GameController.h"
#include "match/GameMatch.h"
#include "match/MoveController.h"
#include "match/Sagemind.h"
#include "tests/app/MainRoad.h"

namespace app::testing {

class MainRoadPlayer {
public:
    int taps = 0;
    int turnsEnded = 0;
    bool doubled = false;
    int cubesTaken = 0;

    // One look at the screen before a frame; at most one tap.
    void Step()
    {
        GameController* controller = GameController::instance.Get();
        const auto match = controller != nullptr ? controller->GetMatch() : nullptr;
        if (match == nullptr || match->gameFinished) {
            return;
        }
        // A cube offered to the player is taken.
        if (TapButton("AcceptDouble")) {
            ++cubesTaken;
            return;
        }
        if (!match->isMyTurn || !match->turnDecided || Sagemind::autoEating) {
            return;
        }
        const ActionQueue* queue = ActionQueue::instance.Get();
        DiceRoller& dice = *controller->GetDiceRoller();
        if (dice.IsRolling() || (queue != nullptr && queue->HasActiveJob())
            || controller->moveController->freezer.frozen()) {
            return;
        }
        // The opening's "you start" or "opponent starts" popup is read before playing on.
        if (ExtensionMethods::IsOnShow(controller->YouStartPopup)
            || ExtensionMethods::IsOnShow(controller->OpponentStartPopup)) {
            return;
        }
        if (!doubled && TapButton("Double")) {
            doubled = true;
            return;
        }
        if (TapButton("Roll")) {
            return;
        }
        if (dice.isDiceRolled && !dice.IsAllDone() && TapMovableChecker(*controller)) {
            return;
        }
        if (TapButton("Done")) {
            ++turnsEnded;
        }
    }

private:
    bool TapButton(const std::string& term)
    {
        engine::SceneObject* button = MainRoad::ShownButton(term);
        if (button == nullptr) {
            return false;
        }
        MainRoad::Tap(*button);
        ++taps;
        return true;
    }

    bool TapMovableChecker(GameController& controller)
    {
        const auto& moves = controller.moveController->finalMoves;
        if (!moves) {
            return false;
        }
        for (const match::Board::Move move : moves->NextMoves()) {
            CheckerContainer* stack = move.fromPip == match::Board::BAR
                ? &controller.GetDeadCheckerContainer(true)
                : controller.GetHomeByNumber(move.fromPip);
            CheckerInfo* checker = stack != nullptr ? stack->GetLastChecker() : nullptr;
            if (checker != nullptr) {
                MainRoad::TapAt(MainRoad::OnScreen(checker->Object()));
                ++taps;
                return true;
            }
        }
        return false;
    }
};

} // namespace app::testing
