// Plain 2D value types shared by drawing, layout and input: points, sizes and
// axis-aligned rectangles in design pixels (y grows downwards on screen).
#pragma once

#include <algorithm>

namespace render {

// Points and rectangles as plain floats, where a rectangle's edges are derived from its position
// and size, and the hit test, overlap and intersection build on those edges.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    Vec2 operator+(Vec2 other) const { return { x + other.x, y + other.y }; }
    Vec2 operator-(Vec2 other) const { return { x - other.x, y - other.y }; }
    Vec2 operator*(float factor) const { return { x * factor, y * factor }; }
    bool operator==(const Vec2&) const = default;
};

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    float Right() const { return x + w; }
    float Bottom() const { return y + h; }
    Vec2 Center() const { return { x + w * 0.5f, y + h * 0.5f }; }
    // The right and bottom edges are outside, so of two rectangles side by side only one claims a
    // point on the shared edge.
    bool Contains(Vec2 point) const
    {
        return point.x >= x && point.x < x + w && point.y >= y && point.y < y + h;
    }
    // Rectangles that merely touch do not overlap.
    bool Overlaps(const Rect& other) const
    {
        return x < other.Right() && other.x < Right() && y < other.Bottom() && other.y < Bottom();
    }
    // Without a common area the size is clamped to zero instead of going negative: spans 0 to 10
    // and 20 to 30 give x 20, w 0.
    Rect Intersect(const Rect& other) const
    {
        const float left = std::max(x, other.x);
        const float top = std::max(y, other.y);
        const float right = std::min(Right(), other.Right());
        const float bottom = std::min(Bottom(), other.Bottom());
        return { left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top) };
    }
    bool IsEmpty() const { return w <= 0.0f || h <= 0.0f; }
    bool operator==(const Rect&) const = default;
};

} // namespace render
