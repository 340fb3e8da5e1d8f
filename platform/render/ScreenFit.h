// Fits the portrait design resolution into a window of any size: one uniform
// scale, centred, with bars on the two sides that do not fit (letterboxing).
#pragma once

#include "platform/render/Geometry.h"

namespace render {

inline constexpr float DESIGN_WIDTH = 1080.0f;
inline constexpr float DESIGN_HEIGHT = 1920.0f;

class ScreenFit {
public:
    ScreenFit() = default;
    ScreenFit(Vec2 designSize, Vec2 outputSize);

    void SetOutputSize(Vec2 size);
    Vec2 DesignSize() const { return designSize; }
    Vec2 OutputSize() const { return outputSize; }
    float Scale() const { return scale; }
    Vec2 Offset() const { return offset; }

    // The same fit drawn into an output whose origin is moved by `by` (a band of a larger image).
    ScreenFit Shifted(Vec2 by) const
    {
        ScreenFit shifted = *this;
        shifted.offset = offset + by;
        return shifted;
    }
    // The part of the output the design covers.
    Rect Viewport() const;
    Vec2 ToDesign(Vec2 outputPoint) const;
    Vec2 ToOutput(Vec2 designPoint) const;
    Rect ToOutput(const Rect& designRect) const;

    bool operator==(const ScreenFit&) const = default;

private:
    void Update();

    Vec2 designSize{ DESIGN_WIDTH, DESIGN_HEIGHT };
    Vec2 outputSize{ DESIGN_WIDTH, DESIGN_HEIGHT };
    float scale = 1.0f;
    Vec2 offset;
};

} // namespace render
