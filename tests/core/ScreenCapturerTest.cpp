// Each press of Space saves the next numbered screenshot into the data folder.
#include "core/ScreenCapturer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/Texture.h"
#include "tests/core/UiHelperScene.h"

namespace {

// Sends key presses through the scene to a ScreenCapturer and loads the files it wrote to check
// their number and size. The counter holds the number of the next shot.
TEST(ScreenCapturerTest, ShotsAreNumberedFromOneAtTheScreensSizeTimesSuperSize)
{
    UiHelperScene scene;
    auto& capturer = scene.canvas.Object().AddComponent<ScreenCapturer>();
    capturer.superSize = 2;
    // With a superSize of 2, an output of 270 x 480 must give pictures of 540 x 960.
    scene.renderer.Fit().SetOutputSize({ 270, 480 });
    EXPECT_EQ(capturer.NextShotName(), "backgammon_shot_1.jpg");
    scene.Send(render::InputEventKind::KeyDown, {}, "Space");
    scene.Send(render::InputEventKind::KeyDown, {}, "Space");
    scene.Send(render::InputEventKind::KeyDown, {}, "Escape");
    const auto folder = scene.driver.DataFolder();
    for (const char* name : { "backgammon_shot_1.jpg", "backgammon_shot_2.jpg" }) {
        SCOPED_TRACE(name);
        // The pictures are read as PNG data although their names end in .jpg.
        const auto shot = render::Texture::LoadPng(folder / name, name);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->Width(), 540);
        EXPECT_EQ(shot->Height(), 960);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "backgammon_shot_3.jpg"));
    // Two shots move the counter from 1 to 3, and Escape adds nothing.
    EXPECT_EQ(capturer.counter, 3);
}

} // namespace
