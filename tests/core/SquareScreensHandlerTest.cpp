// The board's scale by screen shape, and the handler on the persistent object:
// removed on screens that are not near-square, scaling the gameplay scene's
// board, dice and checkers on those that are, with the board inside the window
// for every shape.
#include "core/SquareScreensHandler.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/CoreHooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/render/Resources.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/render/world/Camera.h"
#include "platform/render/world/SpriteRenderer.h"
#include "platform/render/world/Transform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiSystem.h"

namespace {

// One table of window sizes drives both tests. The first asks the handler for its scale directly;
// the second builds a headless engine with a window of that size, puts the handler on a persistent
// object and reads back what it did to the scene roots. An empty scale is not the same as 1: it
// means the handler leaves the screen alone, so it must have removed itself and never have
// reported a checkers scale.
struct Shape {
    const char* what;
    int width;
    int height;
    std::optional<float> boardScale;
};

// Tall phones and the portrait design keep the board; near-square screens
// (height at most the width, down to 0.62 of it) shrink it.
const std::vector<Shape> SHAPES = {
    { "tall phone 1080 x 2340", 1080, 2340, std::nullopt },
    { "9:16 at 1080 x 1920", 1080, 1920, std::nullopt },
    { "9:16 at 540 x 960", 540, 960, std::nullopt },
    { "slightly taller than square", 1000, 1010, std::nullopt },
    { "square", 1000, 1000, 0.7f },
    { "4:3 tablet 2048 x 1536", 2048, 1536, 0.7f },
    { "1600 x 1000, exactly 0.625", 1600, 1000, 0.8f },
    { "just inside, 0.62", 1000, 620, 0.7f },
    { "too wide, 0.6", 1000, 600, std::nullopt },
};

TEST(SquareScreensHandlerTest, TheBoardScaleFollowsTheScreenShape)
{
    const SquareScreensHandler handler;
    for (const Shape& shape : SHAPES) {
        SCOPED_TRACE(shape.what);
        EXPECT_EQ(handler.BoardScaleFor(shape.width, shape.height), shape.boardScale);
    }
    // The aspect is height over width, so 1080 x 2340 gives about 2.17 and the 1000 x 620 row
    // gives 0.62.
    EXPECT_FLOAT_EQ(SquareScreensHandler::AspectOf(1080, 2340), 2340.0f / 1080.0f);
    // A zero size has no aspect, since 0 / 0 is undefined, so the answer has to be empty rather
    // than some scale.
    EXPECT_EQ(handler.BoardScaleFor(0, 0), std::nullopt) << "no screen, no scaling";
}

// The board picture's width in design pixels at scale 1.
constexpr float BOARD_ART_WIDTH = 1040.0f;

// Sets up the lobby and gameplay scenes for one window shape and runs the handler's first frame,
// so a test starts with the decision to stay or go already made. Scenes are built by the
// registered lambdas, so each load makes fresh roots at their own scale.
class ScreenShapeScene {
public:
    explicit ScreenShapeScene(const Shape& shape)
        : ui(ui::UiSystem::Install(renderer))
    {
        // The window size has to be set before the handler's first frame at the end of this
        // constructor, because the handler decides by the screen it finds.
        renderer.Fit().SetOutputSize({ static_cast<float>(shape.width), static_cast<float>(shape.height) });
        // The lobby has a root named "board" too, which shows that the handler does not scale by
        // name alone outside the gameplay scene.
        driver.Scenes().Register("MainScene", 1, [](engine::Scene&) { BuildRoot("board"); });
        driver.Scenes().Register("GamePlayScene", 2, [](engine::Scene&) {
            engine::SceneObject::Create("Main Camera").AddComponent<render::Camera>();
            auto& board = BuildRoot("board");
            board.AddComponent<render::SpriteRenderer>().SetSprite(
                render::Resources::Shared().LoadSprite("Images/board/board"));
            BuildRoot("dice");
            BuildRoot("[[ Checkers ]]");
            // A control: this root is not one the handler may scale, and the test expects it to
            // stay at 1.
            BuildRoot("Canvas");
        });
        driver.Scenes().Load("MainScene");
        // Stays empty unless the handler calls the hook, so the test can tell "not called" from a
        // scale of 1.
        CoreHooks::setCheckersScale = [this](float scale) { checkersScale = scale; };
        auto& game = engine::SceneObject::Create("Game");
        // Keeps the object, and the handler on it, through the scene loads that follow.
        game.MarkPersistent();
        // A handle, not a reference, because the handler may remove itself in the next frame and
        // the test must still be able to ask whether it is alive.
        handler = game.AddComponent<SquareScreensHandler>().GetHandle<SquareScreensHandler>();
        driver.RunFrames(1);
    }
    // The hook is global and captures this scene, so it must be cleared before the next shape
    // builds its own.
    ~ScreenShapeScene() { CoreHooks::Reset(); }

