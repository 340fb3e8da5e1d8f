// An image in memory (32-bit ARGB pixels, the format SDL blits fastest), loaded from PNG or made in
// code. Renderers upload it on first use and drop their copy when it is gone.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace render {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class Texture {
public:
    // Takes the surface over, converting it to 32-bit RGBA when needed. Null on failure.
    static std::shared_ptr<Texture> FromSurface(SurfacePtr surface, std::string name);
    // Null (and a logged line) when the file is missing or not an image.
    static std::shared_ptr<Texture> LoadPng(const std::filesystem::path& path, std::string name);
    // A PNG or JPEG held in memory (a downloaded picture); null (logged) when unreadable.
    static std::shared_ptr<Texture> FromEncoded(const void* bytes, std::size_t size, std::string name);
    // A blank transparent image to draw into.
    static std::shared_ptr<Texture> Create(int width, int height, std::string name);

    Texture(SurfacePtr surface, std::string name);

    int Width() const { return surface->w; }
    int Height() const { return surface->h; }
    const std::string& Name() const { return name; }
    // Unique for the run; renderers key their uploaded copies on it.
    std::uint64_t Id() const { return id; }
    SDL_Surface* Surface() const { return surface.get(); }

    // Pixel at (x, y) as 0xRRGGBBAA; 0 outside the image.
    std::uint32_t PixelAt(int x, int y) const { return SurfacePixel(surface.get(), x, y); }
    // The same for any 32-bit surface.
    static std::uint32_t SurfacePixel(const SDL_Surface* surface, int x, int y);

private:
    SurfacePtr surface;
    std::string name;
    std::uint64_t id;
};

} // namespace render
