// Recording, then one thread per band replaying the frame.
#include "platform/render/sdl/BandedSoftwareRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "platform/engine/Log.h"

namespace render {

BandedSoftwareRenderer::BandedSoftwareRenderer(int width, int height, int bandCount)
    : surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888))
{
    if (!surface) {
        throw std::runtime_error(std::string("BandedSoftwareRenderer: no surface: ") + SDL_GetError());
    }
    fit = ScreenFit(
        { DESIGN_WIDTH, DESIGN_HEIGHT }, { static_cast<float>(width), static_cast<float>(height) });
    bandCount = std::clamp(bandCount, 1, height);
    for (int i = 0; i < bandCount; ++i) {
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
    commands.clear();
    clearColor = clear;
}

void BandedSoftwareRenderer::FillRect(const Rect& dst, Color color)
{
    commands.push_back({ Command::Kind::Fill, nullptr, nullptr, {}, dst, color, 0.0f, std::nullopt });
}

void BandedSoftwareRenderer::DrawTexture(
    const Texture& texture, const Rect& src, const Rect& dst, Color tint, float angle)
{
    commands.push_back({ Command::Kind::Texture, &texture, texture.weak_from_this().lock(), src, dst, tint,
        angle, std::nullopt });
}

void BandedSoftwareRenderer::SetClip(std::optional<Rect> clip)
{
    commands.push_back({ Command::Kind::Clip, nullptr, nullptr, {}, {}, {}, 0.0f, clip });
}

void BandedSoftwareRenderer::Replay(Band& band) const
{
    SdlRenderer& out = *band.renderer;
    out.BeginFrame(clearColor);
    for (const Command& command : commands) {
        switch (command.kind) {
        case Command::Kind::Fill:
            out.FillRect(command.dst, command.color);
            break;
        case Command::Kind::Texture:
            out.DrawTexture(*command.texture, command.src, command.dst, command.color, command.angle);
            break;
        case Command::Kind::Clip:
            out.SetClip(command.clip);
            break;
        }
    }
    out.EndFrame();
}

void BandedSoftwareRenderer::EndFrame()
{
    // Uploads touch the shared source images: do them one band at a time first.
    for (Band& band : bands) {
        for (const Command& command : commands) {
            if (command.kind == Command::Kind::Texture) {
                band.renderer->Prepare(*command.texture);
            }
        }
    }
    std::vector<std::thread> workers;
    workers.reserve(bands.size());
    for (std::size_t i = 1; i < bands.size(); ++i) {
        workers.emplace_back([this, i] { Replay(bands[i]); });
    }
    Replay(bands[0]);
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
