// Recording, then one thread per band replaying the frame.
#include "platform/render/sdl/BandedSoftwareRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "platform/engine/Log.h"

namespace render {

// Draws a frame on several threads into one shared surface. The draw calls only fill the DrawList;
// pixels change in EndFrame, which first uploads the textures to every band's renderer on the
// calling thread and then replays the list once per band. Each band's view borrows its rows of the
// surface, so the surface has to outlive the bands. Read pixels or save after EndFrame, or the
// picture is still the previous one.
int BandedSoftwareRenderer::DefaultBands()
{
    // hardware_concurrency may return 0 when the count is unknown; that becomes one band.
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

BandedSoftwareRenderer::BandedSoftwareRenderer(int width, int height, int bandCount)
    : surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888))
{
    if (!surface) {
        throw std::runtime_error(std::string("BandedSoftwareRenderer: no surface: ") + SDL_GetError());
    }
    fit = ScreenFit(
        { DESIGN_WIDTH, DESIGN_HEIGHT }, { static_cast<float>(width), static_cast<float>(height) });
    // No more bands than rows, so each band has at least one row.
    bandCount = std::clamp(bandCount, 1, height);
    for (int i = 0; i < bandCount; ++i) {
        // Each bottom is the next band's top, so rows are neither skipped nor shared: 100 rows in
        // 3 bands split at 33 and 66.
        const int top = height * i / bandCount;
        const int bottom = height * (i + 1) / bandCount;
        Band band;
        band.view.reset(SDL_CreateRGBSurfaceWithFormatFrom(
            static_cast<std::uint8_t*>(surface->pixels) + top * surface->pitch, width, bottom - top, 32,
            surface->pitch, SDL_PIXELFORMAT_ARGB8888));
        SdlRendererPtr native(band.view ? SDL_CreateSoftwareRenderer(band.view.get()) : nullptr);
        if (!native) {
            throw std::runtime_error(std::string("BandedSoftwareRenderer: no renderer: ") + SDL_GetError());
        }
        band.renderer = std::make_unique<SdlRenderer>(std::move(native));
        // The band sees the whole design, shifted up by its top row.
        band.renderer->SetFixedFit(fit.Shifted({ 0, -static_cast<float>(top) }));
        bands.push_back(std::move(band));
    }
}

void BandedSoftwareRenderer::BeginFrame(Color clear)
{
    frame.BeginFrame(clear);
}

void BandedSoftwareRenderer::FillRect(const Rect& dst, Color color)
{
    frame.FillRect(dst, color);
}

void BandedSoftwareRenderer::DrawTexture(
    const Texture& texture, const Rect& src, const Rect& dst, Color tint, float angle)
{
    frame.DrawTexture(texture, src, dst, tint, angle);
}

void BandedSoftwareRenderer::SetClip(std::optional<Rect> clip)
{
    frame.SetClip(clip);
}

void BandedSoftwareRenderer::EndFrame()
{
    // Uploads touch the shared source images: do them one band at a time first.
    for (Band& band : bands) {
        frame.ForEachTexture([&](const Texture& texture) { band.renderer->Prepare(texture); });
    }
    std::vector<std::thread> workers;
    workers.reserve(bands.size());
    for (std::size_t i = 1; i < bands.size(); ++i) {
        workers.emplace_back([this, i] { frame.Replay(*bands[i].renderer); });
    }
    // Band 0 runs on the calling thread, so a single band starts no thread.
    frame.Replay(*bands[0].renderer);
    // Joined before returning: the workers read frame and write the surface, which the caller may
    // touch next.
    for (std::thread& worker : workers) {
        worker.join();
    }
}

bool BandedSoftwareRenderer::SavePng(const std::filesystem::path& path) const
{
    if (IMG_SavePNG(surface.get(), path.string().c_str()) != 0) {
        engine::Log::Error("BandedSoftwareRenderer: cannot save " + path.string() + ": " + IMG_GetError());
        return false;
    }
    return true;
}

} // namespace render
