// Draws the board with checkers on several points, one on the bar, some borne off and the dice
// showing, checks the picture at known spots and keeps it as screenshots/board_scene.png in the
// build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "BoardScene.h"
#include "Pixels.h"

namespace match::test {
namespace {

// The build folder's screenshots, wherever the tests run from.
const std::filesystem::path SHOTS = BG_SCREENSHOT_DIR;

TEST(BoardScreenshotTest, TheBoardIsDrawnWhereTheStacksAre)
{
    BoardScene scene("u:25x1,13x3,8x2,6x4,5x2 o:24x2,13x4,8x3,6x2",
        std::make_unique<render::HeadlessRenderer>(1080, 1920));
    scene.Roll(6, 3);
    scene.ui.Render();
    const render::HeadlessRenderer& image = *scene.headless;
    const auto at = [&](render::Vec3 world) { return ColourOf(image.PixelAtDesign(scene.Screen(world))); };
    const auto top = [&](const CheckerContainer& stack) {
        return at(stack.GetLastChecker()->GetTransform().Position());
    };

    // The user is host and plays white; the opponent's checkers are black.
    const Rgb white = top(scene.Point(13));
    EXPECT_GT(white.r, 200);
    EXPECT_GT(white.b, 180);
    const Rgb black = top(scene.Point(1));
    EXPECT_LT(black.r, 90);
    EXPECT_LT(black.g, 90);
    const Rgb barred = top(scene.view->GetDeadCheckerContainer(true));
    EXPECT_GT(barred.r, 200);
    // Three of the user's checkers are borne off: three slots of its tray show their edges.
    const CheckerContainer& tray = scene.view->GetOffCheckerContainer(true);
    EXPECT_EQ(tray.FilledSlots(), 3);
    const Rgb filled = at(render::Transform::Of(tray.checkerSprites[0]->Object()).Position());
    EXPECT_GT(filled.r, 180);
    const Rgb empty = at(render::Transform::Of(tray.checkerSprites[5]->Object()).Position());
    EXPECT_LT(empty.r, 80) << "the tray's felt";
    EXPECT_GT(empty.g, empty.r);
    // The user's dice show, ivory with dark pips; the opponent's are hidden.
    const Dices& dice = *scene.dice->userDiceInfo.dices;
    const render::Vec3 die = render::Transform::Of(*dice.Body(Dices::Die::Primary)).Position();
    const Rgb face = at({ die.x - 0.25f, die.y + 0.3f, 0 });
    EXPECT_GT(face.r, 200);
    EXPECT_GT(face.g, 200);
    EXPECT_FALSE(scene.dice->opponentDiceInfo.dice->IsActiveSelf());
    // The checker on the bar enters first: no point glows as a source; the felt is green.
    EXPECT_FALSE(scene.Point(13).isDraggable());
    const Rgb felt = at({ BoardSceneBuilder::PointCentre(10).x + 0.36f, -1.0f, 0 });
    EXPECT_GT(felt.g, felt.r + 20);

    std::filesystem::create_directories(SHOTS);
    EXPECT_TRUE(image.SavePng(SHOTS / "board_scene.png"));
}

TEST(BoardScreenshotTest, ALiftedCheckerLightsItsTargets)
{
    BoardScene scene(BoardScene::OPENING, std::make_unique<render::HeadlessRenderer>(1080, 1920));
    scene.Roll(6, 5);
    scene.Hold(scene.TopOf(scene.Point(13)), scene.PointAt(9));
    scene.ui.Render();
    const render::HeadlessRenderer& image = *scene.headless;
    // Above their stacks the lit points glow golden: the red 7 against the unlit red 9, the cream
    // 8 against the unlit cream 10.
    const auto base = [&](int point) {
        const render::Vec3 centre = BoardSceneBuilder::PointCentre(point);
        return ColourOf(image.PixelAtDesign(scene.Screen({ centre.x, -2.6f, 0 })));
    };
    EXPECT_GT(base(7).g, base(9).g + 20);
    EXPECT_LT(base(8).b, base(10).b - 20);
    std::filesystem::create_directories(SHOTS);
    EXPECT_TRUE(image.SavePng(SHOTS / "board_drag.png"));
}

} // namespace
} // namespace match::test
