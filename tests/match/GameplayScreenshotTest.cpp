// The gameplay screen drawn mid-game and at its result, at the small and the large portrait size:
// checked at known pixels and texts and kept as screenshots/gameplay_*.png in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "GameplayScene.h"
#include "Pixels.h"
#include "core/Backgammon.h"
#include "core/ExtensionMethods.h"
#include "core/SquareScreensHandler.h"
#include "match/BoardSceneBuilder.h"
#include "match/Dices.h"
#include "match/MatchResultView.h"
#include "platform/render/world/Camera.h"
#include "platform/render/world/SpriteRenderer.h"
#include "platform/render/world/Transform.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/core/RectTransform.h"

namespace match::test {
namespace {

// Each test builds a GameplayScene over a headless renderer, drives it to a known state, and reads
// back what was drawn or laid out. The fixture takes the output size from the test parameter, so
// its two tests run once for each size in the suite below. Both render after the driver has run
// and before they look up a pixel or a text. The fit test stands apart: it walks its own list of
// window shapes and compares scales and the board's rectangle instead of colours.
const std::filesystem::path SHOTS = BG_SCREENSHOT_DIR;

struct ScreenSize {
    const char* name;
    int width;
    int height;
};

class GameplayScreenshotTest : public ::testing::TestWithParam<ScreenSize> {
protected:
    // The setup owns the renderer, so it has to be moved into the scene; the result test adds its
    // opening roll before that move.
    GameplayScene::Setup Sized() const
    {
        GameplayScene::Setup setup;
        setup.renderer = std::make_unique<render::HeadlessRenderer>(GetParam().width, GetParam().height);
        return setup;
    }

