// Popup states on the simulated clock, the global show/hide callback, auto
// hide, destroy after hide, the back button, fetch by name, drawers.
#include "platform/ui/popup/Popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/CanvasGroup.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/popup/Drawer.h"
#include "platform/ui/tween/Animate.h"

namespace ui {
namespace {

using testing::UiTestScene;

Popup& MakePopup(Canvas& canvas, const char* name)
{
    engine::SceneObject& object = UiFactory::CreateObject(canvas.Object(), name, { 140, 600, 800, 600 });
    object.AddComponent<Image>().SetColor(render::Color::Rgb(40, 50, 80));
    return object.AddComponent<Popup>();
}

struct Seen {
    std::vector<std::string> actions;
};

TEST(PopupTest, ShowAndHideGoThroughTheirStatesWithTheCallbackAtEachStart)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("PopupCanvas", 100);
    Popup& popup = MakePopup(canvas, "winner");
    Seen seen;
    scene.system.GetPopups().SetPopupCallback([&](Popup& p, PopupAction action) {
        seen.actions.push_back(p.Name() + (action == PopupAction::Show ? " 1 " : " 2 ")
            + std::to_string(static_cast<int>(p.State())));
    });
    int shown = 0;
    int hidden = 0;
    popup.onShown.AddListener([&] { ++shown; });
    popup.onHidden.AddListener([&] { ++hidden; });

    EXPECT_TRUE(popup.IsHidden());
    EXPECT_TRUE(EventSystem::RaycastAll({ 500, 900 }).empty()); // hidden: takes no touches
    popup.Show();
    EXPECT_EQ(popup.State(), PopupState::Showing);
    EXPECT_TRUE(popup.IsOnShow());
    scene.driver.RunFor(0.2);
    EXPECT_EQ(popup.State(), PopupState::Showing);
    scene.driver.RunFor(0.1);
    EXPECT_EQ(popup.State(), PopupState::Visible);
    EXPECT_EQ(shown, 1);
    EXPECT_FLOAT_EQ(popup.Object().GetComponent<CanvasGroup>()->Alpha(), 1.0f);
    EXPECT_EQ(EventSystem::RaycastAll({ 500, 900 }).front().name, "winner");

    popup.Hide();
    EXPECT_EQ(popup.State(), PopupState::Hiding);
    scene.driver.RunFor(0.25);
    EXPECT_TRUE(popup.IsHidden());
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(popup.Object().IsActiveSelf()); // its components keep running while hidden
    ASSERT_EQ(seen.actions.size(), 2u);
    EXPECT_EQ(seen.actions[0], "winner 1 1");
    EXPECT_EQ(seen.actions[1], "winner 2 3");
}

TEST(PopupTest, AutoHideAndDestroyAfterHide)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("PopupCanvas", 100);
    Popup& popup = MakePopup(canvas, "reroll");
    popup.SetAutoHide(2.0);
    popup.SetDestroyAfterHide(true);
    engine::Handle<Popup> handle = popup.GetHandle<Popup>();
    popup.Show();
    scene.driver.RunFor(2.0);
    ASSERT_TRUE(handle);
    EXPECT_TRUE(handle->IsVisible());
    scene.driver.RunFor(0.3);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->State(), PopupState::Hiding);
    scene.driver.RunFor(0.3);
    EXPECT_FALSE(handle);
    EXPECT_EQ(scene.system.GetPopups().Get("reroll"), nullptr);
}

TEST(PopupTest, BackButtonHidesTheLastShownPopupUnlessBlocked)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("PopupCanvas", 100);
    Popup& settings = MakePopup(canvas, "settings");
    Popup& support = MakePopup(canvas, "support");
    settings.Show();
    scene.driver.RunFor(0.3);
    support.Show();
    scene.driver.RunFor(0.3);
    support.SetBackButtonBlocked(true);
    scene.Key("Escape");
    scene.driver.RunFor(0.3);
    EXPECT_TRUE(support.IsVisible());
    EXPECT_TRUE(settings.IsVisible());
    support.SetBackButtonBlocked(false);
    scene.Key("Escape");
    scene.driver.RunFor(0.3);
    EXPECT_TRUE(support.IsHidden());
    EXPECT_TRUE(settings.IsVisible());
    EXPECT_TRUE(scene.system.GetPopups().IsAnyPopupVisible());
    scene.Key("Escape");
    scene.driver.RunFor(0.3);
    EXPECT_FALSE(scene.system.GetPopups().IsAnyPopupVisible());
}

