// Letterboxing, the recording renderer, 9-slice drawing, resource names,
// fonts with their fallbacks, drawing with no display at all, and frames
// kept as lists to compare and play again.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/Resources.h"
#include "platform/render/ScreenFit.h"
#include "platform/render/SpriteDraw.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/render/sdl/BandedSoftwareRenderer.h"
#include "platform/render/sdl/SoftwareCanvas.h"

namespace render {
namespace {

TEST(DrawListTest, ListsOfTheSamePictureCompareEqualAndPlayBackWhatWasDrawn)
{
    const auto board = Texture::Create(8, 8, "board");
    const auto word = Texture::Create(20, 10, "Play");
    // Records one fixed frame in which only the tint and the text image can vary, so a difference
    // between two lists can be traced to a single argument.
    const auto record = [&](DrawList& list, Color tint, const Texture& image) {
        list.BeginFrame(Color::Rgb(1, 2, 3));
        list.SetClip(Rect{ 0, 0, 500, 500 });
        list.FillRect({ 0, 0, 10, 10 }, Color::Rgb(200, 0, 0));
        list.DrawTexture(*board, { 0, 0, 8, 8 }, { 10, 10, 80, 80 }, tint, 90.0f);
        list.DrawText(image, { 20, 20, 40, 20 }, tint, "Play");
        list.EndFrame();
    };
    DrawList first;
    DrawList second;
    record(first, Color::Rgb(255, 255, 255), *word);
    record(second, Color::Rgb(255, 255, 255), *word);
    EXPECT_TRUE(first == second);
    // Another tint, another image of the same text, another output size: another picture.
    record(second, Color::Rgb(255, 255, 254), *word);
    EXPECT_FALSE(first == second);
    // It has the same size and label as word but is another Texture object, and that alone makes
    // the lists differ: images are compared by identity, not by label.
    const auto sameWordAgain = Texture::Create(20, 10, "Play");
    record(second, Color::Rgb(255, 255, 255), *sameWordAgain);
    EXPECT_FALSE(first == second);
    // Records what first holds once more, so that the output size set next is the intended
    // difference.
    record(second, Color::Rgb(255, 255, 255), *word);
    second.Fit().SetOutputSize({ 540, 960 });
    EXPECT_FALSE(first == second);

    HeadlessRenderer out;
    first.Replay(out);
    // The fill, the texture and the text count as commands. The clip does not: it is stored with
    // the commands it applies to, as the check of the text's clip shows.
    ASSERT_EQ(out.Commands().size(), 3u);
    EXPECT_EQ(out.Commands()[1].label, "board");
    EXPECT_EQ(out.Commands()[1].angle, 90.0f);
    EXPECT_EQ(out.Commands()[2].kind, DrawKind::Text);
    EXPECT_EQ(out.Find("Play").size(), 1u);
    EXPECT_EQ(out.Find("Play")[0].clip, (Rect{ 0, 0, 500, 500 }));
    first.Swap(second);
    // The fit moves along with the recorded draws, so first now has the output size that was set
    // on second.
    EXPECT_EQ(first.Fit().OutputSize(), (Vec2{ 540, 960 }));
    // These are the entries first recorded, one more than the three draws the replay produced.
    EXPECT_EQ(second.Size(), 4u);
}

TEST(ScreenFitTest, DesignIsScaledUniformlyAndCentred)
{
    // The scale is the smaller of the two side ratios, and the space left over is halved. For 1920
    // x 1080 that is 1080 / 1920 = 0.5625; the design's width becomes 607.5, and (1920 - 607.5) /
    // 2 = 656.25 remains on each side.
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
        // Going there and back uses scale and offset in both directions, so a mistake in just one
        // of them shows. The tolerance allows for float rounding.
        const Vec2 back = fit.ToDesign(fit.ToOutput(Vec2{ 100, 200 }));
        EXPECT_NEAR(back.x, 100, 1e-3);
        EXPECT_NEAR(back.y, 200, 1e-3);
    }
}

TEST(HeadlessRendererTest, RecordsAFrameAndDrawsItWithoutADisplay)
{
    // A quarter of the design's size, so design (100, 100) is read from pixel (25, 25).
    HeadlessRenderer renderer(270, 480);
    auto texture = Texture::Create(30, 30, "panel");
    // The colour is mapped through the surface's own format, so the test does not depend on its
    // channel order.
    SDL_FillRect(texture->Surface(), nullptr, SDL_MapRGBA(texture->Surface()->format, 0, 200, 0, 255));
    Sprite sprite = Sprite::Whole(texture);
    // Borders of 10 cut the 30 x 30 image into three columns and three rows, nine pieces in total.
    sprite.border = { 10, 10, 10, 10 };
    renderer.BeginFrame(colors::BLACK);
    renderer.FillRect({ 0, 0, 540, 960 }, Color::Rgb(255, 0, 0));
    SpriteDraw::Sliced(renderer, sprite, { 540, 960, 400, 200 }, colors::WHITE);
    renderer.EndFrame();
    // One fill plus nine slices; the clearing done by BeginFrame is not recorded as a command.
    EXPECT_EQ(renderer.Commands().size(), 10u);
    EXPECT_EQ(renderer.Find("panel").size(), 9u);
    // Pixels read as red, green, blue, alpha from the highest byte down. The three points lie in
    // the red fill only, in the panel drawn over it (200 is 0xC8), and outside both, where the
    // clear colour remains.
    EXPECT_EQ(renderer.PixelAtDesign({ 100, 100 }), 0xFF0000FFu);
    EXPECT_EQ(renderer.PixelAtDesign({ 700, 1000 }), 0x00C800FFu);
    EXPECT_EQ(renderer.PixelAtDesign({ 1000, 1800 }), 0x000000FFu);
}

TEST(BandedSoftwareRendererTest, BandsOnThreadsDrawTheSamePictureAsOneRenderer)
{
    SoftwareCanvas single(270, 480);
    // Three equal bands of 480 rows meet at rows 160 and 320, which are 640 and 1280 in design
    // units; the clip set below runs from 600 to 1300 and so crosses both.
    BandedSoftwareRenderer banded(270, 480, 3);
    const auto checker = Resources::Shared().LoadTexture("Images/board/checker_black");
    ASSERT_NE(checker, nullptr);
    const Rect whole{ 0, 0, static_cast<float>(checker->Width()), static_cast<float>(checker->Height()) };
    // The casts give both pointers one type, which a braced list in a range-for needs.
    for (Renderer* renderer :
        { static_cast<Renderer*>(&single.GetRenderer()), static_cast<Renderer*>(&banded) }) {
        renderer->BeginFrame(Color::Rgb(10, 20, 30));
        // Half transparent, so a pixel filled by two bands would blend twice and differ from the
        // single renderer.
        renderer->FillRect({ 100, 500, 800, 900 }, Color::Rgb(200, 0, 0, 128));
        renderer->SetClip(Rect{ 0, 600, 1080, 700 }); // across two band edges
        // Each image starts 80 right of and 60 below the last while being 384 wide, so neighbours
        // overlap and the drawing order matters too. The last ones also run past the right edge at
        // 1080.
        for (int i = 0; i < 12; ++i) {
            // Drawn at its own size in the image (a quarter of the design): unscaled blits clip exactly.
            renderer->DrawTexture(
                *checker, whole, { i * 80.0f, 500.0f + i * 60.0f, 384, 384 }, colors::WHITE, 0.0f);
        }
        renderer->SetClip(std::nullopt);
        renderer->EndFrame();
    }
    // Differences are counted, so a mismatch gives one failure with its extent instead of one for
    // each of the 129600 pixels.
    int differing = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 270; ++x) {
            differing += single.PixelAt(x, y) != banded.PixelAt(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    // Guards against two equally blank pictures: the centre lies in the fill and the corner shows
    // the clear colour.
    EXPECT_NE(banded.PixelAt(135, 240), single.PixelAt(0, 0));
}

TEST(SoftwareCanvasTest, ScaledImagesAcrossTheEdgeDrawTheSamePixelsAsSdlAlone)
{
    // The renderer keeps the visible part of such a draw from frame to frame;
    // the reference is drawn by SDL's own call, as the renderer did before.
    const auto checker = Resources::Shared().LoadTexture("Images/board/checker_black");
    ASSERT_NE(checker, nullptr);
    SoftwareCanvas kept(270, 480);
    SoftwareCanvas plain(270, 480);
    SDL_Renderer* native = plain.GetRenderer().Native();
    // Belongs to the renderer of plain and is declared after it, so it is destroyed while that
    // renderer still exists.
    const SdlTexturePtr image(SDL_CreateTextureFromSurface(native, checker->Surface()));
    ASSERT_NE(image, nullptr);
    // Set by hand because this texture bypasses the Renderer class, so the reference has to ask
    // for alpha blending itself.
    SDL_SetTextureBlendMode(image.get(), SDL_BLENDMODE_BLEND);
    const Rect whole{ 0, 0, static_cast<float>(checker->Width()), static_cast<float>(checker->Height()) };
    const SDL_Rect source{ 0, 0, checker->Width(), checker->Height() };
    struct Case {
        Rect dst;
        Color tint;
    };
    // The canvas is a quarter of the design, so the first rectangle lands at (-50, -37.5) with a
    // size of 225 x 175 pixels. Cases are drawn in this order in both canvases, since some of them
    // overlap.
    const Case cases[] = {
        { { -200, -150, 900, 700 }, colors::WHITE }, // over the top-left corner
        { { 700, 1500, 600, 500 }, Color::Rgb(255, 200, 100, 160) }, // over the bottom-right, tinted
        { { -37.5f, 900.25f, 333.3f, 1200 }, colors::WHITE }, // fractional, over the left edge
        { { 200, 200, 500, 300 }, colors::WHITE }, // inside: SDL draws it as ever
    };
    // The same picture twice, then moved (new parts, the old ones let go).
    for (const float shift : { 0.0f, 0.0f, 44.0f }) {
        kept.GetRenderer().BeginFrame(Color::Rgb(10, 20, 30));
        plain.GetRenderer().BeginFrame(Color::Rgb(10, 20, 30));
        for (const Case& each : cases) {
            // The shift goes right and up: 44 design units are 11 output pixels on each axis.
            const Rect dst{ each.dst.x + shift, each.dst.y - shift, each.dst.w, each.dst.h };
            kept.GetRenderer().DrawTexture(*checker, whole, dst, each.tint, 0.0f);
            // SDL works in output pixels, so the reference converts the rectangle itself, a step
            // that DrawTexture is not asked for here. The float rectangle keeps the fractions of
            // the third case.
            const Rect out = plain.GetRenderer().Fit().ToOutput(dst);
            const SDL_FRect to{ out.x, out.y, out.w, out.h };
            // The modulation stays on the texture after a draw. It is set for each case, or the
            // orange tint and its alpha would carry over into the white ones.
            SDL_SetTextureColorMod(image.get(), each.tint.R8(), each.tint.G8(), each.tint.B8());
            SDL_SetTextureAlphaMod(image.get(), each.tint.A8());
            SDL_RenderCopyF(native, image.get(), &source, &to);
        }
        kept.GetRenderer().EndFrame();
        plain.GetRenderer().EndFrame();
        int differing = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 270; ++x) {
                differing += kept.PixelAt(x, y) != plain.PixelAt(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << "shift " << shift;
    }
    // And the images are there: the checker's middle over the clear colour.
    EXPECT_NE(kept.PixelAt(62, 50), kept.PixelAt(135, 470));
}

TEST(ResourcesTest, NamesCannotLeaveTheAssetFolders)
{
    // The list covers absolute names, steps upwards or in place, backslashes, doubled slashes and
    // the empty name.
    for (const char* bad :
        { "", "/etc/passwd", "../secret", "Images/../../x", "Images\\dice", "Images//dice", "a/./b" }) {
        EXPECT_FALSE(Resources::IsSafeName(bad)) << bad;
    }
    EXPECT_TRUE(Resources::IsSafeName("Images/avatar/avatar_05"));
    Resources& shared = Resources::Shared();
    EXPECT_NE(shared.LoadTexture("Images/avatar/avatar_05"), nullptr);
    // Resolved as a path, this leads to the very file loaded one line earlier, so a null result
    // comes from the name check and not from a missing file.
    EXPECT_EQ(shared.LoadTexture("Images/avatar/../avatar/avatar_05"), nullptr);
    // Here the name itself is well formed, and a file that does not exist gives null instead of
    // throwing.
    EXPECT_EQ(shared.LoadTexture("Images/avatar/avatar_99"), nullptr);
    const Sprite button = shared.LoadSprite("Images/ui/button");
    // The border was not set by the test: LoadSprite supplies it along with the image.
    EXPECT_FLOAT_EQ(button.border.left, 34.0f);
}

TEST(TextureTest, DownloadedPicturesDecodeFromMemoryAndJunkIsRejected)
{
    const auto path = Resources::Shared().Find("Images/avatar/avatar_01", { ".png" });
    ASSERT_TRUE(path.has_value());
    // Binary mode keeps the bytes as they are on platforms that translate line ends.
    std::ifstream in(*path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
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
    // Doubling the size should about double the width; 1.8 leaves room for rounding and hinting of
    // the glyphs.
    EXPECT_GT(fonts.Measure("Backgammon", FontWeight::Regular, 80).x, one.x * 1.8f);
    for (const char* text : { "\uFEE1\uFEFC\uFEB3", "םולש", "12 سلام" }) {
        auto image = fonts.Render(text, FontWeight::Regular, 40);
        // Asserted rather than expected, because the next line dereferences the image.
        ASSERT_NE(image, nullptr) << text;
        EXPECT_GT(image->Width(), 20);
        EXPECT_EQ(fonts.Render(text, FontWeight::Regular, 40), image); // cached
    }
}

} // namespace
} // namespace render
