// Pick-up, drop, tap, undo and the opponent's moves.
#include "match/MoveController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "core/Events.h"
#include "core/Logger.h"
#include "match/BoardView.h"
#include "match/CheckerContainer.h"
#include "match/CheckerInfo.h"
#include "match/DiceRoller.h"
#include "match/DragHandler.h"
#include "match/DropArea.h"
#include "match/GameMatch.h"
#include "match/GameMatchHooks.h"
#include "match/MoveRecord.h"
#include "platform/engine/CrashReporter.h"

namespace {

using match::Board;

const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

// One step as text: from 13 to 8 with a 5 gives "f13t8d5-". It has to match the form of
// Play::movePattern(), because Reload compares the two as prefixes.
std::string Piece(int from, int to, int die)
{
    return fmt::format("f{}t{}d{}-", from, to, die);
}

// Local moves and undo clicks come without a job, so an empty one is accepted.
void Finish(const ActionQueue::Job& job)
{
    if (job) {
        job->MarkAsFinished();
    }
}

// The dice of a roll as the rules engine takes them: four equal numbers for a double.
std::array<int, 4> RollDice(const std::array<int, 2>& roll)
{
    // A roll of 3 and 3 gives 3, 3, 3, 3; a roll of 5 and 2 gives 5, 2 and two undefined places.
    const bool isDouble = roll[0] == roll[1];
    return { roll[0], roll[1], isDouble ? roll[0] : DiceRoller::UNDEFINED,
        isDouble ? roll[0] : DiceRoller::UNDEFINED };
}

} // namespace

// Holds every legal play of one roll and narrows them as moves are made. The pattern of each play
// is built once and kept at the play's index, since Reload compares them all after each step. The
// body reads the member because the parameter has been moved from.
MoveController::FinalMoves::FinalMoves(int player, Board::Plays allPlays)
    : player(player)
    , plays(std::move(allPlays))
{
    patterns.reserve(static_cast<std::size_t>(plays.Count()));
    for (const Board::Play& play : plays) {
        patterns.push_back(play.movePattern());
    }
    Reload();
}

std::string MoveController::FinalMoves::stringMovePattern() const
{
    std::string joined;
    for (const std::string& piece : movePattern) {
        joined += piece;
    }
    return joined;
}

// Does not check the move: a step that no open play continues with leaves currentPlays empty, and
// then nothing more can be moved.
void MoveController::FinalMoves::Move(int from, int to, int die)
{
    movePattern.push_back(Piece(from, to, die));
    Logger::Log("MC:FM movePattern " + stringMovePattern());
    Reload();
}

// Starts again from the full list, so plays that the undone step had ruled out come back. With no
// step made it does nothing.
void MoveController::FinalMoves::Undo()
{
    if (movePattern.empty()) {
        return;
    }
    movePattern.pop_back();
    Logger::Log("MC:FM movePattern " + stringMovePattern());
    Reload();
}

// Keeps the indices of the plays that begin with the steps made so far, in that order. After
// "f13t8d5-" the play "f13t8d5-f6t4d2-" stays and "f6t4d2-f13t8d5-" goes. Before the first step
// every play fits.
void MoveController::FinalMoves::Reload()
{
    currentPlays.clear();
    const std::string made = stringMovePattern();
    const bool verbose = Logger::LOG_ENABLED.load(std::memory_order_relaxed);
    for (int i = 0; i < plays.Count(); ++i) {
        const std::string& pattern = patterns[static_cast<std::size_t>(i)];
        if (verbose && !made.empty()) {
            Logger::Log("MC:FM movePattern " + pattern);
        }
        if (pattern.starts_with(made)) {
            currentPlays.push_back(i);
        }
    }
    if (verbose) {
        std::string line = "MC:PP FM ";
        for (const int index : currentPlays) {
            line += "( " + plays.Get(index).ToString() + " ) ";
        }
        Logger::Log(line);
    }
}

// The step each open play would take now. Plays that share their next step each add it, so the
// list can hold duplicates.
std::vector<Board::Move> MoveController::FinalMoves::NextMoves() const
{
    std::vector<Board::Move> next;
    const int made = playCount();
    for (const int index : currentPlays) {
        const Board::Play& play = plays.Get(index);
        // The number of steps made is also the index of the next one: after one step, GetMove(1)
        // is the second. A play already complete adds nothing.
        if (play.CountMoves() > made) {
            next.push_back(play.GetMove(made));
        }
    }
    return next;
}

