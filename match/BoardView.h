// The gameplay board as the scene controller holds it: the board's scene objects and art, the 28
// checker stacks, the checker factory and the lookups the stacks, the move controller, the dice
// roller and the automatic bear-off use. It sits on the board's root object; the scene controller
// sets the references (BoardSceneBuilder makes a complete board), makes the stacks, and links
// the dice roller and the move controller it owns.
//
//     BoardView& view = BoardSceneBuilder::Build(root);   // objects, art, references
//     view.CreateTrays();                                  // at the controller's wake
//     view.CreatePoints();                                 // at its start
//     view.PlaceCheckers(openingPosition);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "match/CheckerContainer.h"
#include "platform/engine/Component.h"
#include "platform/render/Sprite.h"
#include "platform/render/world/BoxCollider2D.h"
#include "platform/render/world/SpriteRenderer.h"
#include "platform/ui/core/Label.h"

namespace match {
class Board;
}
class CheckerInfo;
class DiceRoller;
class GameMatch;
class MoveController;

class BoardView : public engine::Component {
public:
    // Scale of the checkers; the screen fitting makes them smaller on near-square screens.
    static inline float checkersScale = 1.0f;

    // The point stack of that number in the user's numbering, null outside 1 to 24.
    CheckerContainer* GetHomeByNumber(int number) const;
    CheckerContainer& GetDeadCheckerContainer(bool userChecker) const;
    CheckerContainer& GetOffCheckerContainer(bool userChecker) const;
    static int MapLocalHomeNumberToOpponentHomeNumber(int number) { return 25 - number; }
    // Host plays white: the user is white without a match or as host.
    bool isUserWhiteChecker() const;
    // A new checker of that side with its colour's sprite, under checkersHolder.
    CheckerInfo& InstantiateChecker(bool userChecker);

    // beadSize from the checker sprite (less its shadow, times checkersScale).
    void ComputeBeadSize();
    // The user's bar, the user's tray, the opponent's bar, the opponent's tray.
    void CreateTrays();
    // One point stack for each child of homesContainer that carries a BoardCoord, in child order.
    void CreatePoints();
    // Checkers for every count of the position (the user's in its numbering, the opponent's
    // mirrored). A position with both sides on one point is a caller's fault: std::invalid_argument.
    void PlaceCheckers(const match::Board& position);
    // Removes every checker (a developer layout starts from an empty board).
    void ClearCheckers();
    // Every stack: the 24 points, then the bars and trays.
    std::vector<CheckerContainer*> AllContainers() const;

    std::string ToString() const;

    // Scene references.
    engine::Handle<engine::SceneObject> board;
    engine::Handle<engine::SceneObject> homesContainer;
    engine::Handle<engine::SceneObject> checkersHolder;
    engine::Handle<engine::SceneObject> dicesContainer;
    engine::Handle<engine::SceneObject> userEatensLocationIndicator;
    engine::Handle<engine::SceneObject> opponentEatensLocationIndicator;
    engine::Handle<render::BoxCollider2D> boardSizeIndicator;
    engine::Handle<render::SpriteRenderer> boardSpriteRenderer;
    engine::Handle<ui::Label> remainMovesTop;
    engine::Handle<ui::Label> remainMovesBottom;
    render::Sprite whiteCheckerImage;
    render::Sprite blackCheckerImage;
    render::Sprite whiteBeadEatenTop;
    render::Sprite whiteBeadEatenBottom;
    render::Sprite blackBeadEatenTop;
    render::Sprite blackBeadEatenBottom;
    float beadShadowAmountPercent = 0.1f;
    render::Vec2 beadSize;

    // The stacks.
    std::vector<std::unique_ptr<CheckerContainer>> homeContainers;
    std::unique_ptr<CheckerContainer> usersDeadCheckerContainer;
    std::unique_ptr<CheckerContainer> opponentDeadCheckersContainer;
    std::unique_ptr<CheckerContainer> userOffCheckersContainer;
    std::unique_ptr<CheckerContainer> opponentOffCheckersContainer;

    // Links set by the scene controller: its match (null without one), dice roller and move
    // controller (it owns them).
    std::shared_ptr<GameMatch> match;
    DiceRoller* diceRoller = nullptr;
    MoveController* moveController = nullptr;

protected:
    void OnDestroy() override;

private:
    int checkerCount = 0;
};
