// Letterboxing, the recording renderer, 9-slice drawing, resource names,
// fonts with their fallbacks, and drawing with no display at all.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/render/FontLibrary.h"
#include "platform/render/Resources.h"
#include "platform/render/ScreenFit.h"
#include "platform/render/SpriteDraw.h"
#include "platform/render/headless/HeadlessRenderer.h"

namespace render {
namespace {

TEST(ScreenFitTest, DesignIsScaledUniformlyAndCentred)
{
    const struct {
        Vec2 window;
        float scale;
        Vec2 offset;
    } cases[] = {
        { { 1080, 1920 }, 1.0f, { 0, 0 } }, { { 540, 960 }, 0.5f, { 0, 0 } },
        { { 1920, 1080 }, 0.5625f, { 656.25f, 0 } }, // landscape desktop: bars left and right
        { { 1080, 2340 }, 1.0f, { 0, 210 } }, // taller phone: bars above and below
    };
    for (const auto& c : cases) {
        const ScreenFit fit({ DESIGN_WIDTH, DESIGN_HEIGHT }, c.window);
        EXPECT_FLOAT_EQ(fit.Scale(), c.scale);
        EXPECT_FLOAT_EQ(fit.Offset().x, c.offset.x);
        EXPECT_FLOAT_EQ(fit.Offset().y, c.offset.y);
        const Vec2 back = fit.ToDesign(fit.ToOutput(Vec2{ 100, 200 }));
        EXPECT_NEAR(back.x, 100, 1e-3);
        EXPECT_NEAR(back.y, 200, 1e-3);
    }
}

TEST(HeadlessRendererTest, RecordsAFrameAndDrawsItWithoutADisplay)
{
    HeadlessRenderer renderer(270, 480);
    auto texture = Texture::Create(30, 30, "panel");
    SDL_FillRect(texture->Surface(), nullptr, SDL_MapRGBA(texture->Surface()->format, 0, 200, 0, 255));
    Sprite sprite = Sprite::Whole(texture);
    sprite.border = { 10, 10, 10, 10 };
    renderer.BeginFrame(colors::BLACK);
    renderer.FillRect({ 0, 0, 540, 960 }, Color::Rgb(255, 0, 0));
    SpriteDraw::Sliced(renderer, sprite, { 540, 960, 400, 200 }, colors::WHITE);
    renderer.EndFrame();
    EXPECT_EQ(renderer.Commands().size(), 10u);
    EXPECT_EQ(renderer.Find("panel").size(), 9u);
    EXPECT_EQ(renderer.PixelAtDesign({ 100, 100 }), 0xFF0000FFu);
    EXPECT_EQ(renderer.PixelAtDesign({ 700, 1000 }), 0x00C800FFu);
    EXPECT_EQ(renderer.PixelAtDesign({ 1000, 1800 }), 0x000000FFu);
}

TEST(ResourcesTest, NamesCannotLeaveTheAssetFolders)
{
    for (const char* bad :
        { "", "/etc/passwd", "../secret", "Images/../../x", "Images\\dice", "Images//dice", "a/./b" }) {
        EXPECT_FALSE(Resources::IsSafeName(bad)) << bad;
    }
    EXPECT_TRUE(Resources::IsSafeName("Images/avatar/avatar_05"));
    Resources& shared = Resources::Shared();
    EXPECT_NE(shared.LoadTexture("Images/avatar/avatar_05"), nullptr);
    EXPECT_EQ(shared.LoadTexture("Images/avatar/../avatar/avatar_05"), nullptr);
    EXPECT_EQ(shared.LoadTexture("Images/avatar/avatar_99"), nullptr);
    const Sprite button = shared.LoadSprite("Images/ui/button");
    EXPECT_FLOAT_EQ(button.border.left, 34.0f);
}

TEST(TextureTest, DownloadedPicturesDecodeFromMemoryAndJunkIsRejected)
{
    const auto path = Resources::Shared().Find("Images/avatar/avatar_01", { ".png" });
    ASSERT_TRUE(path.has_value());
    std::ifstream in(*path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto picture = Texture::FromEncoded(bytes.data(), bytes.size(), "social");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 256);
    // The square crop from the lower-left corner the avatar loader makes.
    const Sprite crop = Sprite::FromRegion(picture, { 0, 56, 200, 200 }, { 0, 1 });
    EXPECT_EQ(crop.Size(), (Vec2{ 200, 200 }));
    const char junk[] = "<html>not a picture</html>";
    EXPECT_EQ(Texture::FromEncoded(junk, sizeof junk, "junk"), nullptr);
}

TEST(FontLibraryTest, MeasuresAndRendersLatinArabicAndHebrew)
{
    FontLibrary& fonts = FontLibrary::Shared();
    ASSERT_TRUE(fonts.IsAvailable());
    const Vec2 one = fonts.Measure("Backgammon", FontWeight::Regular, 40);
    const Vec2 bold = fonts.Measure("Backgammon", FontWeight::Bold, 40);
    EXPECT_GT(one.x, 150);
    EXPECT_GT(bold.x, one.x);
    EXPECT_GT(fonts.Measure("Backgammon", FontWeight::Regular, 80).x, one.x * 1.8f);
    for (const char* text : { "\uFEE1\uFEFC\uFEB3", "םולש", "12 سلام" }) {
        auto image = fonts.Render(text, FontWeight::Regular, 40);
        ASSERT_NE(image, nullptr) << text;
        EXPECT_GT(image->Width(), 20);
        EXPECT_EQ(fonts.Render(text, FontWeight::Regular, 40), image); // cached
    }
}

} // namespace
} // namespace render