MoveController::MoveController(BoardView& controller)
    : gameController(controller)
    , match(controller.match)
    , instanceId(++instances)
{
    // The handler points at this object, so it has to be removed before the object goes; the
    // destructor sees to that.
    Events::localEventHandlers.Add(EventHandler::Of<&MoveController::handleEvent>(this));
}

MoveController::~MoveController()
{
    Unsubscribe();
}

// Stops the controller from hearing events while it still exists. The destructor removes the
// handler once more later.
void MoveController::Release()
{
    Logger::Log("MC: Release " + std::to_string(instanceId));
    Unsubscribe();
}

void MoveController::Unsubscribe()
{
    Events::localEventHandlers.Remove(EventHandler::Of<&MoveController::handleEvent>(this));
}

// The match the board had when this controller was made comes first; the current one only stands
// in when there was none.
std::shared_ptr<GameMatch> MoveController::Match() const
{
    return match != nullptr ? match : GameMatchHooks::CurrentMatch();
}

bool MoveController::IsUsersTurn() const
{
    const std::shared_ptr<GameMatch> current = Match();
    return current != nullptr && current->isMyTurn;
}

// Lists the legal plays for the side to move, from the board as it stands and the roller's dice.
// Without a live match, board or roller the earlier plays stay in place.
void MoveController::GeneratePlays()
{
    const std::shared_ptr<GameMatch> current = GameMatchHooks::LiveMatch();
    if (current == nullptr || !gameController || gameController->diceRoller == nullptr) {
        return;
    }
    const int player = current->isMyTurn ? Board::PLAYER_USER : Board::PLAYER_OPPONENT;
    // The opponent's moves may have been checked (and applied) while its dice still rolled here.
    if (player == Board::PLAYER_OPPONENT && finalMoves && finalMoves->player == player
        && finalMoves->playCount() > 0) {
        // A new list would start with no steps made, on a board that already shows those moves,
        // and would offer the whole roll a second time.
        return;
    }
    const Board board(*gameController);
    finalMoves.emplace(
        player, board.GetPossiblePlays(player, gameController->diceRoller->diceNumbers, false));
}

// The stacks that the checker on top of this one may go to in a single step, in the order the
// plays list them. Empty means that it cannot move now.
std::vector<CheckerContainer*> MoveController::PossibleMoves2(const CheckerContainer& stack) const
{
    std::vector<CheckerContainer*> targets;
    // The emptiness test has to come first, as front() on an empty stack is undefined.
    if (stack.IsEmpty() || stack.checkers.front()->eaten() || !finalMoves || finalMoves->currentPlays.empty()
        || !gameController) {
        return targets;
    }
    const BoardView& view = *gameController;
    for (const Board::Move& next : finalMoves->NextMoves()) {
        // Several plays can enter on the same point, so each entry point is listed once.
        if (next.fromPip == Board::BAR && stack.checkers.front()->dead()) {
            CheckerContainer* const entry = view.GetHomeByNumber(next.toPip);
            if (entry != nullptr && std::find(targets.begin(), targets.end(), entry) == targets.end()) {
                targets.push_back(entry);
            }
        } else if (stack.resident == Kestrune::Resident::HOME && next.fromPip == stack.homeNumber) {
            // A step that bears off has no point to look up; its target is the user's tray.
            CheckerContainer* const target = next.toPip == Board::BEAR_OFF
                ? &view.GetOffCheckerContainer(true)
                : view.GetHomeByNumber(next.toPip);
            if (target != nullptr) {
                targets.push_back(target);
            }
        }
    }
    return targets;
}

