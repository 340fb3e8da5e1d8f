// Runs one game from the opening roll to the result, against a human and against the computer
// alike: it shows the opening roll (ties rolled again) and decides who starts, rolls the dice for
// both sides, plays the opponent's moves and undos one after another, applies every accepted
// double to the cube and the balances, notices every way a game ends, settles a time-out on the
// opponent's clock against a human by asking the match record, and raises GAME_RESULT.
//
// The opponent reaches it only through the remote channel's O_* events, raised by the live
// exchange for a human and by the bot player for the computer. The turn itself is handed over by
// whoever confirms it (the live exchange after the backend's next roll, the bot player at the end
// of its turn): they set GameMatch::isMyTurn and the dice, then raise TURN_CHANGED.
//
// The game scene controller adds it to its own object when the scene wakes.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/EventHandlerComponent.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

class GameController;
class GameMatch;
class MoveRecord;
namespace ui {
class Popup;
}

class MultiPlayerController : public EventHandlerComponent {
public:
    // After the find-game dialog has hidden, the game starts this much later.
    static constexpr double START_DELAY = 1.5;
    // Each of the opponent's moves and undos may animate this long before the next one.
    static constexpr double OPPONENT_JOB_SECONDS = 1.0;
    static constexpr double END_DELAY = 0.1;
    static constexpr double BOT_PROFILE_DELAY = 2.5;
    static constexpr double STAT_READ_SECONDS = 2.0;
    // A bot's turn paused longer than this moves the user's next roll stamp back by the excess.
    static constexpr float LONG_PAUSE_SECONDS = 15.0f;

    // How a game ended, as EndTheGame hears it.
    struct Ending {
        bool penaltyFinished = false;
        bool userResigned = false;
        bool opponentResigned = false;
        bool doneClicked = false;
        bool doubleRejected = false;
    };

    explicit MultiPlayerController(engine::Handle<GameController> gameController);

    void RollDice();
    void MatchDoubled();
    // Applied once per match: later calls only log.
    void EndTheGame(Ending ending);
    engine::Routine CheckMatchState(std::function<void()> finisher);
    engine::Routine SetRollOffset(float offset);
    // Whether the opening roll has been started (the start comes once).
    bool OpeningStarted() const { return openingStarted; }

    void handleEvent(EventSender sender, int eventId, const std::any& data) override;
    void handleRemoteEvent(EventSender sender, int eventId, const std::any& data) override;

    std::vector<std::shared_ptr<MoveRecord>> opponentMoveRecords;
    engine::Handle<GameController> gameController;
    std::shared_ptr<GameMatch> match;
    std::int32_t userCoinsOnStart = -1;
    // Real time since start-up when the app went to the background in a bot match; 0 for none.
    float pauseTime = 0.0f;
    float pauseDuration = 0.0f;

protected:
    void Start() override;
    void OnAppPause(bool paused) override;

private:
    void StartTheGame();
    void RollOpening();
    void DecideTurn();
    void OnPopupHidden(const ui::Popup& popup);
    void QueueOpponentMove(const std::any& data);
    void QueueOpponentUndo();
    // The side named takes the cube: the user after accepting or redoubling, the opponent after
    // answering the user's offer with an accept (1) or a redouble (2).
    void UserTakesCube(bool redoubled);
    void OpponentTakesCube(int answer);
    void Finish(Ending ending);
    void EndLater(Ending ending);
    void ScheduleStart();
    bool IsPlaying() const;

    bool openingStarted = false;
    bool startScheduled = false;
};
