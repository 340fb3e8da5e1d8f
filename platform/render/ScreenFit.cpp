// Letterbox arithmetic.
#include "platform/render/ScreenFit.h"

#include <algorithm>

namespace render {

// Derives one scale and a centring offset from the design and output sizes, and converts points
// and rectangles with them. Changing the output size runs Update at once, so conversions use
// matching values.
ScreenFit::ScreenFit(Vec2 designSize, Vec2 outputSize)
    : designSize(designSize)
    , outputSize(outputSize)
{
    Update();
}

void ScreenFit::SetOutputSize(Vec2 size)
{
    outputSize = size;
    Update();
}

void ScreenFit::Update()
{
    // A scale of 1 keeps ToDesign from dividing by zero while a size is empty.
    if (designSize.x <= 0 || designSize.y <= 0 || outputSize.x <= 0 || outputSize.y <= 0) {
        scale = 1.0f;
        offset = {};
        return;
    }
    // The smaller ratio makes both sides fit: 1080x1920 in 1920x1080 gives scale 0.5625, a width
    // of 607.5 and side bars of 656.25.
    scale = std::min(outputSize.x / designSize.x, outputSize.y / designSize.y);
    offset = { (outputSize.x - designSize.x * scale) * 0.5f, (outputSize.y - designSize.y * scale) * 0.5f };
}

Rect ScreenFit::Viewport() const
{
    return { offset.x, offset.y, designSize.x * scale, designSize.y * scale };
}

Vec2 ScreenFit::ToDesign(Vec2 outputPoint) const
{
    return { (outputPoint.x - offset.x) / scale, (outputPoint.y - offset.y) / scale };
}

Vec2 ScreenFit::ToOutput(Vec2 designPoint) const
{
    return { designPoint.x * scale + offset.x, designPoint.y * scale + offset.y };
}

Rect ScreenFit::ToOutput(const Rect& designRect) const
{
    const Vec2 topLeft = ToOutput(Vec2{ designRect.x, designRect.y });
    return { topLeft.x, topLeft.y, designRect.w * scale, designRect.h * scale };
}

} // namespace render
