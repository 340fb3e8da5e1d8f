// Pointer routing: topmost element by canvas and sibling order, masks and
// canvas groups, clicks, drags, hover, cancels on pause and on deactivation,
// and world colliders under the UI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "platform/render/world/BoxCollider2D.h"
#include "platform/render/world/Camera.h"
#include "platform/render/world/SpriteRenderer.h"
#include "platform/render/world/Transform.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/CanvasGroup.h"
#include "platform/ui/core/Mask.h"
#include "platform/ui/core/NonDrawingGraphic.h"
#include "platform/ui/core/RectTransform.h"

namespace ui {
namespace {

using testing::UiTestScene;

// Writes every pointer callback it gets as one word.
class Recorder : public engine::Component,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public DragHandler {
public:
    // Add fills log and events together, so log[i] names the callback that delivered events[i],
    // until a test clears only the log.
    std::vector<std::string> log;
    std::vector<PointerEvent> events;

    void OnPointerDown(const PointerEvent& e) override { Add("down", e); }
    // A press that is taken away arrives through the same callback as a real release; only the
    // flag separates them, and the log gives it a word of its own.
    void OnPointerUp(const PointerEvent& e) override { Add(e.cancelled ? "cancel" : "up", e); }
    void OnPointerClick(const PointerEvent& e) override { Add("click", e); }
    void OnPointerEnter(const PointerEvent& e) override { Add("enter", e); }
    void OnPointerExit(const PointerEvent& e) override { Add("exit", e); }
    void OnBeginDrag(const PointerEvent& e) override { Add("begin", e); }
    void OnDrag(const PointerEvent& e) override { Add("drag", e); }
    void OnEndDrag(const PointerEvent& e) override { Add("end", e); }

    // One string lets a test compare the whole sequence at once, so an extra or misplaced callback
    // fails it as well as a missing one.
    std::string Joined() const
    {
        std::string all;
        for (const auto& word : log) {
            all += (all.empty() ? "" : " ") + word;
        }
        return all;
    }

private:
    void Add(const char* word, const PointerEvent& e)
    {
        log.push_back(word);
        events.push_back(e);
    }
};

// The graphic lets the object be hit, and the Recorder on the same object hears the callbacks. The
// rectangle is relative to the parent, and the name is what raycast hits report.
Recorder& Target(engine::SceneObject& parent, const char* name, render::Rect rect)
{
    engine::SceneObject& object = UiFactory::CreateObject(parent, name, rect);
    object.AddComponent<NonDrawingGraphic>();
    return object.AddComponent<Recorder>();
}

TEST(EventRoutingTest, TopmostElementTakesThePressAndRaycastListsAllUnderThePoint)
{
    UiTestScene scene;
    Canvas& low = scene.MakeCanvas("Low", 0);
    Canvas& high = scene.MakeCanvas("High", 5);
    Recorder& back = Target(low.Object(), "Back", { 0, 0, 500, 500 });
    Recorder& front = Target(low.Object(), "Front", { 100, 100, 200, 200 });
    Recorder& overlay = Target(high.Object(), "Overlay", { 250, 250, 100, 100 });

    // (260, 260) lies in all three rectangles. Overlay comes first because its canvas has the
    // higher order, then Front as the later sibling of Back.
    const auto hits = EventSystem::RaycastAll({ 260, 260 });
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].name, "Overlay");
    EXPECT_EQ(hits[0].parentName, "High");
    EXPECT_EQ(hits[1].name, "Front");
    EXPECT_EQ(hits[2].name, "Back");

    // Pointer 1 behaves as a finger: it enters when it presses and exits after it lifts, so a
    // complete tap is five callbacks.
    scene.Tap({ 260, 260 }, 1);
    EXPECT_EQ(overlay.Joined(), "enter down up click exit");
    EXPECT_TRUE(front.log.empty());
    scene.Tap({ 150, 150 }, 1);
    EXPECT_EQ(front.Joined(), "enter down up click exit");
    scene.Tap({ 450, 450 }, 1);
    // Comparing the full log also proves that Back heard nothing from the two earlier taps,
    // although it lay under both.
    EXPECT_EQ(back.Joined(), "enter down up click exit");

    // A later sibling moved to the front takes the touch.
    RectTransform::Of(back.Object()).SetAsLastSibling();
    EXPECT_EQ(EventSystem::RaycastAll({ 150, 150 }).front().name, "Back");
}

