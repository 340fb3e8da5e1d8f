// Renders a small widget scene with the software renderer, no display needed,
// checks what was drawn where (commands and pixel colours at known spots), and
// saves it as screenshots/widget_scene.png in the build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "UiTestScene.h"
#include "platform/render/Resources.h"
#include "platform/render/world/Camera.h"
#include "platform/render/world/SpriteRenderer.h"
#include "platform/render/world/Transform.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/layout/LayoutElement.h"
#include "platform/ui/popup/Popup.h"

namespace ui {
namespace {

using testing::UiTestScene;

// Builds a scene through the widget factory and checks it in three ways: the recorded draw
// commands, the colours of single pixels, and image files written below this folder. The first
// test lays out world sprites and two canvases, runs half a simulated second and then reads the
// renderer, because the picture comes from running frames. The second test asks the system for
// screenshots of a chosen size and loads them back to look at them. Both create the folder before
// saving into it. BG_SCREENSHOT_DIR has to be defined when this is compiled.
const std::filesystem::path SHOTS = BG_SCREENSHOT_DIR;

// Pixels are packed with red in the top byte, then green, then blue: 0xC82828FF shifted right by
// 24 leaves 0xC8, which is 200.
std::uint8_t Red(std::uint32_t rgba)
{
    return static_cast<std::uint8_t>(rgba >> 24);
}
// The shift still leaves red above green and the cast cuts it off: 0xC82828FF becomes 0xC828, then
// 0x28, which is 40.
std::uint8_t Green(std::uint32_t rgba)
{
    return static_cast<std::uint8_t>(rgba >> 16);
}
std::uint8_t Blue(std::uint32_t rgba)
{
    return static_cast<std::uint8_t>(rgba >> 8);
}

TEST(ScreenshotTest, WidgetSceneIsDrawnWhereItWasPlaced)
{
    // The widgets are laid out 1080 units wide while the renderer is made 540 by 960, so the pixel
    // checks go through PixelAtDesign and can keep using layout coordinates.
    UiTestScene scene(std::make_unique<render::HeadlessRenderer>(540, 960));
    scene.system.SetClearColor(render::Color::Rgb(24, 28, 44));
    render::Resources& art = render::Resources::Shared();

    // The world: the board and two checkers under an orthographic camera.
    engine::SceneObject& camera = engine::SceneObject::Create("Main Camera");
    render::Transform::Of(camera);
    camera.AddComponent<render::Camera>();
    engine::SceneObject& board = engine::SceneObject::Create("board");
    render::Transform::Of(board).SetPosition({ 0, 3.5f, 0 });
    board.AddComponent<render::SpriteRenderer>().SetSprite(art.LoadSprite("Images/board/board"));
    for (int i = 0; i < 2; ++i) {
        engine::SceneObject& checker = engine::SceneObject::Create(i == 0 ? "white" : "black");
        // White lands at x = -4.3 and black at -4.3 + 8.6 = 4.3, the same distance either side of
        // the middle.
        render::Transform::Of(checker).SetPosition({ -4.3f + i * 8.6f, 6.8f, 0 });
        auto& sprite = checker.AddComponent<render::SpriteRenderer>();
        sprite.SetSprite(
            art.LoadSprite(i == 0 ? "Images/board/checker_white" : "Images/board/checker_black"));
        sprite.SetSortingOrder(1);
    }

    Canvas& canvas = scene.MakeCanvas("LobbyCanvas", 0);
    engine::SceneObject& root = canvas.Object();
    UiFactory::CreatePanel(root, "Header", { 0, 0, 1080, 120 }, render::Color::Rgb(200, 40, 40));
    Label& title = UiFactory::CreateLabel(
        root, "Title", { 0, 0, 1080, 120 }, "Backgammon <b>Lobby</b> <color=#FFD54A>★ 250</color>", 56);
    (void)title;
    UiFactory::CreateImage(root, "Coin", { 30, 20, 80, 80 }, art.LoadSprite("Images/icons/coin"));
    UiFactory::CreateImage(root, "Avatar", { 960, 15, 90, 90 }, art.LoadSprite("Images/avatar/avatar_03"));
    for (int face = 1; face <= 6; ++face) {
        // The dice start at x = 60 and step by 165, so the sixth starts at 885 and ends at 1015,
        // still inside the 1080 width.
        UiFactory::CreateImage(root, "Dice" + std::to_string(face),
            { 60.0f + (face - 1) * 165.0f, 1130, 130, 130 },
            art.LoadSprite("Images/board/dice_" + std::to_string(face)));
    }
    UiFactory::CreateButton(root, "Play", { 90, 1320, 420, 140 }, "Play");
    Button& store
        = UiFactory::CreateButton(root, "Store", { 570, 1320, 420, 140 }, "Store", "Images/ui/button_orange");
    store.SetInteractable(false);
    UiFactory::CreateToggle(root, "Music", { 90, 1510, 128, 68 }, true);
    UiFactory::CreateLabel(root, "MusicText", { 240, 1505, 300, 80 }, "Music", 44, HorizontalAlign::Left);
    Slider& volume = UiFactory::CreateSlider(root, "Volume", { 570, 1525, 420, 40 }, 0.6f);
    (void)volume;
    InputField& name = UiFactory::CreateInputField(root, "Name", { 90, 1620, 900, 110 }, "Your name", 20);
    // Twelve characters, under the limit of 20, so the markup is kept whole and can be searched
    // for later.
    name.SetText("<b>Ahmet</b>");
    ScrollView& list = UiFactory::CreateScrollView(root, "Friends", { 90, 1760, 900, 140 });
    for (int i = 0; i < 4; ++i) {
        Image& row
            = UiFactory::CreatePanel(list.Content()->Object(), "Row" + std::to_string(i), { 0, 0, 900, 70 },
                i % 2 == 0 ? render::Color::Rgb(60, 90, 160) : render::Color::Rgb(40, 60, 120));
        // The layout takes the row height from here. Four rows of 70 need 280 units in a view 140
        // high, so the first two fill it and the others start below its edge.
        row.Object().AddComponent<LayoutElement>().preferredHeight = 70;
        UiFactory::CreateLabel(row.Object(), "Name", { 20, 0, 860, 70 }, "Friend " + std::to_string(i + 1),
            36, HorizontalAlign::Left);
    }

    // A popup over everything, on its own higher canvas.
    Canvas& top = scene.MakeCanvas("PopupCanvas", 100);
    Image& dialog = UiFactory::CreateImage(
        top.Object(), "resign", { 240, 560, 600, 300 }, art.LoadSprite("Images/ui/panel"), ImageType::Sliced);
    UiFactory::CreateLabel(dialog.Object(), "Question", { 40, 40, 520, 220 }, "Resign this game?", 48);
    Popup& popup = dialog.Object().AddComponent<Popup>();
    popup.Show();
    // Popup and widgets are drawn during this half second, which also gives the popup time to
    // appear. The checks below read the last picture it leaves.
    scene.driver.RunFor(0.5);
    ASSERT_TRUE(popup.IsVisible());

    const render::HeadlessRenderer& out = *scene.renderer;
    ASSERT_TRUE(out.HasImage());
    std::filesystem::create_directories(SHOTS);
    EXPECT_TRUE(out.SavePng(SHOTS / "widget_scene.png"));

    // Drawn where placed: the button's text sits inside the button.
    const auto playText = out.Find("Play");
    // Stops the test unless there is exactly one match, since the next line indexes the vector.
    ASSERT_EQ(playText.size(), 1u);
    EXPECT_TRUE((render::Rect{ 90, 1320, 420, 140 }).Contains(playText[0].dst.Center()));
    // Rich text became three runs; the markup typed into the field shows as typed.
    EXPECT_EQ(out.Find("Lobby").size(), 1u);
    EXPECT_EQ(out.Find("<b>Ahmet</b>").size(), 1u);
    // The scroll view clips its third and fourth rows.
    ASSERT_EQ(out.Find("Friend 3").size(), 1u);
    // Friend 3 starts at 1760 + 2 * 70 = 1900, exactly the lower edge of the view. Its draw is
    // still recorded, and the clip rectangle is what keeps it off the screen.
    EXPECT_EQ(out.Find("Friend 3")[0].clip, (render::Rect{ 90, 1760, 900, 140 }));

    // Pixels: header red, the play button green, the disabled store button
    // faded over the background, the board's green felt, a white checker, the
    // dark popup panel.
    const std::uint32_t header = out.PixelAtDesign({ 600, 110 });
    // The probe lies between the coin and the avatar and ten units above the header's lower edge,
    // to miss icons and title. The limits leave room around the panel's 200, 40, 40.
    EXPECT_GT(Red(header), 180);
    EXPECT_LT(Green(header), 60);
    const std::uint32_t button = out.PixelAtDesign({ 130, 1400 });
    // The bytes are promoted to int before the addition, so adding 40 cannot wrap around at 255.
    // The probe is 40 units in from the button's left edge, away from the centred caption.
    EXPECT_GT(Green(button), Red(button) + 40);
    const std::uint32_t disabled = out.PixelAtDesign({ 600, 1400 });
    EXPECT_GT(Red(disabled), Blue(disabled));
    // More red than blue shows the orange is still there, as the background has more blue than
    // red; the upper limit shows it has been dimmed.
    EXPECT_LT(Red(disabled), 220);
    // The board's centre at world height 3.5 is at 960 - 350 = 610 in layout units, so this probe
    // is on its middle line, towards the left.
    const std::uint32_t felt = out.PixelAtDesign({ 150, 610 });
    EXPECT_GT(Green(felt), Red(felt) + 30);
    // One world unit is 100 layout units, counted from the middle of the screen with y turned
    // over: (-4.3, 6.8) becomes (110, 280), the centre of the white checker.
    const std::uint32_t checker = out.PixelAtDesign({ 540 - 430, 960 - 680 });
    EXPECT_GT(Red(checker), 200);
    EXPECT_GT(Blue(checker), 180);
    const std::uint32_t panel = out.PixelAtDesign({ 300, 820 });
    EXPECT_LT(Red(panel), 70);
    EXPECT_GT(Blue(panel), Red(panel));
}

} // namespace
} // namespace ui

