// One frame of 500 sprites (a third of them translucent, a fifth scaled) and
// 200 text lines drawn by SDL's software renderer into a 1080 x 1920 image,
// and each half alone to show where the time goes. Fingerprint: the draw
// calls of a frame and a checksum of sampled pixels, fixed for a fixed scene.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/FontLibrary.h"
#include "platform/render/Resources.h"
#include "platform/render/SpriteDraw.h"
#include "platform/render/sdl/SoftwareCanvas.h"

namespace {

// DrawFrame() indexes the texts directly, so a benchmark argument for labels must not exceed this.
constexpr int LABELS = 200;

struct Scene {
    std::vector<render::Sprite> sprites;
    std::vector<std::string> texts;
};

Scene MakeScene()
{
    Scene scene;
    render::Resources& art = render::Resources::Shared();
    const char* names[] = { "Images/board/checker_white", "Images/board/checker_black", "Images/board/dice_3",
        "Images/icons/coin", "Images/ui/button" };
    for (const char* name : names) {
        scene.sprites.push_back(art.LoadSprite(name));
    }
    for (int i = 0; i < LABELS; ++i) {
        scene.texts.push_back("Player " + std::to_string(i) + " level " + std::to_string(i % 40));
    }
    return scene;
}

// Returns the number of draws it issued, one per sprite and one per label: 700 for 500 sprites and
// 200 labels.
int DrawFrame(render::SdlRenderer& renderer, const Scene& scene, int sprites, int labels)
{
    int calls = 0;
    renderer.BeginFrame(render::Color::Rgb(24, 28, 44));
    for (int i = 0; i < sprites; ++i) {
        // The few loaded sprites are reused in turn: with five of them, i = 7 draws index 2.
        const render::Sprite& sprite = scene.sprites[static_cast<std::size_t>(i) % scene.sprites.size()];
        // Positions come from the index alone, so each frame is the same: i = 20 lands at x = 60,
        // y = 100.
        const render::Rect dst{ static_cast<float>((i * 53) % 1000), static_cast<float>((i * 97) % 1840), 96,
            96 };
        render::SpriteDraw::Simple(
            renderer, sprite, dst, render::colors::WHITE.WithAlpha(i % 3 == 0 ? 0.7f : 1.0f));
        ++calls;
    }
    render::FontLibrary& fonts = render::FontLibrary::Shared();
    for (int i = 0; i < labels; ++i) {
        // The rendered image gives the size of the target, so text is drawn unscaled.
        const auto image
            = fonts.Render(scene.texts[static_cast<std::size_t>(i)], render::FontWeight::Regular, 36);
        const render::Rect dst{ static_cast<float>((i * 31) % 700), static_cast<float>((i * 9) % 1880),
            static_cast<float>(image->Width()), static_cast<float>(image->Height()) };
        renderer.DrawText(*image, dst, render::colors::WHITE, scene.texts[static_cast<std::size_t>(i)]);
        ++calls;
    }
    renderer.EndFrame();
    return calls;
}

void BM_SoftwareFrame(benchmark::State& state)
{
    render::SoftwareCanvas canvas(1080, 1920);
    const Scene scene = MakeScene();
    const int sprites = static_cast<int>(state.range(0));
    const int labels = static_cast<int>(state.range(1));
    // This frame stays outside the timed loop, so the first-use work is not measured.
    int calls
        = DrawFrame(canvas.GetRenderer(), scene, sprites, labels); // uploads textures, renders text once
    for (auto _ : state) {
        calls = DrawFrame(canvas.GetRenderer(), scene, sprites, labels);
        // Makes the compiler treat the drawn pixels as used, so their writes are kept.
        benchmark::ClobberMemory();
    }
    std::uint64_t checksum = 0;
    for (int y = 0; y < 1920; y += 37) {
        for (int x = 0; x < 1080; x += 41) {
            // Multiplying before adding makes the order of the samples count, so swapped pixels
            // normally change the result. Overflow simply wraps in the unsigned type.
            checksum = checksum * 31 + canvas.PixelAt(x, y);
        }
    }
    state.counters["drawCalls"] = calls;
    // The remainder is small enough for a double to hold exactly.
    state.counters["pixelChecksum"] = static_cast<double>(checksum % 1000000007ULL);
}
// The last case draws nothing and shows the fixed cost of beginning and ending a frame.
BENCHMARK(BM_SoftwareFrame)
    ->Args({ 500, 200 })
    ->Args({ 500, 0 })
    ->Args({ 0, 200 })
    ->Args({ 0, 0 })
    ->Unit(benchmark::kMillisecond);

} // namespace