TEST(EventRoutingTest, DragPastTheThresholdIsNoClickAndEndsBeforeTheRelease)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    Recorder& target = Target(canvas.Object(), "Checker", { 0, 0, 400, 400 });

    // No pointer number is given, so this is the mouse. The moves then give, in turn: nothing,
    // begin and drag, drag and exit; the release gives end and up.
    scene.Press({ 100, 100 });
    scene.Move({ 105, 100 }); // under the threshold
    scene.Move({ 130, 100 });
    scene.Move({ 600, 700 }); // outside: the drag goes on
    scene.Release({ 600, 700 });
    // The mouse left the element during the drag: it hears the exit then.
    EXPECT_EQ(target.Joined(), "enter down begin drag drag exit end up");
    // The up still carries the place of the press, although the pointer has travelled far from it.
    const PointerEvent& last = target.events.back();
    EXPECT_EQ(last.pressPosition, (render::Vec2{ 100, 100 }));
    const PointerEvent& drag = target.events[3];
    // The delta counts from the previous move, 130 - 105 = 25, not from the press. The small move
    // that began no drag is thus not added in.
    EXPECT_EQ(drag.delta, (render::Vec2{ 25, 0 }));
    // Measured from (130, 100) to (600, 700).
    EXPECT_EQ(target.events[4].delta, (render::Vec2{ 470, 600 }));
}

TEST(EventRoutingTest, ReleaseElsewhereGivesUpButNoClick)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    engine::SceneObject& object = UiFactory::CreateObject(canvas.Object(), "Plain", { 0, 0, 100, 100 });
    object.AddComponent<NonDrawingGraphic>();
    // Only down, up and click: no drag handler, so moving never starts a drag.
    struct Clicks : engine::Component, PointerDownHandler, PointerUpHandler, PointerClickHandler {
        // Plain counters are enough here, as the test asks how often and not in which order.
        int downs = 0, ups = 0, clicks = 0;
        void OnPointerDown(const PointerEvent&) override { ++downs; }
        void OnPointerUp(const PointerEvent&) override { ++ups; }
        void OnPointerClick(const PointerEvent&) override { ++clicks; }
    };
    Clicks& clicks = object.AddComponent<Clicks>();
    scene.Press({ 50, 50 }, 2);
    // Leaves the 100 x 100 element while still pressed; the up goes to the element that took the
    // press, not to whatever is under the pointer.
    scene.Move({ 500, 500 }, 2);
    scene.Release({ 500, 500 }, 2);
    EXPECT_EQ(clicks.downs, 1);
    EXPECT_EQ(clicks.ups, 1);
    EXPECT_EQ(clicks.clicks, 0);
    scene.Press({ 50, 50 }, 2);
    // Slides 10 on each axis but stays inside the element, so the release still makes a click.
    scene.Move({ 60, 60 }, 2);
    scene.Release({ 60, 60 }, 2);
    EXPECT_EQ(clicks.clicks, 1);
}

TEST(EventRoutingTest, EveryPressEndsWithACancelWhenThePauseOrTheTargetTakesItAway)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    Recorder& target = Target(canvas.Object(), "Checker", { 0, 0, 400, 400 });

    scene.Press({ 100, 100 }, 1);
    // A move of 100 starts a drag, so the pause has both a drag and a press to close.
    scene.Move({ 200, 100 }, 1);
    // The order matters to a handler: the drag ends first, then the press is cancelled, then the
    // pointer leaves. No release was sent.
    scene.driver.Background(5.0);
    EXPECT_EQ(target.Joined(), "enter down begin drag end cancel exit");
    EXPECT_FALSE(scene.system.GetEvents().IsAnyPressed());
    scene.Release({ 200, 100 }, 1); // the late lift changes nothing
    // Seven words were logged before the late release, and there are still seven.
    EXPECT_EQ(target.log.size(), 7u);

    // Only the log is cleared; events keeps its older entries, so indexes no longer match between
    // the two from here on.
    target.log.clear();
    scene.Press({ 100, 100 }, 1);
    target.Object().SetActive(false);
    // The log is read after one more frame, so the test asks for the cancel by then and not within
    // SetActive itself.
    scene.driver.RunFrames(1);
    // Switched off, it still hears the end of its press, so it can put back what it held.
    EXPECT_EQ(target.Joined(), "enter down cancel");
    EXPECT_FALSE(scene.system.GetEvents().IsAnyPressed());
}

