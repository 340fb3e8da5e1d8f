// A touch on a drawer's overlay closes the drawer.
#include "core/HideOnTouch.h"

#include <gtest/gtest.h>

#include "platform/ui/UiFactory.h"
#include "platform/ui/core/NonDrawingGraphic.h"
#include "platform/ui/popup/Drawer.h"
#include "tests/core/UiHelperScene.h"

namespace {

// Puts an overlay and a drawer on one canvas, links them through HideOnTouch and checks that
// pressing is enough to close the drawer, before the pointer is released.
TEST(HideOnTouchTest, TouchingTheOverlayClosesTheDrawer)
{
    UiHelperScene scene;
    auto& overlay = ui::UiFactory::CreateObject(scene.canvas.Object(), "Overlay", { 0, 0, 1080, 1920 });
    overlay.AddComponent<ui::NonDrawingGraphic>();
    auto& drawer = ui::UiFactory::CreateObject(scene.canvas.Object(), "Drawer - Left", { 0, 0, 700, 1920 })
                       .AddComponent<ui::Drawer>();
    overlay.AddComponent<HideOnTouch>().drawer = drawer;
    drawer.Open();
    scene.driver.RunFor(0.5);
    // Without this check the test would also pass for a drawer that never opened.
    ASSERT_TRUE(drawer.IsOpen());
    // x = 900 lies beyond the drawer's width of 700.
    scene.Send(render::InputEventKind::PointerDown, { 900, 900 });
    EXPECT_FALSE(drawer.IsOpen());
    scene.Send(render::InputEventKind::PointerUp, { 900, 900 });
}

} // namespace
