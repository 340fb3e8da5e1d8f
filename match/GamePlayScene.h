// The gameplay scene ("GamePlayScene") built in code: the camera, the job queue, the board, the
// automatic bear-off, the screen around the board (both players' panel places, the cube, the
// buttons, the emoji bubbles, the gem and price counters), the popups and the result screens, and
// last the game scene controller with every reference set, which then builds the match for the
// account's current match.
//
// Match-making sets the current match (GameMatchHooks::currentMatch) and the selected board before
// it loads the scene; the game starts 1.5 s after the find-game dialog has hidden (or after the
// scene starts, when the dialog had already gone).
//
//     scenes.Register("GamePlayScene", 2, GamePlayScene::Build);
#pragma once

#include "match/GameController.h"

namespace engine {
class Scene;
}

class GamePlayScene {
public:
    // Design pixels of the screen's parts (1080 x 1920 portrait); the board fills the middle.
    static constexpr float PANEL_X = 40.0f;
    static constexpr float OPPONENT_PANEL_Y = 40.0f;
    static constexpr float USER_PANEL_Y = 1700.0f;
    static constexpr float PANEL_WIDTH = 1000.0f;
    static constexpr float PANEL_HEIGHT = 180.0f;
    // Popups that only tell something hide by themselves after this long.
    static constexpr double NOTICE_SECONDS = 2.0;

    // The scene's builder, as the scene loader calls it.
    static void Build(engine::Scene& scene);
    // The same with a developer layout; returns the controller.
    static GameController& Build(GameController::TestMode testMode = GameController::TestMode::NONE);
};
