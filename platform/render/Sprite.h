// A region of a texture with a pivot and optional 9-slice borders, as images and
// sprite renderers show it. Copied by value; the texture is shared.
#pragma once

#include <memory>
#include <string>

#include "platform/render/Geometry.h"
#include "platform/render/Texture.h"

namespace render {

// Borders in texture pixels that stay unscaled when the sprite is drawn sliced.
struct SliceBorder {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    bool IsEmpty() const { return left <= 0 && top <= 0 && right <= 0 && bottom <= 0; }
    bool operator==(const SliceBorder&) const = default;
};

struct Sprite {
    std::shared_ptr<Texture> texture;
    Rect region; // in texture pixels
    Vec2 pivot{ 0.5f, 0.5f }; // 0..1 within the region
    SliceBorder border;
    std::string name;

    // The whole texture, pivot at its centre.
    static Sprite Whole(std::shared_ptr<Texture> texture);
    // A part of the texture.
    static Sprite FromRegion(std::shared_ptr<Texture> texture, Rect region, Vec2 pivot);

    explicit operator bool() const { return texture != nullptr; }
    // The same texture (by identity), region, pivot, borders and name.
    bool operator==(const Sprite&) const = default;
    Vec2 Size() const { return { region.w, region.h }; }
};

} // namespace render