// Tries to pick up a checker, for a drag as well as for a click. Each refusal returns before
// anything is changed. On success the pick-up and its targets are held in draggingItem until
// dragFinished or CancelPickUp ends it.
bool MoveController::dragStarted(DragHandler& handler, bool clickMode)
{
    const ActionQueue* const queue = ActionQueue::instance.Get();
    // Undo and remote moves can run as queue jobs that finish only when their checker has landed,
    // so no pick-up starts in between.
    if (queue != nullptr && queue->HasActiveJob()) {
        engine::CrashReporter::Get().Log("DragStart failed by ActionQueue");
        return false;
    }
    // Frozen from a drop until that checker has landed; see dragFinished.
    if (freezer.frozen()) {
        engine::CrashReporter::Get().Log("DragStart failed by Freezer");
        return false;
    }
    // Only one checker can be picked up at a time.
    if ((draggingItem && draggingItem->sourceContainer != nullptr) || !gameController
        || GameMatchHooks::LiveMatch() == nullptr) {
        return false;
    }
    BoardView& view = *gameController;
    CheckerInfo* const pressed = handler.Checker();
    // While the user has a checker on the bar, only that one may be moved; borne-off checkers stay
    // where they are.
    if (pressed == nullptr || pressed->parent == nullptr || !pressed->isUserChecker || pressed->eaten()
        || (!view.GetDeadCheckerContainer(true).IsEmpty() && !pressed->dead()) || !IsUsersTurn()) {
        return false;
    }
    const DiceRoller* const dice = view.diceRoller;
    if (dice == nullptr || dice->IsAllDone() || !dice->isDiceRolled) {
        engine::CrashReporter::Get().Log(
            std::string("DragStart failed by DiceRoller ") + TrueFalse(dice != nullptr && dice->IsAllDone()));
        return false;
    }
    CheckerContainer& stack = *pressed->parent;
    std::vector<CheckerContainer*> targets = PossibleMoves2(stack);
    if (targets.empty()) {
        return false;
    }
    // The last checker of the stack is the one that moves, even if the press hit another one in
    // it.
    draggingItem
        = DraggingItem{ engine::Handle<DragHandler>(handler), stack.GetLastChecker(), &stack, targets };
    for (const auto& point : view.homeContainers) {
        point->setDragStarted();
    }
    // These lights stay on until dragFinished or CancelPickUp puts them out.
    if (!clickMode) {
        for (CheckerContainer* target : targets) {
            target->HighlightDrop(true);
        }
    }
    Events::ariseHandlers<Events::CHECKER_DRAG_STARTS>(this, &handler);
    return true;
}

// Picks the target for a tapped checker and leaves it in droppingLocation for dragFinished. It
// needs a pick-up made by dragStarted, and the tap must be on the same stack.
bool MoveController::clickDetected(DragHandler& handler)
{
    if (!draggingItem || !IsUsersTurn()) {
        return false;
    }
    const CheckerInfo* const tapped = handler.Checker();
    if (tapped == nullptr || tapped->parent == nullptr
        || tapped->parent->GetLastChecker() != draggingItem->sourceCheckerInfo) {
        return false;
    }
    const std::vector<CheckerContainer*> targets = PossibleMoves2(*tapped->parent);
    if (targets.empty()) {
        return false;
    }
    // With a single target there is nothing to choose.
    CheckerContainer* chosen = targets.front();
    if (targets.size() > 1) {
        if (tapped->dead()) {
            // The entry point of the last-listed play.
            chosen = targets.back();
        } else {
            // Bearing off comes before any other move.
            CheckerContainer* const tray = &gameController->GetOffCheckerContainer(true);
            if (std::find(targets.begin(), targets.end(), tray) != targets.end()) {
                chosen = tray;
            } else {
                // The user moves towards lower numbers, so the lowest target is the longest step:
                // from 13 with a 6 and a 4 the targets are 7 and 9, and 7 is taken.
                chosen = *std::min_element(
                    targets.begin(), targets.end(), [](const CheckerContainer* a, const CheckerContainer* b) {
                        return a->homeNumber < b->homeNumber;
                    });
            }
        }
    }
    droppingLocation = DroppingLocation{ chosen };
    return true;
}

// The die that an open play uses for this step, or none when no play continues with it.
// ApplyRemoteMove relies on the latter to tell a legal move.
std::optional<int> MoveController::NextMoveDie(int from, int to) const
{
    if (!finalMoves) {
        return std::nullopt;
    }
    for (const Board::Move& next : finalMoves->NextMoves()) {
        if (next.fromPip == from && next.toPip == to) {
            return next.diceNumber;
        }
    }
    return std::nullopt;
}