TEST(EventRoutingTest, MasksAndCanvasGroupsDecideWhatTakesTouches)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    // Created first, so it lies behind its siblings and catches whatever they let through.
    Recorder& under = Target(canvas.Object(), "Under", { 0, 0, 1000, 1000 });
    engine::SceneObject& viewport = UiFactory::CreateObject(canvas.Object(), "Viewport", { 0, 0, 300, 300 });
    viewport.AddComponent<Mask>();
    // Relative to the viewport the row runs from 250 to 450, but the mask ends at 300. Of the two
    // points tested on it, 280 is inside the mask and 400 is not.
    Target(viewport, "Row", { 0, 250, 300, 200 });
    engine::SceneObject& faded = UiFactory::CreateObject(canvas.Object(), "Faded", { 600, 600, 200, 200 });
    // Set on the parent, yet it has to hold for Ghost, which is the element that would otherwise
    // be hit at (650, 650).
    faded.AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
    Target(faded, "Ghost", { 0, 0, 200, 200 });

    EXPECT_EQ(EventSystem::RaycastAll({ 100, 280 }).front().name, "Row");
    EXPECT_EQ(EventSystem::RaycastAll({ 100, 400 }).front().name, "Under"); // the row's part outside the mask
    EXPECT_EQ(EventSystem::RaycastAll({ 650, 650 }).front().name, "Under");
    scene.Tap({ 650, 650 }, 1);
    // Entry 0 is the enter, so entry 1 shows that the press itself went through the faded group to
    // Under.
    EXPECT_EQ(under.log[1], "down");
}

TEST(EventRoutingTest, MouseHoverEntersAndExits)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    Recorder& a = Target(canvas.Object(), "A", { 0, 0, 100, 100 });
    Recorder& b = Target(canvas.Object(), "B", { 200, 0, 100, 100 });
    scene.Move({ 50, 50 });
    // Still inside A, so this move must not log a second enter.
    scene.Move({ 60, 50 });
    // Straight from A into B: one move gives A its exit and B its enter.
    scene.Move({ 250, 50 });
    scene.Move({ 500, 500 });
    EXPECT_EQ(a.Joined(), "enter exit");
    EXPECT_EQ(b.Joined(), "enter exit");
}

TEST(EventRoutingTest, ButtonsClickOnlyWhileInteractable)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    Button& button = UiFactory::CreateButton(canvas.Object(), "Play", { 100, 100, 300, 120 }, "Play");
    int clicks = 0;
    // The lambda holds a reference to the local counter, so the button must not be clicked after
    // the test has returned.
    button.onClick.AddListener([&] { ++clicks; });
    scene.driver.RunFrames(1);
    scene.Tap({ 200, 150 });
    EXPECT_EQ(clicks, 1);
    // The count adds up over the whole test, so staying at 1 means that this tap was ignored.
    button.SetInteractable(false);
    scene.Tap({ 200, 150 });
    EXPECT_EQ(clicks, 1);
    // Switched back on so that the group added next is the only thing in the way; it sits on the
    // canvas and reaches the button from above.
    button.SetInteractable(true);
    canvas.Object().AddComponent<CanvasGroup>().SetInteractable(false);
    scene.Tap({ 200, 150 });
    EXPECT_EQ(clicks, 1);
}

TEST(EventRoutingTest, WorldCollidersTakeTouchesUnderTheUi)
{
    UiTestScene scene;
    engine::SceneObject& cameraObject = engine::SceneObject::Create("Main Camera");
    render::Transform::Of(cameraObject);
    cameraObject.AddComponent<render::Camera>();
    engine::SceneObject& checker = engine::SceneObject::Create("Checker");
    render::Transform::Of(checker).SetPosition({ 1, 2, 0 });
    checker.AddComponent<render::BoxCollider2D>().SetSize({ 0.8f, 0.8f });
    checker.AddComponent<render::SpriteRenderer>().SetSortingOrder(3);
    Recorder& recorder = checker.AddComponent<Recorder>();

    // World (1, 2) is 100 px right of and 200 px above the screen centre.
    const render::Vec2 screen = render::Camera::Main()->WorldToScreenPoint({ 1, 2, 0 });
    // One world unit is 100 pixels, and world y grows upwards while screen y grows downwards: 540
    // + 100 = 640 and 960 - 200 = 760.
    EXPECT_EQ(screen, (render::Vec2{ 640, 760 }));
    const auto hits = EventSystem::RaycastAll(screen);
    // No canvas exists yet, so the collider is the only thing to hit, and the hit is marked as a
    // world one.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(hits[0].world);
    scene.Tap(screen, 1);
    EXPECT_EQ(recorder.Joined(), "enter down up click exit");

    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    // Covers x 600 to 700 and y 700 to 800, so the checker's point (640, 760) is now under a UI
    // element.
    Target(canvas.Object(), "Blocker", { 600, 700, 100, 100 });
    recorder.log.clear();
    scene.Tap(screen, 1);
    EXPECT_TRUE(recorder.log.empty());
    // RaycastAll still lists the collider beneath the blocker; only the delivery of the tap stops
    // at the topmost hit.
    EXPECT_EQ(EventSystem::RaycastAll(screen).size(), 2u);
}

} // namespace
} // namespace ui
