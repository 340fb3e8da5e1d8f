// A still frame is neither recorded nor drawn: no visual epoch moves. Every
// kind of change that alters the picture moves one and is drawn in the next
// frame; in builds with assertions a change made behind the epoch's back stops
// the run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiTestScene.h"
#include "platform/render/world/Camera.h"
#include "platform/render/world/SpriteRenderer.h"
#include "platform/render/world/Transform.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/CanvasGroup.h"
#include "platform/ui/core/Mask.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/layout/LayoutElement.h"
#include "platform/ui/layout/LayoutGroup.h"

namespace ui {
namespace {

using engine::VisualEpoch;
using engine::VisualLayer;
using testing::UiTestScene;

// Compares snapshots of the three visual epochs, the counts of drawn and skipped frames and the
// recorded draw commands around small changes to one fixed scene. An Epochs object reads the
// global counters at the moment it is constructed, so the place of its declaration decides what it
// measures, and comparing it with a fresh Epochs{} asks whether one of them has moved since.
// StillScene builds the scene and runs three frames so that it comes to rest. The tests then apply
// a change, run an exact number of frames and compare. The death test alters plain fields, which
// move no epoch.
struct Epochs {
    std::uint64_t world = VisualEpoch::Now(VisualLayer::World);
    std::uint64_t ui = VisualEpoch::Now(VisualLayer::Ui);
    std::uint64_t layout = VisualEpoch::Now(VisualLayer::Layout);
    // Defaulted, so a counter added to this struct joins the comparison without more work here.
    bool operator==(const Epochs&) const = default;
};

// A world sprite under a camera and two canvases: a fill bar, a label, a faded
// group, and a vertical list of two rows.
struct StillScene {
    // Members are initialised in the order of their declaration and later ones use earlier ones.
    // The scene comes first because the objects and canvases below are created in the engine it
    // sets up; moving it down would break them.
    UiTestScene scene;
    render::Sprite picture = render::Sprite::Whole(render::Texture::Create(16, 8, "picture"));
    // Differs from picture in both name and size, so that swapping one for the other can be seen
    // in the recorded draws.
    render::Sprite other = render::Sprite::Whole(render::Texture::Create(8, 8, "other"));
    engine::SceneObject& cameraObject = engine::SceneObject::Create("Camera");
    render::Camera& camera = cameraObject.AddComponent<render::Camera>();
    engine::SceneObject& piece = engine::SceneObject::Create("Piece");
    // Kept away from the origin by the constructor. Giving it piece as a child must shift the
    // sprite; a holder at the origin would leave the picture as it was and the "world parent" case
    // would fail.
    engine::SceneObject& holder = engine::SceneObject::Create("Holder");
    render::SpriteRenderer& sprite = piece.AddComponent<render::SpriteRenderer>();
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    Canvas& top = scene.MakeCanvas("Top", 1);
    // Filled, because the "fill" case sets a fill amount and needs an image whose drawing depends
    // on it.
    Image& bar
        = UiFactory::CreateImage(canvas.Object(), "Bar", { 100, 100, 400, 50 }, picture, ImageType::Filled);
    Image& spinner = UiFactory::CreateImage(canvas.Object(), "Spinner", { 600, 100, 50, 50 }, picture);
    Label& label = UiFactory::CreateLabel(canvas.Object(), "Label", { 100, 200, 600, 100 }, "Hello", 40);
    Image& cover
        = UiFactory::CreatePanel(top.Object(), "Cover", { 100, 100, 200, 200 }, render::Color::Rgb(9, 9, 9));
    // Sits on the cover itself, so changing the group's alpha fades the cover without its own
    // colour being touched.
    CanvasGroup& fade = cover.Object().AddComponent<CanvasGroup>();
    engine::SceneObject& list = UiFactory::CreateObject(canvas.Object(), "List", { 0, 400, 500, 600 });
    // The 10 by 10 size is a placeholder, as the layout group on the list places the rows and
    // takes their heights from the LayoutElements added in the constructor.
    Image& first = UiFactory::CreatePanel(list, "First", { 0, 0, 10, 10 }, render::Color::Rgb(1, 2, 3));
    Image& second = UiFactory::CreatePanel(list, "Second", { 0, 0, 10, 10 }, render::Color::Rgb(4, 5, 6));