// Ends a pick-up. A valid target takes the checker, the die is marked as used, a hit checker goes
// to the bar, and the move is recorded for undo and announced. Otherwise the checker returns to
// its stack.
void MoveController::dragFinished(bool clickMode, bool, bool autoMove)
{
    if (!draggingItem) {
        return;
    }
    // The lights go out whether or not the drop succeeds.
    for (CheckerContainer* target : draggingItem->targets) {
        target->HighlightDrop(false);
    }
    CheckerContainer* const target = droppingLocation ? droppingLocation->checkerContainer : nullptr;
    const std::vector<CheckerContainer*>& targets = draggingItem->targets;
    // Only a lit target takes the checker; anywhere else it goes back.
    if (target == nullptr || std::find(targets.begin(), targets.end(), target) == targets.end()
        || !gameController || gameController->diceRoller == nullptr
        || GameMatchHooks::LiveMatch() == nullptr) {
        // Both states are cleared, as a leftover draggingItem would block the next pick-up.
        draggingItem->sourceContainer->ResetChecker(draggingItem->sourceCheckerInfo);
        draggingItem.reset();
        droppingLocation.reset();
        return;
    }
    BoardView& view = *gameController;
    DiceRoller& dice = *view.diceRoller;
    // Holds off further pick-ups until the landing callback below unfreezes.
    freezer.Freeze();
    CheckerContainer& source = *draggingItem->sourceContainer;
    CheckerInfo& checker = *draggingItem->sourceCheckerInfo;
    // A checker on the bar has no point of its own, so the plays list its start as Board::BAR.
    const int from = checker.dead() ? Board::BAR : source.homeNumber;
    std::optional<DiceRoller::Mark> mark;
    int to = Board::BEAR_OFF;
    if (target->resident == Kestrune::Resident::HOME) {
        to = target->homeNumber;
        // The die is the distance covered: from 13 to 8 marks a 5. From the bar the distance
        // counts from Board::BAR.
        mark = dice.MarkNumberAsDone(from == Board::BAR ? Board::BAR - to : std::abs(source.homeNumber - to));
    } else {
        // For bearing off the roller is given the point, and the die it used comes back in the
        // mark.
        mark = dice.MarkAsEaten(source.homeNumber);
    }
    // Any checker on the target that is not the user's gets hit.
    const bool isKill = !target->IsEmpty() && !target->IsUserHome();
    // The roller's mark names the die; without a usable one it comes from the plays. It must be
    // the die the play was listed with, or the pattern would match no play and end the turn's
    // moves.
    const int die = mark && mark->number > 0 ? mark->number : NextMoveDie(from, to).value_or(0);
    Logger::Log(std::string("MC: IsKill? ") + TrueFalse(isKill) + ", targetHome: "
        + std::to_string(target->homeNumber) + ", checkers: " + std::to_string(target->CountCheckers())
        + ", userhome? " + TrueFalse(target->IsUserHome()) + ", number " + std::to_string(die));
    Logger::Log(std::string("MC: DR IsAllDone ") + TrueFalse(dice.IsAllDone()));
    // The hit checker has to leave first; after the drop, the target's last checker could be the
    // user's own.
    if (isKill) {
        view.GetDeadCheckerContainer(false).SeizeChecker(*target->GetLastChecker(), true);
    }
    auto record = std::make_shared<MoveRecord>();
    record->source = &source;
    record->dest = target;
    record->targetChecker = engine::Handle<CheckerInfo>(checker);
    record->isUserChecker = checker.isUserChecker;
    record->mark = mark;
    record->isKillMove = isKill;
    // A move made automatically cannot be taken back.
    record->blockUndo = autoMove;
    moveRecords.push_back(record);
    // The opening's plays may have been found for the side named before the decision; both
    // sides start alike, and from the first move on they are the user's.
    finalMoves->player = Board::PLAYER_USER;
    // Narrowed before CHECKER_MOVED is raised, so its handlers already see the remaining moves.
    finalMoves->Move(from, to, die);
    Logger::Log("CheckerMovedFrom " + std::to_string(source.homeNumber)
        + ", to: " + std::to_string(target->homeNumber));
    // Marks this pick-up as the latest, so its landing callback can tell whether a newer drop or a
    // cancel has come since.
    const int generation = ++pickUpGeneration;
    // Expires with the controller, so the callback can find out that it is gone before it touches
    // any member.
    const std::weak_ptr<int> living = alive;
    target->SeizeChecker(checker, clickMode, [this, living, generation] {
        if (living.expired()) {
            return;
        }
        // Released even when the pick-up is outdated, since every Freeze needs its Unfreeze.
        freezer.Unfreeze();
        // An outdated landing must not clear a pick-up that began after it.
        if (generation == pickUpGeneration) {
            draggingItem.reset();
            droppingLocation.reset();
        }
        HighlightDraggableHomes();
    });
    RefreshRemainMovesUi();
    Events::ariseHandlers<Events::CHECKER_MOVED>(this, record);
}

