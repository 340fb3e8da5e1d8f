// A convex polygon collider (a board point's triangle), in local units.
#pragma once

#include "platform/render/world/Collider2D.h"

namespace render {

class PolygonCollider2D : public Collider2D {
public:
    // Any winding; stored counter-clockwise.
    void SetPoints(std::vector<Vec2> newPoints);
    const std::vector<Vec2>& Points() const { return points; }

    std::vector<Vec2> WorldPolygon() const override { return ToWorld(points); }

private:
    std::vector<Vec2> points;
};

} // namespace render
