// The timed progress indicator and the spinner on the simulated clock.
#include <gtest/gtest.h>

#include "core/LoadingCircle.h"
#include "core/RadialProgress.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/loc/Localization.h"
#include "tests/core/UiHelperScene.h"

namespace {

// Two widgets are run on the simulated clock and checked against values worked out from their
// speed. Each test builds its own scene, adds the component to an object on the canvas and
// advances the driver. The results are then read back from the labels, the bar, the rotation and
// the renderer's list of drawn sprites.
TEST(LoadingIndicatorsTest, TheProgressClimbsByItsSpeedAndEndsWithDone)
{
    UiHelperScene scene;
    ui::Localization::Shared().SetCurrentLanguage("English");
    engine::SceneObject& root = scene.canvas.Object();
    ui::Label& caption = ui::UiFactory::CreateLabel(root, "LoadingText", { 0, 0, 400, 80 }, "Loading");
    ui::Label& percent = ui::UiFactory::CreateLabel(root, "Percent", { 0, 100, 400, 80 }, "");
    ui::Image& bar = ui::UiFactory::CreateImage(root, "Bar", { 0, 200, 400, 40 }, {}, ui::ImageType::Filled);
    auto& progress = root.AddComponent<RadialProgress>();
    progress.LoadingText = caption.Object().GetHandle();
    progress.ProgressIndicator = percent;
    progress.LoadingBar = bar;
    progress.speed = 50.0f;

    // At a speed of 50 per second, one second brings the progress to 50 of 100, so the label reads
    // 50% and the bar is half full.
    scene.driver.RunFor(1.0);
    EXPECT_EQ(percent.Text(), "50%");
    EXPECT_NEAR(bar.FillAmount(), 0.5f, 0.01f);
    EXPECT_TRUE(caption.Object().IsActiveSelf());
    // The total of 2.05 s would give 102.5, just past the end, so the result does not hang on the
    // exact frame that reaches 100. The fill must stop at exactly 1.
    scene.driver.RunFor(1.05);
    EXPECT_EQ(percent.Text(), "Done");
    EXPECT_FALSE(caption.Object().IsActiveSelf());
    EXPECT_FLOAT_EQ(bar.FillAmount(), 1.0f);
}

TEST(LoadingIndicatorsTest, TheSpinnerTurnsClockwiseAtItsRate)
{
    UiHelperScene scene;
    ui::Image& ring = ui::UiFactory::CreateImage(
        scene.canvas.Object(), "Ring", { 490, 910, 100, 100 }, ui::UiFactory::Sprite("Images/icons/gear"));
    ring.Object().AddComponent<LoadingCircle>();
    scene.driver.RunFor(0.5);
    const float turned = ui::RectTransform::Of(ring.Object()).Rotation();
    // About -185 degrees in half a second is some 370 degrees per second, and the tolerance of 4
    // leaves room for part of a frame.
    EXPECT_NEAR(turned, -185.0f, 4.0f);
    const auto drawn = scene.renderer.Find("Images/icons/gear");
    ASSERT_EQ(drawn.size(), 1U);
    EXPECT_NEAR(drawn[0].angle, -turned, 0.01f) << "drawn turned clockwise";
}

} // namespace