    // Takes design coordinates, not window pixels, so one set of points serves both sizes: y =
    // 1200 is used below although the small window is only 960 high.
    static Rgb At(const GameplayScene& scene, render::Vec2 design)
    {
        return ColourOf(scene.headless->PixelAtDesign(design));
    }
    // Half the size is added to the corner, so a rect at x = 100 with width 40 gives 120. The
    // object needs a RectTransform.
    static render::Vec2 Centre(engine::SceneObject& object)
    {
        const render::Rect rect = ui::RectTransform::Of(object).ScreenRect();
        return { rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f };
    }
    // One draw is enough here; checks that depend on the number of draws use Find and its size
    // directly.
    static bool Drawn(const GameplayScene& scene, std::string_view text)
    {
        return !scene.headless->Find(text).empty();
    }
    // The folder may already exist, which create_directories accepts. The file name joins the
    // state and the size, as in gameplay_midgame_540x960.png, so each test must pass its own state
    // name.
    void Save(const GameplayScene& scene, const std::string& what) const
    {
        std::filesystem::create_directories(SHOTS);
        EXPECT_TRUE(scene.headless->SavePng(SHOTS / ("gameplay_" + what + "_" + GetParam().name + ".png")));
    }
};

TEST_P(GameplayScreenshotTest, MidGameTheBoardBothPanelsTheDiceTheCubeAndTheButtonsShow)
{
    GameplayScene scene(Sized());
    GameController& controller = scene.Controller();
    // The checks below read the dice, the cube and Undo in this state, so the test stops here if
    // it was not reached.
    ASSERT_TRUE(scene.PlayToSecondTurnsFirstMove());
    scene.driver.RunFor(1.0);
    scene.ui.Render();
    // Takes the expected text from the label itself, so the check is that it was really drawn,
    // whatever the level is.
    const auto labelText = [](const engine::Handle<engine::SceneObject>& panel, const char* child) {
        return panel->FindChild(child)->GetComponent<ui::Label>()->Text();
    };

    // Both panels: names as typed, avatars, flags, levels, inside their places.
    for (const auto& [panel, name, flag] :
        { std::tuple{ controller.UserInfoPanel, "<b>Ahmet</b>", "Images/flags/flags_iso/128/DE" },
            std::tuple{ controller.OpponentInfoPanel, "Deniz", "Images/flags/flags_iso/128/TR" } }) {
        const render::Rect place = ui::RectTransform::Of(*panel).ScreenRect();
        const auto drawn = scene.headless->Find(name);
        // Must stop on failure, because drawn[0] is read next. The user's name is searched with
        // its tags, so it has to reach the screen as plain characters.
        ASSERT_EQ(drawn.size(), 1u) << name;
        EXPECT_GE(drawn[0].dst.y, place.y);
        EXPECT_LE(drawn[0].dst.y + drawn[0].dst.h, place.y + place.h);
        EXPECT_EQ(scene.headless->Find(flag).size(), 1u) << flag;
        EXPECT_TRUE(Drawn(scene, labelText(panel, "Level")));
        const Rgb avatar = At(scene, Centre(*panel->FindChild("Avatar")));
        // The three channels are summed: 60, 50, 45 gives 155 and passes, while a dark 30, 30, 40
        // gives 100 and fails.
        EXPECT_GT(avatar.r + avatar.g + avatar.b, 150) << "the avatar, not the dark panel";
    }
    // Neither player has a picture of their own in this scene, so the default one is drawn once
    // per panel.
    EXPECT_EQ(
        scene.headless->Find(std::string(Backgammon::AVATAR_PATH) + std::string(Backgammon::DEFAULT_AVATAR))
            .size(),
        2u);

    // The board's felt and checkers, the user's dice (ivory), the cube in the middle.
    const auto screen = [](render::Vec3 world) { return render::Camera::Main()->WorldToScreenPoint(world); };
    // Shifted 0.36 aside from the middle of the point, and converted from world to screen because
    // At works on screen positions.
    const Rgb felt = At(scene, screen({ BoardSceneBuilder::PointCentre(10).x + 0.36f, -1.0f, 0 }));
    EXPECT_GT(felt.g, felt.r + 20);
    const Dices& dice = *controller.diceRoller->userDiceInfo.dices;
    const render::Vec3 die = render::Transform::Of(*dice.Body(Dices::Die::Secondary)).Position();
    // Sampled away from the die's centre, where an odd face has a pip that would give a dark
    // pixel.
    const Rgb face = At(scene, screen({ die.x - 0.25f, die.y + 0.3f, 0 }));
    EXPECT_GT(face.r, 200);
    EXPECT_GT(face.g, 200);
    EXPECT_TRUE(scene.Active(controller.DoubleMiddle));
    EXPECT_TRUE(Drawn(scene, controller.DoubleMiddleText->Text()));
    // Moved 14 units both ways to keep clear of the number drawn on the cube.
    const Rgb cube = At(scene, Centre(*controller.DoubleMiddle) + render::Vec2{ 14, 14 });
    EXPECT_GT(cube.r, 180) << "the light cube";

    // Undo is lit (blue); Roll and Done are not shown.
    EXPECT_TRUE(Drawn(scene, "Undo"));
    // Taken 30 units off the centre to miss the caption; blue must beat red by more than 60 to
    // count as lit.
    const Rgb undo = At(scene, Centre(*controller.undoButton) + render::Vec2{ 0, 30 });
    EXPECT_GT(undo.b, undo.r + 60);
    EXPECT_FALSE(Drawn(scene, "Roll"));
    EXPECT_FALSE(Drawn(scene, "Done"));
    Save(scene, "midgame");
}

TEST_P(GameplayScreenshotTest, TheResultScreenShowsTheWinWithItsKindAndFigures)
{
    GameplayScene::Setup setup = Sized();
    setup.opening = { 6, 1 };
    GameplayScene scene(std::move(setup));
    // The position has to be in place before play starts; it leads to the win of kind 2 expected
    // below.
    scene.Place("u:1x1 o:12x15");
    GameController& controller = scene.Controller();
    ASSERT_TRUE(scene.PlayToResult());
    scene.driver.RunFor(3.0);
    scene.ui.Render();
    ASSERT_TRUE(GameplayScene::OnShow(controller.youWonPanel));
    engine::SceneObject& panel = controller.youWonPanel->Object();
    const auto text
        = [&](const char* child) { return panel.FindChild(child)->GetComponent<ui::Label>()->Text(); };
    // Compared by term rather than by text, so the check does not depend on the wording shown.
    EXPECT_EQ(panel.FindChild("WinKind")->GetComponent<ui::Label>()->Term(), MatchResultView::WinKindTerm(2));
    // A label can hold a text without being visible, so each one is also looked up among the
    // draws.
    for (const char* shown : { "Title", "WinKind", "CoinsWon", "XpWon", "GemsWon" }) {
        EXPECT_TRUE(Drawn(scene, text(shown))) << shown;
    }
    // Ties the figure on screen to the result object, with the plus sign and the number format
    // applied.
    EXPECT_EQ(text("CoinsWon"), "+" + ExtensionMethods::ToReadableFormat(scene.result->userCoins()));
    // The panel covers the board's middle; the lost screen is not drawn.
    const Rgb middle = At(scene, { 540, 1200 });
    // Felt means green above blue and more than 20 above red: 60, 120, 50 would fail the test,
    // while 120, 130, 90 passes since 130 is not above 140.
    EXPECT_FALSE(middle.g > middle.r + 20 && middle.g > middle.b) << "the felt shows through";
    EXPECT_FALSE(GameplayScene::OnShow(controller.youLostPanel));
    Save(scene, "result");
}

// The size's name becomes the test's suffix; GoogleTest accepts only letters, digits and
// underscores there, so a new entry must keep to them.
INSTANTIATE_TEST_SUITE_P(Sizes, GameplayScreenshotTest,
    ::testing::Values(ScreenSize{ "540x960", 540, 960 }, ScreenSize{ "1080x1920", 1080, 1920 }),
    [](const auto& info) { return std::string(info.param.name); });

// A window size with the scale the board is expected to get in it.
struct Shape {
    int width;
    int height;
    float boardScale;
};

TEST(GameplayScreenFitTest, TheBoardFitsTheWindowOnTallAndNearSquareScreens)
{
    // The expected scale follows the ratio of the long side to the short one: 1.78 and above keeps
    // 1.0, 1.6 gives 0.8, and 1.33 or a square gives 0.7.
    for (const Shape shape : { Shape{ 540, 960, 1.0f }, Shape{ 1080, 1920, 1.0f }, Shape{ 1080, 2340, 1.0f },
             Shape{ 1600, 1000, 0.8f }, Shape{ 2048, 1536, 0.7f }, Shape{ 1000, 1000, 0.7f } }) {
        SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height));
        GameplayScene::Setup setup;
        setup.renderer = std::make_unique<render::HeadlessRenderer>(shape.width, shape.height);
        GameplayScene scene(std::move(setup));
        float checkersScale = 1.0f;
        // Set before the handler is added, so that the scale it reports during the frame below is
        // caught.
        CoreHooks::setCheckersScale = [&](float scale) { checkersScale = scale; };
        engine::SceneObject::Find("Game")->AddComponent<SquareScreensHandler>();
        scene.driver.RunFrames(1);
        const BoardView& view = *scene.Controller().board;
        EXPECT_FLOAT_EQ(render::Transform::Of(*view.board).LocalScale().x, shape.boardScale);
        // Board, checkers' holder and reported scale must agree, or the checkers would no longer
        // sit on their points.
        EXPECT_FLOAT_EQ(render::Transform::Of(*view.checkersHolder).LocalScale().x, shape.boardScale);
        EXPECT_FLOAT_EQ(checkersScale, shape.boardScale);
        // The sprite's rectangle is mapped through the renderer's fit into window pixels, as the
        // limits below are the window's own size. Half a pixel is allowed for rounding.
        const render::Rect onWindow
            = scene.headless->Fit().ToOutput(view.boardSpriteRenderer->ScreenRect(*render::Camera::Main()));
        EXPECT_GE(onWindow.x, -0.5f);
        EXPECT_GE(onWindow.y, -0.5f);
        EXPECT_LE(onWindow.x + onWindow.w, static_cast<float>(shape.width) + 0.5f);
        EXPECT_LE(onWindow.y + onWindow.h, static_cast<float>(shape.height) + 0.5f);
        EXPECT_NEAR(onWindow.x + onWindow.w * 0.5f, shape.width * 0.5f, 1.0f) << "centred";
    }
}

} // namespace
} // namespace match::test
