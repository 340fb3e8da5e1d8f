// Software rendering to a surface, read back or saved as PNG.
#include "platform/render/sdl/SoftwareCanvas.h"

#include <SDL_image.h>

#include <stdexcept>

#include "platform/engine/Log.h"

namespace render {

// Makes a 32-bit ARGB surface and a software renderer that draws straight into it, so whatever is
// drawn through GetRenderer lands in the pixels that PixelAt and SavePng read. Either creation
// failing throws with SDL's message, so a constructed canvas holds both. The surface is declared
// before the renderer and is therefore destroyed after it, which keeps the renderer's target alive
// for as long as the renderer.
SoftwareCanvas::SoftwareCanvas(int width, int height)
    : surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888))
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
    return Texture::SurfacePixel(surface.get(), x, y);
}

bool SoftwareCanvas::SavePng(const std::filesystem::path& path) const
{
    // JPEG for ".jpg" names (developer screenshots), PNG otherwise.
    constexpr int JPEG_QUALITY = 92;
    const bool jpeg = path.extension() == ".jpg" || path.extension() == ".jpeg";
    const int failed = jpeg ? IMG_SaveJPG(surface.get(), path.string().c_str(), JPEG_QUALITY)
                            : IMG_SavePNG(surface.get(), path.string().c_str());
    // Both SDL_image save calls return 0 on success; a failure is logged and returned as false,
    // not thrown.
    if (failed != 0) {
        engine::Log::Error("SoftwareCanvas: cannot save " + path.string() + ": " + IMG_GetError());
        return false;
    }
    return true;
}

} // namespace render
