// Software rendering to a surface, read back or saved as PNG.
#include "platform/render/sdl/SoftwareCanvas.h"

#include "platform/engine/Log.h"

#include <SDL_image.h>

#include <stdexcept>

namespace render {

SoftwareCanvas::SoftwareCanvas(int width, int height)
    : surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32))
{
    if (!surface) {
        throw std::runtime_error(std::string("SoftwareCanvas: no surface: ") + SDL_GetError());
    }
    SdlRendererPtr native(SDL_CreateSoftwareRenderer(surface.get()));
    if (!native) {
        throw std::runtime_error(std::string("SoftwareCanvas: no renderer: ") + SDL_GetError());
    }
    renderer = std::make_unique<SdlRenderer>(std::move(native));
}

std::uint32_t SoftwareCanvas::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h) {
        return 0;
    }
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    SDL_GetRGBA(pixel, surface->format, &r, &g, &b, &a);
    return (std::uint32_t{r} << 24) | (std::uint32_t{g} << 16) | (std::uint32_t{b} << 8) | a;
}

bool SoftwareCanvas::SavePng(const std::filesystem::path& path) const
{
    if (IMG_SavePNG(surface.get(), path.string().c_str()) != 0) {
        engine::Log::Error("SoftwareCanvas: cannot save " + path.string() + ": " + IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace render
