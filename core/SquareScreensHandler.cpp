// Board scaling on near-square screens.
#include "core/SquareScreensHandler.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/Constants.h"
#include "core/CoreHooks.h"
#include "core/Logger.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/world/Transform.h"
#include "platform/ui/Screen.h"

// Measures the screen once on waking, then either destroys the component or keeps a board scale.
// That scale goes to the listed root objects of the gameplay scene, at once and again after each
// scene change, and to the checkers hook if one is set.
float SquareScreensHandler::AspectOf(int width, int height)
{
    // A width of 0 gives 0, which is below the default range, so such a screen counts as not
    // square.
    return width > 0 ? static_cast<float>(height) / static_cast<float>(width) : 0.0f;
}

std::optional<float> SquareScreensHandler::BoardScaleFor(int width, int height) const
{
    const float aspect = AspectOf(width, height);
    // Both limits belong to the range. With the defaults, 1000 x 700 gives 0.7 and scale 0.7,
    // while 1000 x 1600 gives 1.6 and no scale.
    if (aspect < minAspectRatio || aspect > maxAspectRatio) {
        return std::nullopt;
    }
    // Exact comparison works because 0.625 is 5/8, which a float holds exactly: 1280 x 800 gives
    // precisely that, and scale 0.8.
    return aspect == EXACT_ASPECT ? EXACT_ASPECT_BOARD_SCALE : gameplaySceneBoardScaleAmount;
}

void SquareScreensHandler::Wake()
{
    const int width = ui::Screen::Width();
    const int height = ui::Screen::Height();
    Logger::Log(fmt::format("SQ: ScreenWidth: {}", width));
    Logger::Log(fmt::format("SQ: ScreenHeight: {}", height));
    Logger::Log(fmt::format("SQ: ScreenAspect: {}", AspectOf(width, height)));
    const auto scale = BoardScaleFor(width, height);
    if (!scale) {
        Logger::Log("SQ:ScreenNotSquare. RemovingResolver ...");
        Destroy();
        return;
    }
    boardScale = *scale;
    Logger::Log("SQ:ScreenIsSquare");
    engine::SceneLoader& scenes = engine::Engine::Instance().GetScenes();
    sceneListener
        = scenes.AddSceneChangedListener([this](const engine::SceneInfo&, const engine::SceneInfo&) {
              ApplySceneRule(engine::Engine::Instance().GetScenes().ActiveScene());
          });
    // The listener hears only of later changes, so the scene already active is handled here.
    ApplySceneRule(scenes.ActiveScene());
    if (CoreHooks::setCheckersScale) {
        CoreHooks::setCheckersScale(boardScale);
    }
}

void SquareScreensHandler::OnDestroy()
{
    // 0 means no listener was added, as when Wake removed the component.
    if (sceneListener != 0 && engine::Engine::HasInstance()) {
        engine::Engine::Instance().GetScenes().RemoveSceneChangedListener(sceneListener);
        sceneListener = 0;
    }
}

void SquareScreensHandler::ApplySceneRule(const engine::Scene& scene) const
{
    const auto roots = scene.RootObjects();
    Logger::Log("SQ:SceneChangedTo " + scene.Name());
    Logger::Log(fmt::format("SQ: RootObjects: {}", roots.size()));
    if (scene.Name() != Constants::GAMEPLAY_SCENE) {
        return;
    }
    for (engine::SceneObject* root : roots) {
        if (std::find(SCALED_ROOTS.begin(), SCALED_ROOTS.end(), root->Name()) != SCALED_ROOTS.end()) {
            render::Transform::Of(*root).SetUniformScale(boardScale);
        }
    }
}
