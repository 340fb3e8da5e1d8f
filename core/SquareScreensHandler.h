// Shrinks the board on screens close to square, where the portrait layout
// would leave it too large beside the panels: a component of the persistent
// object "Game", made once per run. On a screen outside the range it removes
// itself; inside it, it scales the gameplay scene's board, dice and checkers
// each time that scene loads, and tells the game scene controller the scale.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/engine/Component.h"

namespace engine {
class Scene;
}

class SquareScreensHandler : public engine::Component {
public:
    // A screen of exactly this aspect gets the larger board scale below.
    static constexpr float EXACT_ASPECT = 0.625f;
    static constexpr float EXACT_ASPECT_BOARD_SCALE = 0.8f;
    // The gameplay scene's roots that take the board scale.
    static constexpr std::array<std::string_view, 3> SCALED_ROOTS = { "board", "dice", "[[ Checkers ]]" };

    float minAspectRatio = 0.62f;
    float maxAspectRatio = 1.0f;
    float gameplaySceneBoardScaleAmount = 0.7f;

    // Height divided by width.
    static float AspectOf(int width, int height);
    // The board's scale on a screen of that size; none when the screen is not
    // near-square (the board keeps its size).
    std::optional<float> BoardScaleFor(int width, int height) const;
    // The scale applied; 1 until the component has looked at the screen.
    float BoardScale() const { return boardScale; }

protected:
    void Wake() override;
    void OnDestroy() override;

private:
    void ApplySceneRule(const engine::Scene& scene) const;

    float boardScale = 1.0f;
    int sceneListener = 0;
};
