// Polygon winding.
#include "platform/render/world/PolygonCollider2D.h"

#include <algorithm>

namespace render {

// Sums the cross products of neighbouring corners, which is twice the signed area, and reverses
// the list when the sum is negative. The corners (0,0), (0,1), (1,0) sum to -1, so they are
// clockwise and get reversed; an empty list is stored as it is.
void PolygonCollider2D::SetPoints(std::vector<Vec2> newPoints)
{
    float area = 0.0f;
    for (std::size_t i = 0; i < newPoints.size(); ++i) {
        const Vec2 p = newPoints[i];
        const Vec2 q = newPoints[(i + 1) % newPoints.size()];
        area += p.x * q.y - q.x * p.y;
    }
    if (area < 0) {
        std::reverse(newPoints.begin(), newPoints.end());
    }
    points = std::move(newPoints);
}

} // namespace render
