// Scaled draws that cross the edge of a software renderer's output. SDL's
// software renderer scales the whole source region into a new surface for
// every such draw, then blits that; a band of the threaded renderer meets
// this for every large image (the full-screen background: once per band per
// frame). Here the part of that scaled image which lands on the output is
// made the same way once, kept while it is drawn frame after frame, and drawn
// unscaled: the same pixels without the per-frame scaling.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>

#include "platform/render/Texture.h"
#include "platform/render/sdl/SdlRenderer.h"

namespace render {

class EdgeScaledCopies {
public:
    // Draws source of texture into out (output pixels, as SDL's software
    // renderer truncates them) when that is a scaled draw crossing the edge of
    // an output of outputSize; returns false (drawing nothing) for other draws.
    bool Draw(SDL_Renderer* renderer, const Texture& texture, const SDL_Rect& source, const SDL_FRect& out,
        SDL_Point outputSize, Color tint);
    // Forgets the parts not drawn since the last call (a moving image leaves none behind).
    void EndFrame();
    std::size_t Size() const { return parts.size(); }

private:
    struct Key {
        std::uint64_t textureId;
        int sx, sy, sw, sh;
        int x, y, w, h;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Part {
        SdlTexturePtr texture;
        SDL_Rect at; // where it is drawn, inside the output
        bool opaque = false;
        bool drawn = true;
    };
    static Part Make(SDL_Renderer* renderer, const Texture& texture, const SDL_Rect& source,
        const SDL_Rect& whole, const SDL_Rect& visible);

    std::unordered_map<Key, Part, KeyHash> parts;
};

} // namespace render
