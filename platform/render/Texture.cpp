// Texture loading and pixel access.
#include "platform/render/Texture.h"

#include <SDL_image.h>

#include <atomic>

#include "platform/engine/Log.h"

namespace render {

namespace {
// Makes textures from files, encoded bytes or blank surfaces, all of which pass through
// FromSurface to get one pixel format and blend mode. The constructor gives each texture the next
// number from this counter, which is atomic so that textures made on different threads get
// different ids.
std::atomic<std::uint64_t> nextTextureId{ 1 };
}

Texture::Texture(SurfacePtr surface, std::string name)
    : surface(std::move(surface))
    , name(std::move(name))
    , id(nextTextureId.fetch_add(1))
{
}

// Takes over the surface and returns null when it is null, which lets Create pass on a failed
// allocation unchecked.
std::shared_ptr<Texture> Texture::FromSurface(SurfacePtr surface, std::string name)
{
    if (!surface) {
        return nullptr;
    }
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        // The conversion makes a new surface from the old one before reset replaces it.
        surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!surface) {
            engine::Log::Error("Texture: cannot convert " + name + ": " + SDL_GetError());
            return nullptr;
        }
    }
    SDL_SetSurfaceBlendMode(surface.get(), SDL_BLENDMODE_BLEND);
    return std::make_shared<Texture>(std::move(surface), std::move(name));
}

std::shared_ptr<Texture> Texture::LoadPng(const std::filesystem::path& path, std::string name)
{
    SurfacePtr loaded(IMG_Load(path.string().c_str()));
    if (!loaded) {
        engine::Log::Warning("Texture: cannot load " + path.string() + ": " + IMG_GetError());
        return nullptr;
    }
    return FromSurface(std::move(loaded), std::move(name));
}

std::shared_ptr<Texture> Texture::FromEncoded(const void* bytes, std::size_t size, std::string name)
{
    // The stream reads the caller's bytes in place; they need to last only for this call, as
    // decoding finishes here.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    // The 1 tells SDL_image to close the stream itself, also when decoding fails.
    SurfacePtr loaded(stream != nullptr ? IMG_Load_RW(stream, 1) : nullptr);
    if (!loaded) {
        engine::Log::Warning("Texture: " + name + " is not a readable picture: " + IMG_GetError());
        return nullptr;
    }
    return FromSurface(std::move(loaded), std::move(name));
}

std::shared_ptr<Texture> Texture::Create(int width, int height, std::string name)
{
    SurfacePtr blank(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (blank) {
        // Zero in all four channels is fully transparent.
        SDL_FillRect(blank.get(), nullptr, 0);
    }
    return FromSurface(std::move(blank), std::move(name));
}

// Returns the pixel with red in the top byte and alpha in the lowest, so opaque red is 0xFF0000FF.
// Points outside the surface read as 0.
std::uint32_t Texture::SurfacePixel(const SDL_Surface* surface, int x, int y)
{
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h) {
        return 0;
    }
    // The pitch is the row length in bytes and may include padding, so the row is found in bytes
    // first and then indexed as 32-bit pixels, which the surface must have.
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    SDL_GetRGBA(pixel, surface->format, &r, &g, &b, &a);
    return (std::uint32_t{ r } << 24) | (std::uint32_t{ g } << 16) | (std::uint32_t{ b } << 8) | a;
}

} // namespace render