namespace ui {
namespace {

// No frame is run before saving, so SaveScreenshot has to produce the picture by itself. The blue
// block covers the upper left quarter of the layout, which puts one probe inside it and one
// outside.
TEST(ScreenshotTest, DeveloperShotsAreSavedAtTheAskedSizeAsJpegOrPng)
{
    UiTestScene scene;
    Canvas& canvas = scene.MakeCanvas("Canvas", 0);
    UiFactory::CreatePanel(canvas.Object(), "Block", { 0, 0, 540, 960 }, render::Color::Rgb(0, 0, 255));
    std::filesystem::create_directories(SHOTS);
    for (const auto& name : { SHOTS / "backgammon_shot_1.jpg", SHOTS / "shot.png" }) {
        // A file left by an earlier run would let the load below succeed even if nothing had been
        // written.
        std::filesystem::remove(name);
        ASSERT_TRUE(scene.system.SaveScreenshot(name, 270, 480)) << name;
        const auto saved = render::Texture::LoadPng(name, name.filename().string());
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->Width(), 270);
        EXPECT_EQ(saved->Height(), 480);
        // At 270 by 480 the block shrinks to 135 by 240 pixels, so (10, 10) is inside and (200,
        // 400) outside. The limits are loose because JPEG does not keep exact colours.
        EXPECT_GT(Blue(saved->PixelAt(10, 10)), 200);
        EXPECT_LT(Blue(saved->PixelAt(200, 400)), 80);
    }
    // A size with a zero side is refused with false, not with an exception.
    EXPECT_FALSE(scene.system.SaveScreenshot(SHOTS / "none.png", 0, 10));
}

} // namespace
} // namespace ui
