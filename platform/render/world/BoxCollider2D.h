// A rectangle collider: size and centre offset in the object's local units.
#pragma once

#include "platform/render/world/Collider2D.h"

namespace render {

class BoxCollider2D : public Collider2D {
public:
    Vec2 Size() const { return size; }
    void SetSize(Vec2 newSize) { size = newSize; }
    Vec2 Offset() const { return offset; }
    void SetOffset(Vec2 newOffset) { offset = newOffset; }

    std::vector<Vec2> WorldPolygon() const override;

private:
    Vec2 size{ 1, 1 };
    Vec2 offset;
};

} // namespace render