// Drops the current pick-up without making a move: lights out, the checker back in its stack, both
// states cleared. Does nothing when no checker is held.
void MoveController::CancelPickUp()
{
    if (!draggingItem) {
        return;
    }
    // Keeps a landing callback still under way from clearing the next pick-up.
    ++pickUpGeneration;
    for (CheckerContainer* target : draggingItem->targets) {
        target->HighlightDrop(false);
    }
    if (DragHandler* handler = draggingItem->sourceItem.Get()) {
        handler->StopFollowing();
    }
    // Uses the stack that the checker belongs to now, as a drop may already have given it to
    // another.
    if (draggingItem->sourceCheckerInfo != nullptr && draggingItem->sourceCheckerInfo->parent != nullptr) {
        draggingItem->sourceCheckerInfo->parent->ResetChecker(draggingItem->sourceCheckerInfo);
    }
    draggingItem.reset();
    droppingLocation.reset();
    HighlightDraggableHomes();
}

// Takes back one move: the checker returns, a hit checker leaves the bar, the die is freed and the
// plays step back. Each early exit also finishes the job, so that the queue is not left waiting.
void MoveController::UndoMove(std::shared_ptr<MoveRecord> record, bool, const ActionQueue::Job& job)
{
    if (record == nullptr || record->blockUndo) {
        Finish(job);
        return;
    }
    if (record->source == nullptr || record->dest == nullptr || !gameController) {
        Logger::LogError("UNDO:InvalidMoveRecord");
        Finish(job);
        return;
    }
    // Looks up the checker on the target afresh and refuses the undo if it belongs to the other
    // side.
    CheckerInfo* const moved = record->dest->GetLastChecker();
    if (moved == nullptr || moved->isUserChecker != record->isUserChecker) {
        Logger::LogInconsistency(
            "UNDO: the move's target holds none of the mover's checkers: " + record->dest->ToString());
        Finish(job);
        return;
    }
    BoardView& view = *gameController;
    const std::weak_ptr<int> living = alive;
    // The mover goes back before the hit checker returns to the point. The job is finished even if
    // the controller has gone by then, and only the highlighting needs it alive.
    record->source->SeizeChecker(*moved, true, [this, living, job] {
        Finish(job);
        if (!living.expired()) {
            HighlightDraggableHomes();
        }
    });
    // The record was passed by value, so it outlives its removal from the list and can still be
    // read below.
    std::erase(moveRecords, record);
    record->dest->HighlightDrop(false);
    Logger::Log("DestCheckers: " + std::to_string(record->dest->CountCheckers()));
    if (record->isKillMove) {
        // The hit checker belongs to the other side, so it is taken from the bar opposite the
        // mover's.
        CheckerContainer& bar = view.GetDeadCheckerContainer(!record->isUserChecker);
        if (CheckerInfo* hit = bar.GetLastChecker()) {
            record->dest->SeizeChecker(*hit, true);
        }
    }
    // Only the user's moves carry a mark; records made by ApplyRemoteMove have none.
    if (record->isUserChecker && record->mark && view.diceRoller != nullptr) {
        view.diceRoller->unmark(*record->mark);
    }
    for (const auto& point : view.homeContainers) {
        point->setDraggable(false);
    }
    RefreshRemainMovesUi();
    if (finalMoves) {
        finalMoves->Undo();
    }
    if (view.diceRoller != nullptr) {
        // Comes after the die is freed and the plays have stepped back, so the dice are drawn from
        // the restored state.
        view.diceRoller->RefreshDiceStates();
    }
    Events::ariseHandlers<Events::MOVE_UNDONE>(this, record);
}

// Logs why the move was refused and finishes the job, so that the queue can go on.
void MoveController::RefuseRemote(const std::string& why, const ActionQueue::Job& job) const
{
    Logger::LogInconsistency("RemoteMove refused: " + why);
    Finish(job);
}

