// What every renderer can draw, in design pixels: filled rectangles, texture
// regions (tinted, rotated) and text images, inside an optional clip rectangle.
// The SDL renderer draws; the headless renderer records (and may also draw).
#pragma once

#include <optional>
#include <string_view>

#include "platform/render/Color.h"
#include "platform/render/Geometry.h"
#include "platform/render/ScreenFit.h"
#include "platform/render/Texture.h"

namespace render {

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void BeginFrame(Color clear) = 0;
    virtual void FillRect(const Rect& dst, Color color) = 0;
    // angle in degrees, clockwise, about the centre of dst.
    virtual void DrawTexture(
        const Texture& texture, const Rect& src, const Rect& dst, Color tint, float angle = 0.0f)
        = 0;
    // A rendered line of text; text is what it shows (recorded by the headless renderer).
    virtual void DrawText(const Texture& image, const Rect& dst, Color tint, std::string_view text)
    {
        (void)text;
        DrawTexture(image, { 0, 0, static_cast<float>(image.Width()), static_cast<float>(image.Height()) },
            dst, tint);
    }
    virtual void SetClip(std::optional<Rect> clip) = 0;
    virtual void EndFrame() = 0;
    // Brings Fit() in line with the output's size now (a window the player
    // resized); BeginFrame does it as well. Fixed-size outputs have nothing to do.
    virtual void UpdateOutputSize() { }

    // Design to output pixels; texts are rasterised at its scale, so they stay sharp at any size.
    ScreenFit& Fit() { return fit; }
    const ScreenFit& Fit() const { return fit; }

protected:
    ScreenFit fit;
};

} // namespace render
