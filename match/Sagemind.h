// Finishes the game for the user: when a roll lets the user bear off every remaining checker, it
// plays that roll by itself through the move controller, as taps would but with undo blocked,
// one move a second, and then ends the turn as Done would.
//
// The scene controller adds it to the scene (AddComponent<Sagemind>(boardView)); it hears the
// local channel while enabled.
#pragma once

#include <exception>

#include "core/EventHandlerComponent.h"
#include "match/Board.h"
#include "platform/engine/Handle.h"
#include "platform/engine/RoutineHandle.h"

class BoardView;

class Sagemind : public EventHandlerComponent {
public:
    // More borne off than this before the last checkers may go by themselves.
    static constexpr int MIN_OFF_CHECKERS = 10;
    static constexpr double SECONDS_BETWEEN_MOVES = 1.0;

    // An automatic bear-off is being played, or has just ended the game (the Done button stays hidden).
    static inline bool autoEating = false;

    explicit Sagemind(engine::Handle<BoardView> gameController)
        : gameController(gameController)
    {
    }

    void handleEvent(EventSender sender, int eventId, const std::any& data) override;

    // The first of the plays, in order, after which all 15 are off; none when there is none.
    static const match::Board::Play* FindClearingPlay(
        const match::Board& board, const match::Board::Plays& plays);

private:
    engine::Routine Detect();
    engine::Routine Play(match::Board::Play play);
    void OnError(const std::exception_ptr& error);
    static void Log(const std::string& line);

    engine::Handle<BoardView> gameController;
    engine::RoutineHandle detection;
};