// Checks and plays one move sent by the opponent. All checks come before the first checker is
// moved, so a refused move leaves the stacks as they were and returns null. The record is handed
// to the caller; it is not added to moveRecords, and no CHECKER_MOVED is raised here.
std::shared_ptr<MoveRecord> MoveController::ApplyRemoteMove(
    const RemoteSide::RemoteMove& move, const ActionQueue::Job& job)
{
    using Remote = RemoteSide::RemoteMove;
    Logger::Log("RemoteMove. From: " + std::to_string(move.sourceNumber)
        + ", to: " + std::to_string(move.destNumber));
    if (!gameController) {
        RefuseRemote("no board", job);
        return nullptr;
    }
    BoardView& view = *gameController;
    // A location that is neither a point nor the bar gives null and is refused below.
    CheckerContainer* const source = move.srcLocation == Remote::LOCATION_HOME
        ? view.GetHomeByNumber(move.sourceNumber)
        : move.srcLocation == Remote::LOCATION_DEAD ? &view.GetDeadCheckerContainer(false)
                                                    : nullptr;
    CheckerContainer* const target = move.destLocation == Remote::LOCATION_HOME
        ? view.GetHomeByNumber(move.destNumber)
        : move.destLocation == Remote::LOCATION_EATEN ? &view.GetOffCheckerContainer(false)
                                                      : nullptr;
    const std::string where = std::to_string(move.srcLocation) + ":" + std::to_string(move.sourceNumber)
        + " to " + std::to_string(move.destLocation) + ":" + std::to_string(move.destNumber);
    if (source == nullptr || target == nullptr) {
        RefuseRemote("no such place, " + where, job);
        return nullptr;
    }
    CheckerInfo* const checker = source->GetLastChecker();
    if (checker == nullptr || checker->isUserChecker) {
        RefuseRemote("no opponent checker to move, " + where, job);
        return nullptr;
    }
    // Two or more user checkers block the point; a single one may be hit.
    if (target->resident == Kestrune::Resident::HOME && target->IsUserHome() && target->CountCheckers() > 1) {
        RefuseRemote("the user holds the point, " + where, job);
        return nullptr;
    }
    const std::shared_ptr<GameMatch> current = Match();
    // Before the turn is decided the opponent's move is let through.
    if (current != nullptr && current->turnDecided && current->isMyTurn) {
        RefuseRemote("not the opponent's turn, " + where, job);
        return nullptr;
    }
    // In the opponent's own numbering.
    const int from = move.srcLocation == Remote::LOCATION_DEAD ? Board::BAR : 25 - move.sourceNumber;
    // The plays count from the opponent's side: a move from 12 to 17 on this board is from 25 - 12
    // = 13 to 25 - 17 = 8 there, a step of 5.
    const int to = move.destLocation == Remote::LOCATION_EATEN ? Board::BEAR_OFF : 25 - move.destNumber;
    // Plays already listed for the opponent are kept, because they hold the steps it has made this
    // turn.
    if ((!finalMoves || finalMoves->player != Board::PLAYER_OPPONENT) && current != nullptr) {
        // The opponent's dice may still be rolling here: its plays come from the match's roll.
        const Board board(view);
        finalMoves.emplace(Board::PLAYER_OPPONENT,
            board.GetPossiblePlays(Board::PLAYER_OPPONENT, RollDice(current->dice.numbers), false));
    }
    // Tested against the plays still open after the earlier steps, so a move can be refused for
    // coming in the wrong order or for using a spent die.
    const std::optional<int> die = NextMoveDie(from, to);
    if (!die) {
        RefuseRemote("not a legal move of the roll, " + where, job);
        return nullptr;
    }
    const bool isKill
        = !target->IsEmpty() && target->IsUserHome() && target->resident == Kestrune::Resident::HOME;
    // As in dragFinished, the hit checker goes first, while it is still the last one on the point.
    if (isKill) {
        view.GetDeadCheckerContainer(true).SeizeChecker(*target->GetLastChecker(), true);
    }
    auto record = std::make_shared<MoveRecord>();
    record->source = source;
    record->dest = target;
    record->targetChecker = engine::Handle<CheckerInfo>(*checker);
    record->isUserChecker = false;
    record->isKillMove = isKill;
    // The job ends when the checker lands. The callback uses only the job, so it does not depend
    // on the controller.
    target->SeizeChecker(*checker, true, [job] { Finish(job); });
    finalMoves->Move(from, to, *die);
    RefreshRemainMovesUi();
    return record;
}

// With no move to take back, undo counts as blocked.
bool MoveController::IsUndoBlocked() const
{
    return moveRecords.empty() || moveRecords.back()->blockUndo;
}

