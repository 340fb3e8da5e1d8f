// Turns the user's drags and taps into legal moves and keeps the turn's moves so that they can be
// taken back. At each roll it asks the rules engine for every legal play of the side to move, then
// follows the moves made through the text patterns of those plays: a checker may be picked up
// only where a still-possible play moves next, and dropped only where such a play goes next, so a
// first step that cannot be completed into a legal play is never offered. It marks the die used,
// sends a hit checker to the bar, raises CHECKER_MOVED and MOVE_UNDONE, shows both pip counts, and
// applies the opponent's moves after checking them against the opponent's legal plays.
//
// The scene controller makes one per game, after the dice roller, links it into the BoardView and
// destroys it (or calls Release) when the scene ends; it joins the local bus channel at once.
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/ActionQueue.h"
#include "core/EventSender.h"
#include "core/RemoteSide.h"
#include "match/Board.h"
#include "match/Freezer.h"
#include "platform/engine/Handle.h"

class BoardView;
class CheckerContainer;
class CheckerInfo;
class DragHandler;
class DropArea;
class GameMatch;
class MoveRecord;
namespace render {
class Collider2D;
}

class MoveController {
public:
    static inline int instances = 0;

    struct DraggingItem {
        engine::Handle<DragHandler> sourceItem;
        CheckerInfo* sourceCheckerInfo = nullptr;
        CheckerContainer* sourceContainer = nullptr;
        std::vector<CheckerContainer*> targets;
    };
    struct DroppingLocation {
        CheckerContainer* checkerContainer = nullptr;
    };

    // The legal plays of one roll and the moves made so far, as pattern pieces "f<from>t<to>d<die>-".
    class FinalMoves {
    public:
        FinalMoves(int player, match::Board::Plays plays);

        void Move(int from, int to, int die);
        void Undo();
        int playCount() const { return static_cast<int>(movePattern.size()); }
        std::string stringMovePattern() const;
        // The next move of every current play that has one, in play order.
        std::vector<match::Board::Move> NextMoves() const;

        int player;
        match::Board::Plays plays;
        std::vector<std::string> movePattern;
        // Indices into plays of the plays whose pattern begins with the moves made.
        std::vector<int> currentPlays;

    private:
        void Reload();

        std::vector<std::string> patterns;
    };

    explicit MoveController(BoardView& gameController);
    ~MoveController();
    MoveController(const MoveController&) = delete;
    MoveController& operator=(const MoveController&) = delete;

    void Release();

    // At each roll, before DICE_ROLLED.
    void GeneratePlays();
    // The three steps of a move; the automatic bear-off calls them with clickMode and autoMove on.
    bool dragStarted(DragHandler& handler, bool clickMode);
    bool clickDetected(DragHandler& handler);
    void dragFinished(bool clickMode, bool blockUndoButton, bool autoMove);
    // Puts a pick-up in progress back in its place (turn over, game over, press cancelled).
    void CancelPickUp();
    void UndoMove(std::shared_ptr<MoveRecord> record, bool animate, const ActionQueue::Job& job);
    // The opponent's move, checked against its legal plays; none (and the job finished) when refused.
    std::shared_ptr<MoveRecord> ApplyRemoteMove(
        const RemoteSide::RemoteMove& move, const ActionQueue::Job& job);

    bool IsUndoBlocked() const;
    bool IsDiceMovable(int die) const;
    bool AnyMoveAvailable(bool userChecker, std::span<const int> numbers) const;
    bool CanEatCheckers(bool userChecker) const;
    int calculateRemainMoves(bool userChecker) const;
    void RefreshRemainMovesUi();
    bool HighlightDraggableHomes();
    // Where a checker of the stack may go next, in the order of the plays.
    std::vector<CheckerContainer*> PossibleMoves2(const CheckerContainer& stack) const;

    void handleEvent(EventSender sender, int eventId, const std::any& data);

    engine::Handle<BoardView> gameController;
    std::shared_ptr<GameMatch> match;
    std::optional<DraggingItem> draggingItem;
    std::optional<DroppingLocation> droppingLocation;
    std::vector<std::shared_ptr<MoveRecord>> moveRecords;
    Freezer freezer;
    std::optional<FinalMoves> finalMoves;
    int instanceId;

private:
    std::shared_ptr<GameMatch> Match() const;
    bool IsUsersTurn() const;
    void EnterDropArea(const DropArea& area, const render::Collider2D* collider);
    CheckerContainer* AreaStack(const DropArea& area) const;
    void Unsubscribe();
    std::optional<int> NextMoveDie(int from, int to) const;
    void RefuseRemote(const std::string& why, const ActionQueue::Job& job) const;

    // Flight completions check it, so that none reaches a controller that is gone.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    // Which pick-up a flight's completion may clear.
    int pickUpGeneration = 0;
};
