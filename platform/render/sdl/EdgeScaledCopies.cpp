// Making, keeping and drawing the visible parts of edge-crossing scaled draws.
#include "platform/render/sdl/EdgeScaledCopies.h"

#include <functional>
#include <iterator>
#include <utility>

namespace render {

namespace {
// Every ARGB8888 pixel of the rows fully opaque.
bool Opaque(const std::uint8_t* first, int pitch, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(first + static_cast<std::ptrdiff_t>(y) * pitch);
        for (int x = 0; x < width; ++x) {
            if ((row[x] >> 24) != 0xFF) {
                return false;
            }
        }
    }
    return true;
}
} // namespace

std::size_t EdgeScaledCopies::KeyHash::operator()(const Key& key) const
{
    std::size_t hash = std::hash<std::uint64_t>{}(key.textureId);
    for (const int value : { key.sx, key.sy, key.sw, key.sh, key.x, key.y, key.w, key.h }) {
        hash = hash * 1'000'003u ^ std::hash<int>{}(value);
    }
    return hash;
}

bool EdgeScaledCopies::Draw(SDL_Renderer* renderer, const Texture& texture, const SDL_Rect& source,
    const SDL_FRect& out, SDL_Point outputSize, Color tint)
{
    // The rectangle SDL's software renderer draws into: each value truncated.
    const SDL_Rect whole{ static_cast<int>(out.x), static_cast<int>(out.y), static_cast<int>(out.w),
        static_cast<int>(out.h) };
    const bool scaled = whole.w != source.w || whole.h != source.h;
    const bool crossesEdge = whole.x < 0 || whole.y < 0 || whole.x + whole.w > outputSize.x
        || whole.y + whole.h > outputSize.y;
    if (!scaled || !crossesEdge || whole.w <= 0 || whole.h <= 0 || source.w <= 0 || source.h <= 0) {
        return false;
    }
    const SDL_Rect output{ 0, 0, outputSize.x, outputSize.y };
    SDL_Rect visible;
    if (!SDL_IntersectRect(&whole, &output, &visible)) {
        return true;
    }
    const Key key{ texture.Id(), source.x, source.y, source.w, source.h, whole.x, whole.y, whole.w, whole.h };
    auto found = parts.find(key);
    if (found == parts.end()) {
        found = parts.emplace(key, Make(renderer, texture, source, whole, visible)).first;
    }
    Part& part = found->second;
    part.drawn = true;
    if (!part.texture) {
        return true;
    }
    SDL_SetTextureColorMod(part.texture.get(), tint.R8(), tint.G8(), tint.B8());
    SDL_SetTextureAlphaMod(part.texture.get(), tint.A8());
    // An opaque pixel blended over the picture (opaque from its clear on) is that pixel: a plain copy.
    SDL_SetTextureBlendMode(
        part.texture.get(), part.opaque && tint.A8() == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer, part.texture.get(), nullptr, &part.at);
    return true;
}

EdgeScaledCopies::Part EdgeScaledCopies::Make(SDL_Renderer* renderer, const Texture& texture,
    const SDL_Rect& source, const SDL_Rect& whole, const SDL_Rect& visible)
{
    Part part;
    part.at = visible;
    SDL_Surface* image = texture.Surface();
    // A view of the shared pixels: other bands read the same image at the same time,
    // so its own blend mode is left alone. Scaled as SDL does: no blending, no tint.
    const SurfacePtr view(SDL_CreateRGBSurfaceWithFormatFrom(
        image->pixels, image->w, image->h, 32, image->pitch, image->format->format));
    const SurfacePtr scaled(SDL_CreateRGBSurfaceWithFormat(0, whole.w, whole.h, 32, image->format->format));
    if (!view || !scaled) {
        return part;
    }
    SDL_SetSurfaceBlendMode(view.get(), SDL_BLENDMODE_NONE);
    SDL_Rect from = source;
    SDL_Rect to{ 0, 0, whole.w, whole.h };
    if (SDL_BlitScaled(view.get(), &from, scaled.get(), &to) != 0) {
        return part;
    }
    part.texture.reset(SDL_CreateTexture(
        renderer, scaled->format->format, SDL_TEXTUREACCESS_STATIC, visible.w, visible.h));
    if (!part.texture) {
        return part;
    }
    const auto* first = static_cast<const std::uint8_t*>(scaled->pixels) + (visible.y - whole.y) * scaled->pitch
        + (visible.x - whole.x) * scaled->format->BytesPerPixel;
    SDL_UpdateTexture(part.texture.get(), nullptr, first, scaled->pitch);
    part.opaque = scaled->format->format == SDL_PIXELFORMAT_ARGB8888
        && Opaque(first, scaled->pitch, visible.w, visible.h);
    return part;
}

void EdgeScaledCopies::EndFrame()
{
    for (auto entry = parts.begin(); entry != parts.end();) {
        entry = std::exchange(entry->second.drawn, false) ? std::next(entry) : parts.erase(entry);
    }
}

} // namespace render
