// Pictures fitted to the screen and to their boxes, labels as wide as their
// text, and elements and objects that follow others.
#include <gtest/gtest.h>

#include "core/AttachUiToSceneObject.h"
#include "core/AutoSizeTextWidth.h"
#include "core/FollowSceneObject.h"
#include "core/FullScreenBackground.h"
#include "core/ImageFullScreen.h"
#include "platform/render/Resources.h"
#include "platform/render/world/Camera.h"
#include "platform/render/world/SpriteRenderer.h"
#include "platform/render/world/Transform.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/core/RectTransform.h"
#include "tests/core/UiHelperScene.h"

namespace {

// Checks the helpers that size or place things by something else: a sprite by the camera view, a
// picture by its box, a label by its text, and elements by the object they follow. Apart from the
// pure size calculation, each test adds the component to an object, runs a frame so that it can do
// its work, and then reads the resulting rectangle or position. Expected values come from the
// camera, the label or plain arithmetic.
TEST(ScreenFittingTest, ABackdropFillsTheCameraViewOnceAndTheHelperGoes)
{
    UiHelperScene scene;
    auto& camera = engine::SceneObject::Create("Main Camera").AddComponent<render::Camera>();
    auto& backdrop = engine::SceneObject::Create("Backdrop");
    // An arbitrary scale to start from, so the final size shows that the helper works out its own
    // scale instead of relying on the one it finds.
    render::Transform::Of(backdrop).SetUniformScale(3.0f);
    auto& sprite = backdrop.AddComponent<render::SpriteRenderer>();
    sprite.SetSprite(render::Resources::Shared().LoadSprite("Images/board/board"));
    backdrop.AddComponent<FullScreenBackground>();
    scene.driver.RunFrames(1);
    // The fitting is done once and the component then removes itself, so a later change of the
    // view would not be followed.
    EXPECT_EQ(backdrop.GetComponent<FullScreenBackground>(), nullptr);
    const render::Rect shown = sprite.ScreenRect(camera);
    EXPECT_NEAR(shown.x, 0.0f, 0.5f);
    EXPECT_NEAR(shown.y, 0.0f, 0.5f);
    EXPECT_NEAR(shown.w, render::DESIGN_WIDTH, 0.5f);
    EXPECT_NEAR(shown.h, render::DESIGN_HEIGHT, 0.5f);
}

TEST(ScreenFittingTest, APictureCoversItsBoxByItsAspect)
{
    // The aspect is width divided by height, and delta is what must be added to the box's size for
    // the picture to cover it.
    struct Row {
        const char* what;
        float aspect;
        float width;
        float height;
        render::Vec2 delta;
    };
    // One side keeps the size of the box and the other grows. An aspect of 0.5 at 1080 wide needs
    // a height of 2160, which is 240 more than 1920. An aspect of 4 at 1000 high needs a width of
    // 4000, which is 3600 more than 400.
    const Row rows[] = {
        // Narrower than the box: the picture grows taller.
        { "tall picture, portrait box", 0.5f, 1080, 1920, { 0, 2160 - 1920 } },
        { "same shape", 0.5f, 500, 1000, { 0, 0 } },
        // Wider: it grows wider, also when less than twice as wide.
        { "square picture, portrait box", 1.0f, 1080, 1920, { 1920 - 1080, 0 } },
        { "wide picture, square box", 2.0f, 1000, 1000, { 1000, 0 } },
        { "wide picture, tall box", 4.0f, 400, 1000, { 3600, 0 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const render::Vec2 delta = ImageFullScreen::SizeDeltaFor(row.aspect, row.width, row.height);
        EXPECT_FLOAT_EQ(delta.x, row.delta.x);
        EXPECT_FLOAT_EQ(delta.y, row.delta.y);
    }
}

TEST(ScreenFittingTest, APictureThatGrewTallerIsPinnedToItsEdge)
{
    UiHelperScene scene;
    // A 1040 x 880 picture over a 600 x 400 box: it grows by 600 / (1040 / 880) - 400 in height.
    engine::SceneObject& holder
        = ui::UiFactory::CreateObject(scene.canvas.Object(), "Holder", { 0, 0, 600, 400 });
    ui::Image& picture = ui::UiFactory::CreateImage(
        holder, "Picture", { 0, 0, 0, 0 }, render::Resources::Shared().LoadSprite("Images/board/board"));
    // Stretched to its holder, the picture starts at exactly 600 x 400, so all growth beyond that
    // comes from the fitting.
    ui::RectTransform::Of(picture.Object()).Stretch();
    auto& fit = picture.Object().AddComponent<ImageFullScreen>();
    fit.snap = ImageFullScreen::Snap::BOTTOM;
    scene.driver.RunFrames(1);
    // The aspect is about 1.18, so 600 wide needs a height of about 507.7, and the picture grows
    // by about 107.7.
    const float grown = 600.0f / (1040.0f / 880.0f) - 400.0f;
    const render::Rect shown = ui::RectTransform::Of(picture.Object()).ScreenRect();
    EXPECT_NEAR(shown.h, 400.0f + grown, 0.5f);
    // The bottom stays at 400, so the whole growth goes upwards, past the top of the holder.
    EXPECT_NEAR(shown.y + shown.h, 400.0f, 0.5f) << "pinned to the bottom edge";
}

TEST(ScreenFittingTest, ALabelBoxFollowsItsTextWidth)
{
    UiHelperScene scene;
    ui::Label& badge = ui::UiFactory::CreateLabel(scene.canvas.Object(), "Badge", { 100, 100, 50, 60 }, "12");
    auto& autoSize = badge.Object().AddComponent<AutoSizeTextWidth>();
    scene.driver.RunFrames(1);
    const float narrow = ui::RectTransform::Of(badge.Object()).Size().x;
    // The box was created 50 wide, and after one frame it has the width that the label's text asks
    // for.
    EXPECT_FLOAT_EQ(narrow, badge.PreferredWidth());
    badge.SetText("12,345,678");
    // The new width is applied during a frame and not by SetText itself, so one has to pass before
    // the box is measured.
    scene.driver.RunFrames(1);
    EXPECT_GT(ui::RectTransform::Of(badge.Object()).Size().x, narrow);
    EXPECT_FLOAT_EQ(autoSize.lastWidth, badge.PreferredWidth());
}

TEST(ScreenFittingTest, ElementsAndObjectsFollowWhatTheyAreAttachedTo)
{
    UiHelperScene scene;
    auto& camera = engine::SceneObject::Create("Main Camera").AddComponent<render::Camera>();
    auto& stack = engine::SceneObject::Create("Stack");
    render::Transform::Of(stack).SetPosition({ 2.0f, -3.0f, 0.0f });

    ui::Label& count = ui::UiFactory::CreateLabel(scene.canvas.Object(), "Count", { 0, 0, 80, 60 }, "5");
    // With the pivot in the middle, the point that is placed on the anchor is also the centre of
    // the rectangle compared below.
    ui::RectTransform::Of(count.Object()).SetPivot({ 0.5f, 0.5f });
    auto& attach = scene.canvas.Object().AddComponent<AttachUiToSceneObject>();
    attach.ui = ui::RectTransform::Of(count.Object());
    attach.anchor = stack.GetHandle();
    auto& shadow = engine::SceneObject::Create("Shadow");
    // The height and the depth differ from those of the stack, so the checks can tell a kept
    // coordinate from a copied one.
    render::Transform::Of(shadow).SetPosition({ 0.0f, -9.0f, 1.0f });
    auto& follow = shadow.AddComponent<FollowSceneObject>();
    follow.followed = stack.GetHandle();
    follow.excludeY = true;
    scene.driver.RunFrames(1);

    // Moving the stack after the first frame shows that both followers keep up with it and do not
    // just place themselves once.
    render::Transform::Of(stack).SetPosition({ -1.0f, 4.0f, 0.0f });
    scene.driver.RunFrames(1);
    // The label lives in screen coordinates, so the stack's world position is projected through
    // the camera before comparing.
    const render::Vec2 expected = camera.WorldToScreenPoint({ -1.0f, 4.0f, 0.0f });
    EXPECT_NEAR(ui::RectTransform::Of(count.Object()).ScreenRect().Center().x, expected.x, 0.5f);
    EXPECT_NEAR(ui::RectTransform::Of(count.Object()).ScreenRect().Center().y, expected.y, 0.5f);
    const render::Vec3 at = render::Transform::Of(shadow).Position();
    EXPECT_FLOAT_EQ(at.x, -1.0f);
    EXPECT_FLOAT_EQ(at.y, -9.0f) << "its own height kept";
    // The depth went from 1 to the stack's 0, so excludeY holds back the height and nothing else.
    EXPECT_FLOAT_EQ(at.z, 0.0f);
    EXPECT_EQ(follow.follower, shadow.GetHandle()) << "its own object when none is set";
}

} // namespace