// Whether some open play uses this die for its next step. A die that could only be played later in
// the turn gives false.
bool MoveController::IsDiceMovable(int die) const
{
    if (!finalMoves || finalMoves->currentPlays.empty() || !gameController
        || gameController->diceRoller == nullptr || gameController->diceRoller->IsAllDone()) {
        return false;
    }
    for (const Board::Move& next : finalMoves->NextMoves()) {
        if (next.diceNumber == die) {
            return true;
        }
    }
    return false;
}

// Numbers of zero or less stand for no playable die and are passed over.
bool MoveController::AnyMoveAvailable(bool, std::span<const int> numbers) const
{
    return std::any_of(
        numbers.begin(), numbers.end(), [this](int number) { return number > 0 && IsDiceMovable(number); });
}

// Whether one side may bear off: each of its checkers must be off already or in its last six
// points, which are 1 to 6 for the user and 19 to 24 for the opponent. One checker on 7 leaves the
// user's count one short.
bool MoveController::CanEatCheckers(bool userChecker) const
{
    if (!gameController) {
        return false;
    }
    const BoardView& view = *gameController;
    // A checker on the bar still has to go all the way round.
    if (!view.GetDeadCheckerContainer(userChecker).IsEmpty()) {
        return false;
    }
    int home = view.GetOffCheckerContainer(userChecker).CountCheckers();
    for (int point = userChecker ? 1 : 19; point <= (userChecker ? 6 : 24); ++point) {
        const CheckerContainer* const stack = view.GetHomeByNumber(point);
        if (stack != nullptr && !stack->IsEmpty() && stack->IsUserHome() == userChecker) {
            home += stack->CountCheckers();
        }
    }
    return home == Board::NUM_CHECKERS;
}

// The pips a side still has to travel. Two user checkers on 13 count 2 x 13 = 26, two of the
// opponent's there 2 x (25 - 13) = 24. Each one on the bar adds Board::BAR, and those borne off
// add nothing.
int MoveController::calculateRemainMoves(bool userChecker) const
{
    if (!gameController) {
        return 0;
    }
    const BoardView& view = *gameController;
    int pips = Board::BAR * view.GetDeadCheckerContainer(userChecker).CountCheckers();
    for (const auto& point : view.homeContainers) {
        if (!point->IsEmpty() && point->IsUserHome() == userChecker) {
            pips += point->CountCheckers() * (userChecker ? point->homeNumber : 25 - point->homeNumber);
        }
    }
    return pips;
}

void MoveController::RefreshRemainMovesUi()
{
    if (!gameController) {
        return;
    }
    // The opponent's count goes to the top label, the user's to the bottom one.
    if (ui::Label* top = gameController->remainMovesTop.Get()) {
        top->SetText(std::to_string(calculateRemainMoves(false)));
    }
    if (ui::Label* bottom = gameController->remainMovesBottom.Get()) {
        bottom->SetText(std::to_string(calculateRemainMoves(true)));
    }
}

// Lights the stacks the user can move from and tells whether there was a move to show. DICE_ROLLED
// takes false as a blocked turn. On false the present glow is left alone.
bool MoveController::HighlightDraggableHomes()
{
    const std::shared_ptr<GameMatch> current = Match();
    if (current == nullptr || !current->isMyTurn || !current->turnDecided || !finalMoves
        || finalMoves->currentPlays.empty() || !gameController || gameController->diceRoller == nullptr
        || gameController->diceRoller->IsAllDone()) {
        return false;
    }
    const BoardView& view = *gameController;
    // Only the stacks a play moves from next glow, not those of earlier steps.
    for (const auto& point : view.homeContainers) {
        point->setDraggable(false);
    }
    for (const Board::Move& next : finalMoves->NextMoves()) {
        // A step that starts at no point of the board lights nothing.
        if (CheckerContainer* source = view.GetHomeByNumber(next.fromPip)) {
            source->setDraggable(true);
        }
    }
    return true;
}

// Any area that is not a point stands for the user's tray, as only the user drags.
CheckerContainer* MoveController::AreaStack(const DropArea& area) const
{
    if (!gameController) {
        return nullptr;
    }
    return area.area == DropArea::Area::HOME ? gameController->GetHomeByNumber(area.homeNumber)
                                             : &gameController->GetOffCheckerContainer(true);
}

