// Box corners.
#include "platform/render/world/BoxCollider2D.h"

namespace render {

// Lists the corners counter-clockwise from the lower left, as the offset plus or minus half the
// size, and leaves scale, rotation and position to ToWorld.
std::vector<Vec2> BoxCollider2D::WorldPolygon() const
{
    const float hx = size.x * 0.5f;
    const float hy = size.y * 0.5f;
    return ToWorld({ { offset.x - hx, offset.y - hy }, { offset.x + hx, offset.y - hy },
        { offset.x + hx, offset.y + hy }, { offset.x - hx, offset.y + hy } });
}

} // namespace render
