// An off-screen image with SDL's software renderer drawing into it: needs no
// display, so tests and screenshots work with no window at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/render/Texture.h"
#include "platform/render/sdl/SdlRenderer.h"

namespace render {

class SoftwareCanvas {
public:
    SoftwareCanvas(int width, int height);

    SdlRenderer& GetRenderer() { return *renderer; }
    int Width() const { return surface->w; }
    int Height() const { return surface->h; }
    // 0xRRGGBBAA at an output pixel.
    std::uint32_t PixelAt(int x, int y) const;
    // PNG, or JPEG when the name ends in .jpg.
    bool SavePng(const std::filesystem::path& path) const;

private:
    SurfacePtr surface;
    std::unique_ptr<SdlRenderer> renderer;
};

} // namespace render
