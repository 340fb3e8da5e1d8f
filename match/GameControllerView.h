// What the cube, its panels and the result tracker read from the gameplay
// scene's controller: the match and cube it holds, the board being played, the
// position on the stacks, and the popups and labels they wait on or animate.
// The controller implements it; tests give a small fake.
#pragma once

#include <memory>

#include "match/Board.h"
#include "platform/engine/Handle.h"

class GameMatch;
class DoubleState;
class GamePlayTracker;
namespace DatabaseEntities {
class Board;
}
namespace ui {
class Label;
class Popup;
} // namespace ui

class GameControllerView {
public:
    virtual ~GameControllerView() = default;

    // Lives exactly as long as the controller, so handles to it read as gone with it.
    virtual std::weak_ptr<const void> LifeToken() const = 0;

    virtual std::shared_ptr<GameMatch> GetMatch() const = 0;
    virtual std::shared_ptr<DoubleState> GetDoubleState() const = 0;
    // The board being played.
    virtual const DatabaseEntities::Board& GetBoardPlayed() const = 0;
    // Both sides' checkers as the stacks hold them now, each in its own numbering
    // (the opponent's checker on point p at its index 25 - p).
    virtual match::Board GetPosition() const = 0;

    virtual engine::Handle<ui::Popup> GetMoveUnavailablePopup() const = 0;
    virtual engine::Handle<ui::Popup> GetRespondDoublePanel() const = 0;
    virtual engine::Handle<ui::Popup> GetOfferDoublePanel() const = 0;
    virtual engine::Handle<ui::Popup> GetGemBonusPopup() const = 0;
    virtual engine::Handle<ui::Popup> GetGemBalancePopup() const = 0;
    virtual engine::Handle<ui::Label> GetGemBalanceText() const = 0;

    // Read by the player panels and the sound player; a controller without them answers none.
    virtual engine::Handle<ui::Popup> GetResignPopup() const { return {}; }
    virtual engine::Handle<ui::Popup> GetLevelUpPopup() const { return {}; }
    // The scene's result tracker, valid while the controller lives.
    virtual const GamePlayTracker* GetGamePlayTracker() const { return nullptr; }
};
