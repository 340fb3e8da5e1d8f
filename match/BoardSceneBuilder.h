// Makes the gameplay board's scene objects in code, with the game's own art: the table, the 24
// points (each with its stacking ends, drop area and glow), the bar, both borne-off trays with
// their 15 slots and drop areas, the trays' landing spots, and both sides' dice. Returns the
// BoardView that holds the references; the stacks are made from them afterwards (CreateTrays,
// CreatePoints). The user plays from point 24 (top right) to point 1 (bottom right) and bears
// off into the bottom-right tray.
#pragma once

#include "platform/render/world/Camera.h"
#include "platform/render/world/Vec3.h"

namespace engine {
class SceneObject;
}
class BoardView;

class BoardSceneBuilder {
public:
    // World units (100 design pixels each); the table is centred on its root.
    static constexpr float BOARD_WIDTH = 10.8f;
    static constexpr float BOARD_HEIGHT = 13.2f;
    static constexpr float FRAME = 0.22f;
    static constexpr float POINT_WIDTH = 0.72f;
    static constexpr float POINT_LENGTH = 5.3f;
    static constexpr float BAR_WIDTH = 0.64f;
    static constexpr float TRAY_GAP = 0.18f;
    static constexpr float TRAY_WIDTH = 0.9f;
    static constexpr float SLOT_STEP = 0.36f;
    static constexpr float DIE_SIZE = 0.72f;
    // Drawing orders: the table at the back, then glows and tray slots, checkers (15 and about),
    // flying checkers (200), dice on top.
    static constexpr int TABLE_ORDER = -10;
    static constexpr int GLOW_ORDER = -6;
    static constexpr int SLOT_ORDER = -4;
    static constexpr int DICE_ORDER = 220;

    // The board under parent (a root of the active scene when null).
    static BoardView& Build(engine::SceneObject* parent = nullptr);
    // The camera that shows the whole portrait screen.
    static render::Camera& CreateCamera();

    // Where things are, for the scene and for tests that press them.
    static render::Vec3 PointCentre(int homeNumber);
    static float BarX();
    static float TrayX();

private:
    static void BuildPoints(BoardView& view, engine::SceneObject& board);
    static void BuildBar(engine::SceneObject& board);
    static void BuildTrays(BoardView& view, engine::SceneObject& board);
    static void BuildDice(BoardView& view, engine::SceneObject& board);
};
