// The ways an image element puts a sprite on screen: stretched whole, sliced in
// nine (corners unscaled) or partly filled (progress bars).
#pragma once

#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

namespace render {

enum class FillMethod { Horizontal, Vertical };
// Where a fill starts: left or top for Start, right or bottom for End.
enum class FillOrigin { Start, End };

class SpriteDraw {
public:
    static void Simple(
        Renderer& renderer, const Sprite& sprite, const Rect& dst, Color tint, float angle = 0.0f);
    // Borders keep their texture size (shrunk evenly when dst is too small).
    static void Sliced(Renderer& renderer, const Sprite& sprite, const Rect& dst, Color tint);
    // Shows amount (0 to 1) of the sprite along the method's axis.
    static void Filled(Renderer& renderer, const Sprite& sprite, const Rect& dst, Color tint,
        FillMethod method, FillOrigin origin, float amount);
};

} // namespace render
