// The window's size and place for a few desktops: the largest 9:16 window
// that fits with its frame, and the place the player left it when that still
// fits.
#include "platform/render/WindowPlacement.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace render {

// Readable failures: "{x, y, width x height}".
void PrintTo(const WindowRect& rect, std::ostream* out)
{
    *out << "{" << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height << "}";
}

namespace {

struct DesktopCase {
    const char* name;
    WindowRect usable;
    WindowFrame frame;
    WindowRect chosen;
};

class WindowPlacementTest : public ::testing::TestWithParam<DesktopCase> { };

TEST_P(WindowPlacementTest, FirstRunOpensTheLargestPortraitWindowThatFits)
{
    const DesktopCase& c = GetParam();
    const WindowRect chosen = WindowPlacement::Choose({ c.usable }, std::nullopt, c.frame);
    EXPECT_EQ(chosen, c.chosen) << c.name;
    // Inside the usable area with its frame, and of the design's shape to a pixel.
    EXPECT_GE(chosen.x - c.frame.left, c.usable.x) << c.name;
    EXPECT_GE(chosen.y - c.frame.top, c.usable.y) << c.name;
    EXPECT_LE(chosen.x + chosen.width + c.frame.right, c.usable.x + c.usable.width) << c.name;
    EXPECT_LE(chosen.y + chosen.height + c.frame.bottom, c.usable.y + c.usable.height) << c.name;
    EXPECT_NEAR(chosen.width * 16.0 / 9.0, chosen.height, 16.0 / 9.0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowPlacementTest,
    ::testing::Values(DesktopCase{ "1280x720 bare", { 0, 0, 1280, 720 }, {}, { 437, 0, 405, 720 } },
        DesktopCase{ "1280x720 with a panel and a title bar", { 0, 27, 1280, 693 }, { 30, 1, 1, 1 },
            { 454, 57, 372, 662 } },
        DesktopCase{
            "1920x1080 with a panel", { 0, 0, 1920, 1040 }, { 37, 0, 0, 0 }, { 678, 37, 564, 1003 } },
        DesktopCase{ "3840x2160", { 0, 0, 3840, 2160 }, { 40, 2, 2, 2 }, { 1324, 40, 1191, 2118 } },
        DesktopCase{ "a portrait screen, width-bound", { 0, 0, 800, 2000 }, {}, { 0, 289, 800, 1422 } },
        DesktopCase{ "a second screen to the right", { 1920, 0, 1080, 1920 }, {}, { 1920, 0, 1080, 1920 } }));

TEST(WindowPlacementChoiceTest, TheSavedPlaceIsKeptWhileItFits)
{
    const std::vector<WindowRect> desktop{ { 0, 0, 1920, 1080 }, { 1920, 0, 1280, 720 } };
    const WindowFrame frame{ 30, 0, 0, 0 };
    // Where it was left, even wider than 9:16.
    EXPECT_EQ(WindowPlacement::Choose(desktop, WindowRect{ 100, 200, 800, 700 }, frame),
        (WindowRect{ 100, 200, 800, 700 }));
    // On the second screen.
    EXPECT_EQ(WindowPlacement::Choose(desktop, WindowRect{ 2000, 40, 300, 500 }, frame),
        (WindowRect{ 2000, 40, 300, 500 }));
    // Poking out at the bottom right: moved in, frame and all.
    EXPECT_EQ(WindowPlacement::Choose(desktop, WindowRect{ 1500, 600, 400, 600 }, frame),
        (WindowRect{ 1500, 480, 400, 600 }));
    // Larger than the screen it is now on (a smaller monitor): the largest that fits there.
    EXPECT_EQ(WindowPlacement::Choose(desktop, WindowRect{ 2000, 10, 600, 1000 }, frame),
        WindowPlacement::Largest(desktop[1], frame));
    // On a screen that is gone, or never sized: the first screen's largest.
    const WindowRect firstLargest = WindowPlacement::Largest(desktop[0], frame);
    EXPECT_EQ(WindowPlacement::Choose(desktop, WindowRect{ -3000, 0, 400, 700 }, frame), firstLargest);
    EXPECT_EQ(WindowPlacement::Choose(desktop, WindowRect{ 10, 10, 0, 0 }, frame), firstLargest);
}

} // namespace
} // namespace render