TEST(PopupTest, BackKeyIsSeenOnlyInTheFrameItWentDown)
{
    UiTestScene scene;
    struct Watcher : engine::Component {
        int seen = 0;
        void Update() override { seen += Input::GetKeyDown("Escape") ? 1 : 0; }
    };
    Watcher& watcher = engine::SceneObject::Create("Lobby").AddComponent<Watcher>();
    scene.Key("Escape");
    scene.driver.RunFrames(3);
    EXPECT_EQ(watcher.seen, 1);
}

TEST(PopupTest, FetchMakesANamedPopupFromItsTemplateOnceOnANamedCanvas)
{
    UiTestScene scene;
    int built = 0;
    scene.system.GetPopups().RegisterTemplate(Prefab("NoAdDialog", [&](engine::SceneObject& root) {
        ++built;
        RectTransform::Of(root).SetTopLeftRect(100, 100, 400, 400);
        root.AddComponent<Image>();
        root.AddComponent<Popup>();
    }));
    Popup* first = scene.system.GetPopups().Fetch("NoAdDialog", "LobbyCanvas");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Object().Parent()->Name(), "LobbyCanvas");
    EXPECT_EQ(scene.system.GetPopups().Fetch("NoAdDialog", "LobbyCanvas"), first);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(scene.system.GetPopups().Fetch("Missing", "LobbyCanvas"), nullptr);
    EXPECT_NE(Canvas::Find("LobbyCanvas"), nullptr);
    EXPECT_EQ(&Canvas::CreateIfNotFound("LobbyCanvas"), Canvas::Find("LobbyCanvas"));
}

TEST(PopupTest, DrawersSlideAndReportOpenAndClose)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("LobbyCanvas", 10);
    engine::SceneObject& object
        = UiFactory::CreateObject(canvas.Object(), "Drawer - Left", { 0, 0, 600, 1920 });
    Drawer& drawer = object.AddComponent<Drawer>();
    std::vector<std::pair<int, std::string>> calls;
    scene.system.GetPopups().SetDrawerCallback([&](DrawerAction action, const std::string& name) {
        calls.emplace_back(static_cast<int>(action), name);
    });
    EXPECT_FLOAT_EQ(RectTransform::Of(object).ScreenRect().x, -600.0f);
    drawer.Open();
    scene.driver.RunFor(0.3);
    EXPECT_FLOAT_EQ(RectTransform::Of(object).ScreenRect().x, 0.0f);
    drawer.Close();
    scene.driver.RunFor(0.3);
    EXPECT_FLOAT_EQ(RectTransform::Of(object).ScreenRect().x, -600.0f);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (std::pair<int, std::string>{ 0, "Drawer - Left" }));
    EXPECT_EQ(calls[1].first, 1);
}

} // namespace
} // namespace ui

namespace ui {
namespace {

TEST(AnimateTest, ComponentTweensRunOnTheFrameClockAndStopWithTheirTarget)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    Image& light
        = UiFactory::CreatePanel(canvas.Object(), "Light", { 0, 0, 100, 100 }, render::colors::WHITE);
    RectTransform& rect = RectTransform::Of(light.Object());
    bool played = false;
    Animate::Fade(light, 0.0f, 1.0)->OnComplete([&] { played = true; });
    Animate::Move(rect, { 300, 0 }, 0.5)->SetEase(Ease::OutQuad);
    scene.driver.RunFor(0.5);
    EXPECT_NEAR(light.GetColor().a, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(rect.AnchoredPosition().x, 300.0f);
    // Stopping the target's tweens skips the completion that would mark it played.
    EXPECT_EQ(scene.system.GetTweens().KillTarget(&light), 1);
    scene.driver.RunFor(1.0);
    EXPECT_FALSE(played);

    auto fade = Animate::Fade(light, 1.0f, 1.0);
    light.Object().Destroy();
    scene.driver.RunFor(1.0); // the tween outlives the image harmlessly
    EXPECT_FALSE(fade->IsActive());
}

} // namespace
} // namespace ui
