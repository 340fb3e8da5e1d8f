// Sprite drawing modes.
#include "platform/render/SpriteDraw.h"

#include <algorithm>

namespace render {

// Turns a sprite and a target rectangle into DrawTexture calls on the renderer: one for a
// stretched or partly filled sprite, up to nine for a sliced one. Sliced falls back to Simple when
// the sprite has no borders, and a sprite without a texture draws nothing.
void SpriteDraw::Simple(Renderer& renderer, const Sprite& sprite, const Rect& dst, Color tint, float angle)
{
    if (sprite.texture) {
        renderer.DrawTexture(*sprite.texture, sprite.region, dst, tint, angle);
    }
}

void SpriteDraw::Sliced(Renderer& renderer, const Sprite& sprite, const Rect& dst, Color tint)
{
    if (!sprite.texture) {
        return;
    }
    if (sprite.border.IsEmpty()) {
        Simple(renderer, sprite, dst, tint);
        return;
    }
    const SliceBorder& b = sprite.border;
    // Borders shrink only when they do not fit: 20 + 20 in a width of 30 gives 0.75, so each takes
    // 15 and the middle gets nothing. The lower limit of 1 avoids dividing by zero when one axis
    // has no borders.
    const float shrinkX = std::min(1.0f, dst.w / std::max(1.0f, b.left + b.right));
    const float shrinkY = std::min(1.0f, dst.h / std::max(1.0f, b.top + b.bottom));
    const Rect& r = sprite.region;
    // Four edges bound three columns; cell n runs from edge n to edge n + 1, in the texture and on
    // screen alike.
    const float srcX[4] = { r.x, r.x + b.left, r.Right() - b.right, r.Right() };
    const float srcY[4] = { r.y, r.y + b.top, r.Bottom() - b.bottom, r.Bottom() };
    const float dstX[4] = { dst.x, dst.x + b.left * shrinkX, dst.Right() - b.right * shrinkX, dst.Right() };
    const float dstY[4] = { dst.y, dst.y + b.top * shrinkY, dst.Bottom() - b.bottom * shrinkY, dst.Bottom() };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Rect src{ srcX[column], srcY[row], srcX[column + 1] - srcX[column],
                srcY[row + 1] - srcY[row] };
            const Rect out{ dstX[column], dstY[row], dstX[column + 1] - dstX[column],
                dstY[row + 1] - dstY[row] };
            // Drops cells without area, such as the side columns when only the top and bottom have
            // borders.
            if (!src.IsEmpty() && !out.IsEmpty()) {
                renderer.DrawTexture(*sprite.texture, src, out, tint);
            }
        }
    }
}

void SpriteDraw::Filled(Renderer& renderer, const Sprite& sprite, const Rect& dst, Color tint,
    FillMethod method, FillOrigin origin, float amount)
{
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (!sprite.texture || amount <= 0.0f) {
        return;
    }
    Rect src = sprite.region;
    Rect out = dst;
    if (method == FillMethod::Horizontal) {
        // Source and target are cut by the same share, so the picture is revealed and not
        // squeezed.
        src.w *= amount;
        out.w *= amount;
        // Keeps the far edge fixed: a target at x 100, 200 wide, filled to 0.25 is drawn 50 wide
        // from x 250.
        if (origin == FillOrigin::End) {
            src.x = sprite.region.Right() - src.w;
            out.x = dst.Right() - out.w;
        }
    } else {
        src.h *= amount;
        out.h *= amount;
        if (origin == FillOrigin::End) {
            src.y = sprite.region.Bottom() - src.h;
            out.y = dst.Bottom() - out.h;
        }
    }
    renderer.DrawTexture(*sprite.texture, src, out, tint);
}

} // namespace render