// Notes the stack under the dragged checker. Colliders of other objects are ignored, so a checker
// lying nearby cannot set the target. Whether the stack is a legal target is tested only in
// dragFinished.
void MoveController::EnterDropArea(const DropArea& area, const render::Collider2D* collider)
{
    if (!draggingItem || draggingItem->sourceCheckerInfo == nullptr || collider == nullptr
        || &collider->Object() != &draggingItem->sourceCheckerInfo->Object()) {
        return;
    }
    droppingLocation = DroppingLocation{ AreaStack(area) };
}

void MoveController::handleEvent(EventSender sender, int eventId, const std::any& data)
{
    Logger::Log("MC: HandleEvent: " + std::to_string(instanceId)
        + ", gc: " + (gameController ? gameController->ToString() : std::string("null")));
    // When the board has moved on to another controller, this one unsubscribes at its next event,
    // so that two do not answer the same input.
    if (!gameController || gameController->moveController != this) {
        Unsubscribe();
        return;
    }
    switch (eventId) {
    case Events::GAME_RESULT:
        // The held checker goes back before the handler is removed, as no later event would reach
        // this controller to do it.
        CancelPickUp();
        Logger::Log("MC: Releasing " + std::to_string(instanceId));
        Unsubscribe();
        break;
    case Events::CHECKER_OUT:
        if (const DropArea* area = sender.As<DropArea>()) {
            Logger::Log("CheckerOut " + std::to_string(area->homeNumber));
            // Leaving an area clears the target only if it is still that one; the checker may have
            // entered the next area first.
            if (droppingLocation && droppingLocation->checkerContainer == AreaStack(*area)) {
                droppingLocation.reset();
            }
        }
        break;
    case Events::CHECKER_IN:
        if (const DropArea* area = sender.As<DropArea>()) {
            Logger::Log("CheckerIn " + std::to_string(area->homeNumber));
            EnterDropArea(*area, Events::DataOf<Events::CHECKER_IN>(data));
        }
        break;
    case Events::DICE_ROLLED: {
        Logger::LogWarning("MC: Dice rolled");
        const std::shared_ptr<GameMatch> current = Match();
        // The highlighting is the last condition, so it runs only on the user's own decided turn,
        // and MOVE_BLOCKED follows only if it found no move.
        if (current != nullptr && current->isMyTurn && current->turnDecided && !HighlightDraggableHomes()) {
            Events::ariseHandlers<Events::MOVE_BLOCKED>(this);
        }
        break;
    }
    case Events::DRAG_ATTEMPT:
        if (DragHandler* handler = sender.As<DragHandler>();
            handler != nullptr && GameMatchHooks::LiveMatch() != nullptr) {
            // The answer is sent for a refused pick-up too, so the one asking learns of it.
            Events::ariseHandlers<Events::DRAG_ATTEMPT_RESPONSE>(this, dragStarted(*handler, false));
        }
        break;
    case Events::DRAG_FINISHED:
        Logger::Log("MC:DragFinished");
        // A cancelled release puts the checker back even when it lies over a valid target.
        if (const DragHandler* handler = sender.As<DragHandler>();
            handler != nullptr && handler->releaseCancelled) {
            CancelPickUp();
        } else {
            dragFinished(false, false, false);
        }
        HighlightDraggableHomes();
        break;
    case Events::CHECKER_CLICKED:
        Logger::Log("MC:CheckerClicked");
        if (DragHandler* handler = sender.As<DragHandler>();
            handler != nullptr && dragStarted(*handler, false)) {
            // A tap runs the whole move at once: pick up, choose a target, drop. If no target is
            // chosen the pick-up is undone.
            if (clickDetected(*handler)) {
                dragFinished(true, false, false);
            } else {
                CancelPickUp();
            }
        }
        break;
    case Events::UNDO_CLICKED:
        // Takes back the latest move only; UndoMove itself refuses one that blocks undo.
        if (!moveRecords.empty()) {
            UndoMove(moveRecords.back(), false, nullptr);
        }
        break;
    case Events::CHECKER_MOVED:
        // The target belonged to the move just made and must not serve the next pick-up.
        droppingLocation.reset();
        break;
    case Events::TURN_CHANGED:
        // A checker still held goes back to its stack, and the moves of the past turn can no
        // longer be undone.
        CancelPickUp();
        moveRecords.clear();
        break;
    case Events::TURN_DECIDED:
        moveRecords.clear();
        break;
    case Events::CHECKER_POSITIONS_CHANGED:
        RefreshRemainMovesUi();
        break;
    default:
        break;
    }
}
