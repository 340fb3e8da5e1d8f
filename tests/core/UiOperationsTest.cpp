// The popup and label operations of the extension methods: whether a popup is
// on show, a call once it has hidden, and a number counting on labels.
#include <gtest/gtest.h>

#include <string>

#include "core/ExtensionMethods.h"
#include "core/RoutineStartHandler.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/Canvas.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/popup/Popup.h"
#include "platform/ui/tween/Tween.h"

namespace {

// Runs the popup and label helpers in a headless engine, where the simulated time moves only when
// a test runs frames. The members are built before SetUp, so the engine exists when the
// RoutineStartHandler is placed in it, ahead of any helper call.
class UiOperationsTest : public ::testing::Test {
protected:
    void SetUp() override { engine::SceneObject::Create("Game").AddComponent<RoutineStartHandler>(); }

    ui::Popup& MakePopup(const char* name)
    {
        // Popups made in one test share this canvas, as it is created only the first time.
        ui::Canvas& canvas = ui::Canvas::CreateIfNotFound("PopupCanvas", 100);
        return ui::UiFactory::CreateObject(canvas.Object(), name, { 140, 600, 800, 600 })
            .AddComponent<ui::Popup>();
    }

    engine::TestDriver driver;
    render::HeadlessRenderer renderer;
    ui::UiSystem& system = ui::UiSystem::Install(renderer);
};

TEST_F(UiOperationsTest, PopupIsOnShowWhileShowingVisibleOrHidingAndActive)
{
    ui::Popup& popup = MakePopup("rules");
    // The handle can still be asked after the popup is destroyed at the end, when the reference no
    // longer may be used.
    const engine::Handle<ui::Popup> handle(popup);
    EXPECT_FALSE(ExtensionMethods::IsOnShow(handle));
    popup.Show();
    // No frame has run since Show, so this is the popup still on its way in; half a second later
    // it is fully visible.
    EXPECT_TRUE(ExtensionMethods::IsOnShow(handle));
    driver.RunFor(0.5);
    EXPECT_TRUE(ExtensionMethods::IsOnShow(handle));
    // An inactive object is not on show even though the popup itself was never hidden.
    popup.Object().SetActive(false);
    EXPECT_FALSE(ExtensionMethods::IsOnShow(handle));
    popup.Object().SetActive(true);
    popup.Hide();
    // Hiding has only begun, and the popup counts as on show until it finishes.
    EXPECT_TRUE(ExtensionMethods::IsOnShow(handle));
    driver.RunFor(0.5);
    EXPECT_FALSE(ExtensionMethods::IsOnShow(handle));
    popup.Object().Destroy();
    driver.RunFrames(1);
    EXPECT_FALSE(ExtensionMethods::IsOnShow(handle));
}

TEST_F(UiOperationsTest, DoAfterHideActsOnceThePopupHasHiddenOrIsGone)
{
    ui::Popup& popup = MakePopup("find game");
    popup.Show();
    driver.RunFor(0.5);
    int calls = 0;
    ExtensionMethods::DoAfterHide(popup, [&calls] { ++calls; });
    // A full second with the popup open brings no call, so the action waits for the hide and not
    // for a time.
    driver.RunFor(1.0);
    EXPECT_EQ(calls, 0);
    popup.Hide();
    driver.RunFor(0.5);
    EXPECT_EQ(calls, 1);

    popup.Show();
    ExtensionMethods::DoAfterHide(popup, [&calls] { ++calls; });
    // Destroyed without ever being hidden: the action must still run. A total of 2 also shows that
    // the first action did not run again.
    popup.Object().Destroy();
    driver.RunFrames(2);
    EXPECT_EQ(calls, 2);
}

TEST_F(UiOperationsTest, AnimateNumberCountsOnEveryLabel)
{
    auto& coins = engine::SceneObject::Create("Coins").AddComponent<ui::Label>();
    auto& total = engine::SceneObject::Create("Total").AddComponent<ui::Label>();
    const std::vector<engine::Handle<ui::Label>> labels = { coins, total };
    // Counts from 100 to 1500; the last two numbers, a duration and a delay, add up to 1.5
    // seconds.
    const auto tween = ExtensionMethods::AnimateNumber(
        labels, 100, 1500, 1.0, 0.5, [](int value) { return ExtensionMethods::ToKMB(value); });
    // The start value is on the labels at once, before any frame, and 0.25 seconds in the count
    // has not yet begun.
    EXPECT_EQ(coins.Text(), "100");
    EXPECT_EQ(total.Text(), "100");
    driver.RunFor(0.25);
    EXPECT_EQ(coins.Text(), "100");
    driver.RunFor(2.0);
    EXPECT_TRUE(tween->IsComplete());
    // The formatter turns the final 1500 into "1.5K".
    EXPECT_EQ(coins.Text(), "1.5K");
    EXPECT_EQ(total.Text(), "1.5K");

    total.Object().Destroy();
    driver.RunFrames(1);
    // The list still holds the handle of the destroyed label, which must be passed over while the
    // other one counts. With no formatter the number is written plainly.
    ExtensionMethods::AnimateNumber(labels, 0, 7, 0.5, 0, nullptr);
    driver.RunFor(1.0);
    EXPECT_EQ(coins.Text(), "7");
}

} // namespace
