// The whole UI frame path on the software renderer at 1080 x 1920: layout,
// the canvas walk and drawing of 500 images and 200 labels. Fingerprint: the
// commands recorded per frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/TestDriver.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/Canvas.h"

namespace {

void BM_UiFrame500Images200Labels(benchmark::State& state)
{
    engine::TestDriver driver;
    render::HeadlessRenderer renderer(1080, 1920);
    ui::UiSystem& system = ui::UiSystem::Install(renderer);
    ui::Canvas& canvas = ui::Canvas::CreateIfNotFound("Bench", 0);
    const render::Sprite checker = ui::UiFactory::Sprite("Images/board/checker_white");
    for (int i = 0; i < 500; ++i) {
        ui::UiFactory::CreateImage(canvas.Object(), "Image" + std::to_string(i),
            { static_cast<float>((i * 53) % 1000), static_cast<float>((i * 97) % 1840), 96, 96 }, checker);
    }
    for (int i = 0; i < 200; ++i) {
        ui::UiFactory::CreateLabel(canvas.Object(), "Label" + std::to_string(i),
            { static_cast<float>((i * 31) % 700), static_cast<float>((i * 9) % 1880), 380, 50 },
            "Player " + std::to_string(i), 36, ui::HorizontalAlign::Left);
    }
    driver.RunFrames(1);
    for (auto _ : state) {
        system.Render();
    }
    state.counters["commands"] = static_cast<double>(renderer.Commands().size());
}
BENCHMARK(BM_UiFrame500Images200Labels)->Unit(benchmark::kMillisecond);

} // namespace