    StillScene()
    {
        sprite.SetSprite(picture);
        render::Transform::Of(piece);
        render::Transform::Of(holder).SetLocalPosition({ 2, 0, 0 });
        list.AddComponent<LayoutGroup>().spacing = 5;
        // preferredHeight is a plain field and writing it moves no epoch. That does no harm here,
        // before the first frame; after a frame the same write is what the death test uses to stop
        // the run.
        first.Object().AddComponent<LayoutElement>().preferredHeight = 40;
        second.Object().AddComponent<LayoutElement>().preferredHeight = 60;
        // Lets the layout and the first drawing finish, so that the tests start from a scene at
        // rest and the counters they read next belong to a settled picture.
        scene.driver.RunFrames(3);
    }
};

TEST(StillFrameTest, AStillFrameMovesNoEpochAndIsNotDrawn)
{
    StillScene still;
    // Has to be declared after the scene is built, since building it moves the epochs.
    const Epochs before;
    const std::uint64_t drawn = still.scene.system.FramesDrawn();
    const std::uint64_t skipped = still.scene.system.FramesSkipped();
    still.scene.driver.RunFrames(5);
    EXPECT_EQ(Epochs{}, before);
    EXPECT_EQ(still.scene.system.FramesDrawn(), drawn);
    // The five frames must be counted as skipped one by one; a frame neither drawn nor skipped
    // would show up here.
    EXPECT_EQ(still.scene.system.FramesSkipped(), skipped + 5);
    // The layout ran once and placed the rows.
    EXPECT_EQ(RectTransform::Of(still.second.Object()).ScreenRect().y, 400 + 40 + 5);
}

// Runs a table of named changes, each on a scene of its own, so that one change cannot hide or
// cause the effect of another. A new entry must really alter the picture of a fresh StillScene,
// because setting a value it already has would draw nothing and fail.
TEST(StillFrameTest, EveryKindOfChangeIsDrawnInTheNextFrame)
{
    using Change = std::function<void(StillScene&)>;
    const std::vector<std::pair<std::string, Change>> changes = {
        { "rect position",
            [](StillScene& s) {
                // The bar was placed at 100, 100, so this moves it. The size case below likewise
                // differs from the bar's first 400 by 50.
                RectTransform::Of(s.bar.Object()).SetAnchoredPosition({ 7, 9 });
            } },
        { "rect size",
            [](StillScene& s) {
                RectTransform::Of(s.bar.Object()).SetSizeDelta({ 300, 40 });
            } },
        { "rect anchors",
            [](StillScene& s) {
                // Both anchors move to half the parent's width, which shifts the bar although its
                // own offset is left alone.
                RectTransform::Of(s.bar.Object()).SetAnchors({ 0.5f, 0 }, { 0.5f, 0 });
            } },
        { "rect pivot",
            [](StillScene& s) {
                RectTransform::Of(s.bar.Object()).SetPivot({ 1, 1 });
            } },
        { "rect scale", [](StillScene& s) { RectTransform::Of(s.label.Object()).SetScale(2); } },
        { "rect mirror", [](StillScene& s) { RectTransform::Of(s.bar.Object()).SetScaleX(-1); } },
        { "rect rotation", [](StillScene& s) { RectTransform::Of(s.spinner.Object()).SetRotation(30); } },
        { "sibling order", [](StillScene& s) { RectTransform::Of(s.first.Object()).SetAsLastSibling(); } },
        { "sibling index", [](StillScene& s) { RectTransform::Of(s.second.Object()).SetSiblingIndex(0); } },
        { "object off", [](StillScene& s) { s.label.Object().SetActive(false); } },
        { "component off", [](StillScene& s) { s.bar.SetEnabled(false); } },
        { "object destroyed", [](StillScene& s) { s.cover.Object().Destroy(); } },
        { "object made",
            [](StillScene& s) {
                UiFactory::CreatePanel(s.canvas.Object(), "New", { 0, 0, 5, 5 }, {});
            } },
        { "object moved", [](StillScene& s) { s.label.Object().SetParent(&s.cover.Object()); } },
        { "row added to a layout",
            [](StillScene& s) {
                // The list has to be laid out again and drawn within the same single frame, not
                // one frame later.
                UiFactory::CreatePanel(s.list, "Third", { 0, 0, 10, 10 }, render::Color::Rgb(7, 8, 9));
            } },
        { "colour", [](StillScene& s) { s.cover.SetColor(render::Color::Rgb(200, 0, 0)); } },
        { "alpha", [](StillScene& s) { s.cover.SetAlpha(0.5f); } },
        { "sprite", [](StillScene& s) { s.bar.SetSprite(s.other); } },
        { "override sprite", [](StillScene& s) { s.bar.SetOverrideSprite(s.other); } },
        { "fill", [](StillScene& s) { s.bar.SetFillAmount(0.25f); } },
        { "text", [](StillScene& s) { s.label.SetText("Bye"); } },
        { "font size", [](StillScene& s) { s.label.SetFontSize(20); } },
        { "group alpha", [](StillScene& s) { s.fade.SetAlpha(0.3f); } },
        { "mask", [](StillScene& s) { s.list.AddComponent<Mask>(); } },
        { "canvas order", [](StillScene& s) { s.top.SetSortOrder(-1); } },
        { "world sprite", [](StillScene& s) { s.sprite.SetSprite(s.other); } },
        { "world colour", [](StillScene& s) { s.sprite.SetColor(render::Color::Rgb(1, 1, 1)); } },
        { "world size",
            [](StillScene& s) {
                s.sprite.SetSize({ 3, 3 });
            } },
        { "world position",
            [](StillScene& s) {
                render::Transform::Of(s.piece).SetLocalPosition({ 1, 2, 0 });
            } },
        { "world rotation", [](StillScene& s) { render::Transform::Of(s.piece).SetLocalRotation(45); } },
        { "world scale", [](StillScene& s) { render::Transform::Of(s.piece).SetUniformScale(2); } },
        { "world parent", [](StillScene& s) { s.piece.SetParent(&s.holder); } },
        { "camera size", [](StillScene& s) { s.camera.SetOrthographicSize(3); } },
        { "clear colour", [](StillScene& s) { s.scene.system.SetClearColor(render::Color::Rgb(1, 2, 3)); } },
    };
    for (const auto& [name, change] : changes) {
        // Adds the name of the change to failure messages, which would otherwise point at the same
        // line for the whole table.
        SCOPED_TRACE(name);
        StillScene still;
        // A copy, because the next frame records a new list and both are needed for the
        // comparison.
        const std::vector<render::DrawCommand> shown = still.scene.renderer->Commands();
        const std::uint64_t drawn = still.scene.system.FramesDrawn();
        change(still);
        // Exactly one frame: a change that is drawn a frame late must fail the count below.
        still.scene.driver.RunFrames(1);
        EXPECT_EQ(still.scene.system.FramesDrawn(), drawn + 1);
        const std::vector<render::DrawCommand>& now = still.scene.renderer->Commands();
        // Compares just the fields that these changes can show up in: a rotation in angle, a mask
        // in clip, a new text in label. A change visible in none of the six would count as no
        // change.
        const auto same = [](const render::DrawCommand& a, const render::DrawCommand& b) {
            return a.kind == b.kind && a.dst == b.dst && a.color == b.color && a.label == b.label
                && a.clip == b.clip && a.angle == b.angle;
        };
        // The recorded draws do not hold the clear colour.
        if (name != "clear colour") {
            // The form of std::equal with both ends also returns false for lists of different
            // length, which covers objects switched off, destroyed or added, and it never reads
            // past the shorter list.
            EXPECT_FALSE(std::equal(shown.begin(), shown.end(), now.begin(), now.end(), same));
        }
        // Settles: a frame or two later nothing moves any more.
        still.scene.driver.RunFrames(2);
        // Taken three frames after the change. A change that went on moving an epoch would have
        // the scene drawn again in frame after frame, and the comparison below would catch it.
        const Epochs settled;
        still.scene.driver.RunFrames(2);
        EXPECT_EQ(Epochs{}, settled);
    }
}

// Draws a box as wide as a number the epoch knows nothing of.
class Unwatched : public Graphic {
public:
    // A public field with no setter, so writing it tells nobody that the picture is different.
    float width = 10;
    void Draw(render::Renderer& renderer, const render::Rect& screen, float) override
    {
        // Uses width and not the width of the given rectangle, so the drawing depends on something
        // outside the layout and the epochs.
        renderer.FillRect({ screen.x, screen.y, width, 10 }, GetColor());
    }
};

#ifndef NDEBUG
TEST(StillFrameDeathTest, AChangeBehindTheEpochsBackStopsTheRun)
{
    // In this style the child process starts the test program afresh instead of carrying on from a
    // fork, which is more reliable when threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so its scene leaves nothing behind in this one. Two
    // frames record a box 10 wide; with the width at 20 and no epoch moved, the third frame must
    // abort with this message.
    EXPECT_DEATH(
        {
            UiTestScene scene;
            Canvas& canvas = scene.MakeCanvas("Canvas", 0);
            Unwatched& box
                = UiFactory::CreateObject(canvas.Object(), "Box", { 0, 0, 10, 10 }).AddComponent<Unwatched>();
            scene.driver.RunFrames(2);
            box.width = 20;
            scene.driver.RunFrames(1);
        },
        "picture changed without a visual change");
    // The same for the layout: the first row goes from 40 to 90 high, which would move the second
    // row down by 50. The different message shows that layout has a check of its own.
    EXPECT_DEATH(
        {
            StillScene still;
            still.first.Object().GetComponent<LayoutElement>()->preferredHeight = 90;
            still.scene.driver.RunFrames(1);
        },
        "layout changed without a visual change");
}
#endif

} // namespace
} // namespace ui
