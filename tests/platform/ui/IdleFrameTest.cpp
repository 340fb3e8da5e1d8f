// The UI in the engine's one frame loop, on the simulated clock: a frame
// whose picture did not change is not drawn again and the loop sleeps, while
// a moving tween holds the target frame rate; a lost picture is drawn again,
// a waiting timer wakes the loop when it is due, and a tween started after a
// sleep starts from its beginning. Texts are rasterised at the output's scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "UiTestScene.h"
#include "platform/engine/Time.h"
#include "platform/ui/UiFactory.h"

namespace ui {
namespace {

using testing::UiTestScene;

constexpr double FRAME = 1.0 / 60.0;
constexpr double LONGEST_SLEEP = 0.25;

TEST(IdleFrameTest, UnchangedFramesAreSkippedAndTheLoopSleepsUntilSomethingMoves)
{
    UiTestScene scene;
    engine::Engine& engine = scene.driver.GetEngine();
    engine::SimulatedClock& clock = scene.driver.Clock();
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    Label& score = UiFactory::CreateLabel(canvas.Object(), "Score", { 0, 0, 400, 100 }, "1", 40);

    // Drawn once, looked at once more, then asleep between frames.
    EXPECT_EQ(engine.Run(nullptr, 4), 4u);
    EXPECT_EQ(scene.system.FramesDrawn(), 1u);
    EXPECT_EQ(scene.system.FramesSkipped(), 3u);
    EXPECT_EQ(scene.renderer->FramesRendered(), 1);
    EXPECT_NEAR(clock.MonotonicSeconds(), 4 * FRAME + 3 * LONGEST_SLEEP, 1e-6);
    ASSERT_EQ(scene.renderer->Find("1").size(), 1u);

    // A change is drawn in the next frame.
    score.SetText("2");
    engine.Run(nullptr, 1);
    EXPECT_EQ(scene.system.FramesDrawn(), 2u);
    EXPECT_EQ(scene.renderer->Find("2").size(), 1u);

    // A moving tween: every frame drawn, at the target rate.
    double start = clock.MonotonicSeconds();
    const std::uint64_t drawn = scene.system.FramesDrawn();
    const auto fade = scene.system.GetTweens().Float(1, 0, 0.5, [&](float a) { score.SetAlpha(a); });
    engine.Run([&] { return fade->IsActive(); });
    EXPECT_NEAR(clock.MonotonicSeconds() - start, 0.5 + FRAME, 2 * FRAME);
    EXPECT_GE(scene.system.FramesDrawn() - drawn, 29u);

    // The window lost its picture: drawn again though nothing changed.
    engine.Run(nullptr, 3);
    const std::uint64_t before = scene.system.FramesDrawn();
    render::InputEvent exposed;
    exposed.kind = render::InputEventKind::Exposed;
    scene.system.Push(exposed);
    engine.Run(nullptr, 1);
    EXPECT_EQ(scene.system.FramesDrawn(), before + 1);

    // A timer with nothing to show: asleep until it is due, then it fires on time.
    bool rang = false;
    double rangAt = 0.0;
    start = engine::Time::GameTime();
    scene.system.GetTweens().Timer(1.0, [&] {
        rang = true;
        rangAt = engine::Time::GameTime();
    });
    const std::uint64_t framesBefore = engine::Time::FrameCount();
    engine.Run([&] { return !rang; });
    EXPECT_NEAR(rangAt - start, 1.0, 1e-6);
    EXPECT_LE(engine::Time::FrameCount() - framesBefore, 8u);
}

TEST(IdleFrameTest, ATweenStartedAfterASleepStartsFromItsBeginning)
{
    UiTestScene scene;
    engine::Engine& engine = scene.driver.GetEngine();
    TweenPtr tween;
    double idleOfItsFrame = 0.0;
    // A click in the fourth frame, after two sleeps, starts a one-second tween.
    engine.GetSystems().Add(engine::FramePhase::PreUpdate, "click", [&] {
        if (engine::Time::FrameCount() == 4) {
            idleOfItsFrame = engine::Time::UnscaledDeltaTime() - FRAME;
            tween = scene.system.GetTweens().Float(0, 1, 1.0, [](float) {});
        }
    });
    engine.Run(nullptr, 5);
    ASSERT_TRUE(tween);
    EXPECT_NEAR(idleOfItsFrame, LONGEST_SLEEP, 1e-6);
    // One frame's step in its first frame and one in the next, not the sleep before it.
    EXPECT_NEAR(tween->Elapsed(), 2 * FRAME, 1e-6);
}

// Records the pixel height of every text image and where it is drawn.
class TextSizes : public render::Renderer {
public:
    explicit TextSizes(render::Vec2 output) { fit.SetOutputSize(output); }
    void BeginFrame(render::Color) override { }
    void FillRect(const render::Rect&, render::Color) override { }
    void DrawTexture(
        const render::Texture&, const render::Rect&, const render::Rect&, render::Color, float) override
    {
    }
    void DrawText(
        const render::Texture& image, const render::Rect& dst, render::Color, std::string_view) override
    {
        imageHeights.push_back(image.Height());
        drawnHeights.push_back(dst.h);
    }
    void SetClip(std::optional<render::Rect>) override { }
    void EndFrame() override { }

    std::vector<int> imageHeights;
    std::vector<float> drawnHeights;
};

TEST(IdleFrameTest, TextIsRasterisedAtTheOutputsScale)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    UiFactory::CreateLabel(canvas.Object(), "Title", { 0, 0, 1080, 200 }, "Backgammon", 80);
    TextSizes design({ render::DESIGN_WIDTH, render::DESIGN_HEIGHT });
    TextSizes large({ render::DESIGN_WIDTH * 2, render::DESIGN_HEIGHT * 2 });
    TextSizes small({ render::DESIGN_WIDTH / 4, render::DESIGN_HEIGHT / 4 });
    for (TextSizes* output : { &design, &large, &small }) {
        scene.system.SetRenderer(output);
        scene.driver.RunFrames(1);
        ASSERT_EQ(output->imageHeights.size(), 1u);
    }
    // Images of as many pixels as the output shows, drawn at one size in design pixels.
    EXPECT_NEAR(large.imageHeights[0], 2.0 * design.imageHeights[0], 4.0);
    EXPECT_NEAR(small.imageHeights[0], design.imageHeights[0] / 4.0, 2.0);
    EXPECT_NEAR(large.drawnHeights[0], design.drawnHeights[0], 2.0);
    EXPECT_NEAR(small.drawnHeights[0], design.drawnHeights[0], 8.0);
    scene.system.SetRenderer(scene.renderer.get());
}

} // namespace
} // namespace ui
