// Image drawing.
#include "platform/ui/core/Image.h"

#include <algorithm>

#include "platform/ui/core/RectTransform.h"

namespace ui {

// Keeps an image's fill settings and draws it stretched, sliced or partly filled, according to its
// type. Drawing and preferred size both use the active sprite, so an override changes the layout
// as well as the picture.
void Image::SetFillAmount(float amount)
{
    engine::VisualEpoch::Set(engine::VisualLayer::Ui, fillAmount, std::clamp(amount, 0.0f, 1.0f));
}

void Image::SetFillMethod(render::FillMethod method, render::FillOrigin origin)
{
    engine::VisualEpoch::Set(engine::VisualLayer::Ui, fillMethod, method);
    engine::VisualEpoch::Set(engine::VisualLayer::Ui, fillOrigin, origin);
}

render::Vec2 Image::PreferredSize()
{
    return ActiveSprite().Size();
}

void Image::Draw(render::Renderer& renderer, const render::Rect& screenRect, float groupAlpha)
{
    render::Color tint = GetColor();
    tint.a *= groupAlpha;
    if (tint.a <= 0.0f) {
        return;
    }
    const render::Sprite& shown = ActiveSprite();
    // Without a sprite the whole rect is filled with the tint, whatever the image type.
    if (!shown) {
        renderer.FillRect(screenRect, tint);
        return;
    }
    switch (type) {
    case ImageType::Simple: {
        render::Rect dst = screenRect;
        // The size check avoids dividing by zero. A 200x100 sprite in a 100x100 rect gets fit =
        // min(0.5, 1) = 0.5, so it is drawn 100x50 and moved down 25 to centre it.
        if (preserveAspect && shown.region.w > 0 && shown.region.h > 0) {
            const float fit = std::min(dst.w / shown.region.w, dst.h / shown.region.h);
            const float w = shown.region.w * fit;
            const float h = shown.region.h * fit;
            dst = { dst.x + (dst.w - w) * 0.5f, dst.y + (dst.h - h) * 0.5f, w, h };
        }
        // The renderer turns clockwise.
        render::SpriteDraw::Simple(renderer, shown, dst, tint, -Rect().Rotation());
        break;
    }
    case ImageType::Sliced:
        render::SpriteDraw::Sliced(renderer, shown, screenRect, tint);
        break;
    case ImageType::Filled:
        render::SpriteDraw::Filled(renderer, shown, screenRect, tint, fillMethod, fillOrigin, fillAmount);
        break;
    }
}

} // namespace ui
