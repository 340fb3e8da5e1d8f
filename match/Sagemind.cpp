// Detection of a clearing roll and its play.
#include "match/Sagemind.h"

#include "core/Constants.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/Logger.h"
#include "match/BoardView.h"
#include "match/CheckerInfo.h"
#include "match/DiceRoller.h"
#include "match/DragHandler.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "match/MoveController.h"
#include "platform/engine/Wait.h"

using match::Board;

void Sagemind::Log(const std::string& line)
{
    Logger::Log("SGM: " + line);
}

void Sagemind::handleEvent(EventSender, int eventId, const std::any&)
{
    if (eventId != Events::DICE_ROLLED || IsBeingDestroyed() || !Constants::isGameplayScene()) {
        return;
    }
    Log("DiceRolled");
    // Reset here because a routine stopped halfway through its moves never reaches the lines that
    // clear the flag itself.
    autoEating = false;
    // One bear-off at a time: a new roll ends the detection of the last one.
    detection.Stop();
    // An exception thrown inside the detection or the play it awaits ends up in OnError.
    detection = StartRoutine(ExtensionMethods::RunThrowingRoutine(
        Detect(), [this](const std::exception_ptr& error) { OnError(error); }));
}

// Tries each play on a fresh copy of the board, so one trial cannot affect the next. The pointer
// returned points into the given plays and is valid only while they live.
const Board::Play* Sagemind::FindClearingPlay(const Board& board, const Board::Plays& plays)
{
    for (const Board::Play& play : plays) {
        Log("Play: " + play.ToString());
        Board after(board);
        after.MoveChecker(Board::PLAYER_USER, play);
        if (after.checkers[Board::PLAYER_USER][Board::BEAR_OFF] == Board::NUM_CHECKERS) {
            return &play;
        }
    }
    return nullptr;
}

engine::Routine Sagemind::Detect()
{
    Log("DetectingAutoMove1");
    co_await engine::NextFrame();
    Log("DetectingAutoMove2");
    BoardView* const view = gameController.Get();
    // The view's own match comes first; the current match stands in when the view has none.
    const std::shared_ptr<GameMatch> match
        = view != nullptr && view->match != nullptr ? view->match : GameMatchHooks::CurrentMatch();
    if (view == nullptr || match == nullptr || !match->isMyTurn || view->moveController == nullptr
        || view->diceRoller == nullptr) {
        Log("NotOurTurn");
        co_return;
    }
    const DiceRoller& dice = *view->diceRoller;
    if (!view->moveController->AnyMoveAvailable(true, dice.diceNumbers)) {
        Log("NoMoves");
        co_return;
    }
    const int off = view->GetOffCheckerContainer(true).CountCheckers();
    // Play goes on from 11 checkers off, so at most four are left to clear.
    if (off <= MIN_OFF_CHECKERS) {
        Log("UserOffCheckers: " + std::to_string(off));
        co_return;
    }
    // A checker on the bar has to re-enter first, so such a roll is left to the user.
    if (!view->GetDeadCheckerContainer(true).IsEmpty()) {
        Log("DeadCheckers");
        co_return;
    }
    int diceCount = 0;
    for (const int slot : dice.diceNumbers) {
        diceCount += slot > 0 ? 1 : 0;
    }
    const int remaining = Board::NUM_CHECKERS - off;
    Log("DiceCount " + std::to_string(diceCount));
    Log("RemainCheckers " + std::to_string(remaining));
    // One die bears off at most one checker, so fewer filled slots than checkers left cannot clear
    // the board. With 13 off, 2 remain: two filled slots go on to the search, one ends it here.
    if (diceCount < remaining) {
        co_return;
    }
    const Board board(*view);
    const Board::Plays plays = board.GetPossiblePlays(Board::PLAYER_USER, dice.diceNumbers, true);
    Log("PossiblePlays: " + std::to_string(plays.Count()));
    if (const Board::Play* clearing = FindClearingPlay(board, plays)) {
        co_await Play(*clearing);
    }
}

// Takes the play by value, so the routine keeps its own copy across the waits. Each move goes
// through the same pick-up, click and finish steps of the move controller as a tap.
engine::Routine Sagemind::Play(Board::Play play)
{
    autoEating = true;
    for (int index = 0; index < play.CountMoves(); ++index) {
        const Board::Move move = play.GetMove(index);
        // Fetched again for every move, since the scene may have gone during the wait after the
        // previous one.
        BoardView* const view = gameController.Get();
        if (view == nullptr || view->moveController == nullptr) {
            autoEating = false;
            co_return;
        }
        // A move that goes nowhere is skipped without spending a second on it.
        if (move.fromPip == move.toPip) {
            continue;
        }
        CheckerContainer* const stack = move.fromPip == Board::BAR ? &view->GetDeadCheckerContainer(true)
            : move.fromPip == Board::BEAR_OFF                      ? &view->GetOffCheckerContainer(true)
                                                                   : view->GetHomeByNumber(move.fromPip);
        if (stack == nullptr || stack->IsEmpty()) {
            continue;
        }
        MoveController& moves = *view->moveController;
        if (DragHandler* handler = stack->GetLastChecker()->GetComponent<DragHandler>();
            handler != nullptr && moves.dragStarted(*handler, true)) {
            // dragStarted has already picked the checker up, so a click that finds no move must
            // put it back through CancelPickUp before the next move.
            if (moves.clickDetected(*handler)) {
                moves.dragFinished(true, true, true);
            } else {
                moves.CancelPickUp();
            }
        }
        co_await engine::WaitSeconds(SECONDS_BETWEEN_MOVES);
    }
    BoardView* const view = gameController.Get();
    // Counts the real board rather than trusting the plan, because moves may have been skipped or
    // cancelled above. Only with all 15 off is the turn ended, and autoEating then stays set until
    // the next roll; otherwise it is cleared and the turn stays open.
    if (view != nullptr && view->moveController != nullptr
        && view->GetOffCheckerContainer(true).CountCheckers() == Board::NUM_CHECKERS) {
        Events::ariseHandlers<Events::DONE_CLICKED>(
            this, ExtensionMethods::Clone(view->moveController->moveRecords));
    } else {
        autoEating = false;
    }
}

// Clears the flag first, then rethrows the stored exception, as its text can only be read by
// catching it. Listeners receive the original exception pointer, not the text.
void Sagemind::OnError(const std::exception_ptr& error)
{
    autoEating = false;
    Log("ErrorDetectiob");
    std::string message = "unknown error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        message = thrown.what();
    } catch (...) {
        message = "not a standard exception";
    }
    Logger::LogInconsistency("SagemindDetectError: " + message);
    Events::ariseHandlers<Events::AUTO_DETECT_MOVE_ERROR>(this, error);
}