    static engine::SceneObject& BuildRoot(const char* name)
    {
        auto& root = engine::SceneObject::Create(name);
        render::Transform::Of(root);
        return root;
    }
    static float ScaleOf(const char* root)
    {
        return render::Transform::Of(*engine::SceneObject::Find(root)).LocalScale().x;
    }

    engine::TestDriver driver;
    // Declared before the UI reference, as members are initialised in this order and Install needs
    // a constructed renderer.
    render::HeadlessRenderer renderer;
    ui::UiSystem& ui;
    engine::Handle<SquareScreensHandler> handler;
    std::optional<float> checkersScale;
};

TEST(SquareScreensHandlerTest, OnThePersistentObjectItScalesEachGameplaySceneOrRemovesItself)
{
    for (const Shape& shape : SHAPES) {
        SCOPED_TRACE(shape.what);
        ScreenShapeScene scene(shape);
        EXPECT_EQ(ui::Screen::Width(), shape.width);
        EXPECT_EQ(ui::Screen::Height(), shape.height);
        EXPECT_EQ(scene.handler.IsAlive(), shape.boardScale.has_value());
        EXPECT_EQ(scene.checkersScale, shape.boardScale);
        EXPECT_FLOAT_EQ(ScreenShapeScene::ScaleOf("board"), 1.0f) << "the lobby keeps its own sizes";

        // The second pass enters gameplay again from the lobby: the new board must be scaled too,
        // and to 0.7 again, not 0.7 x 0.7 = 0.49.
        for (int load = 0; load < 2; ++load) {
            scene.driver.Scenes().Load("GamePlayScene");
            scene.driver.RunFrames(1);
            const float expected = shape.boardScale.value_or(1.0f);
            for (const char* root : { "board", "dice", "[[ Checkers ]]" }) {
                EXPECT_FLOAT_EQ(ScreenShapeScene::ScaleOf(root), expected) << root;
            }
            EXPECT_FLOAT_EQ(ScreenShapeScene::ScaleOf("Canvas"), 1.0f);

            // The scaled board lies inside the window.
            const auto* board = engine::SceneObject::Find("board")->GetComponent<render::SpriteRenderer>();
            // The rectangle goes from the camera's view to window pixels; the checks below allow
            // half a pixel for rounding at the edges.
            const render::Rect onWindow
                = scene.renderer.Fit().ToOutput(board->ScreenRect(*render::Camera::Main()));
            EXPECT_GE(onWindow.x, -0.5f);
            EXPECT_GE(onWindow.y, -0.5f);
            EXPECT_LE(onWindow.x + onWindow.w, static_cast<float>(shape.width) + 0.5f);
            EXPECT_LE(onWindow.y + onWindow.h, static_cast<float>(shape.height) + 0.5f);
            EXPECT_NEAR(onWindow.x + onWindow.w * 0.5f, shape.width * 0.5f, 1.0f) << "centred";
            // At a board scale of 0.7 the art is 1040 x 0.7 = 728 design pixels wide, then
            // multiplied by the fit of the design to the window.
            EXPECT_NEAR(onWindow.w, BOARD_ART_WIDTH * expected * scene.renderer.Fit().Scale(), 1.0f);
            scene.driver.Scenes().Load("MainScene");
            scene.driver.RunFrames(1);
        }
    }
}

} // namespace
