// Covering a box with a picture.
#include "core/ImageFullScreen.h"

#include "platform/ui/core/Canvas.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/RectTransform.h"
#include "platform/ui/layout/LayoutRebuilder.h"

render::Vec2 ImageFullScreen::SizeDeltaFor(float aspect, float width, float height)
{
    // A picture wider than the box grows in width, any other in height, so it
    // always covers the box.
    const float c = aspect * height - width;
    if (c <= 0.0f) {
        return { 0.0f, width / aspect - height };
    }
    return { c, 0.0f };
}

void ImageFullScreen::Start()
{
    ui::LayoutRebuilder::RebuildAll();
    const ui::Image* const image = GetComponent<ui::Image>();
    if (image == nullptr || !image->ActiveSprite()) {
        return;
    }
    const render::Vec2 sprite = image->ActiveSprite().Size();
    if (sprite.x <= 0 || sprite.y <= 0) {
        return;
    }
    ui::RectTransform& rect = ui::RectTransform::Of(Object());
    const render::Vec2 box = rect.Size();
    const render::Vec2 delta = SizeDeltaFor(sprite.x / sprite.y, box.x, box.y);
    rect.SetSizeDelta(delta);
    if (delta.y > 0 && snap != Snap::NONE) {
        rect.SetInsetAndSizeFromParentEdge(
            snap == Snap::TOP ? ui::Edge::Top : ui::Edge::Bottom, 0.0f, box.y + delta.y);
    }
}
