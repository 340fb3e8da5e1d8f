// Convex shape tests (separating axes) and the enabled list.
#include "platform/render/world/Collider2D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/render/world/Transform.h"

namespace render {

namespace {
// Tracks the enabled colliders and answers point, box and overlap questions from the corners that
// each shape's WorldPolygon returns. Shapes pass their local corners through ToWorld, which
// applies the Transform and keeps the winding counter-clockwise. OverlapPoint relies on that
// winding, and it and Overlaps rely on the shape being convex. Corners are computed afresh on each
// query, so a moved object needs no update call.
std::vector<Collider2D*>& Enabled()
{
    static std::vector<Collider2D*> colliders;
    return colliders;
}

// Tries the normal of each edge of a as a dividing direction: both shapes are projected onto it,
// and a gap between the two ranges proves they are apart. Only a's edges are tried, so false alone
// does not prove an overlap.
bool Separated(const std::vector<Vec2>& a, const std::vector<Vec2>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Vec2 p = a[i];
        const Vec2 q = a[(i + 1) % a.size()];
        // The axis is not normalised; both shapes are scaled by the same length, so comparing the
        // ranges still works.
        const Vec2 axis{ -(q.y - p.y), q.x - p.x };
        float minA = std::numeric_limits<float>::max();
        float maxA = std::numeric_limits<float>::lowest();
        float minB = minA;
        float maxB = maxA;
        for (const Vec2 v : a) {
            const float d = v.x * axis.x + v.y * axis.y;
            minA = std::min(minA, d);
            maxA = std::max(maxA, d);
        }
        for (const Vec2 v : b) {
            const float d = v.x * axis.x + v.y * axis.y;
            minB = std::min(minB, d);
            maxB = std::max(maxB, d);
        }
        // The comparison is strict, so shapes that merely touch are not separated: ranges 0 to 1
        // and 1 to 2 count as meeting.
        if (maxA < minB || maxB < minA) {
            return true;
        }
    }
    return false;
}
} // namespace

const std::vector<Collider2D*>& Collider2D::EnabledColliders()
{
    return Enabled();
}

void Collider2D::OnEnable()
{
    Enabled().push_back(this);
}

void Collider2D::OnDisable()
{
    std::erase(Enabled(), this);
}

std::vector<Vec2> Collider2D::ToWorld(const std::vector<Vec2>& local) const
{
    const auto* transform = GetComponent<Transform>();
    if (transform == nullptr) {
        return local;
    }
    // Scale comes first, then rotation, then the move to the origin, the same order
    // Transform::Position uses for a child.
    const Vec3 origin = transform->Position();
    const Vec3 scale = transform->LossyScale();
    const float angle = transform->Rotation() * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    std::vector<Vec2> world;
    world.reserve(local.size());
    for (const Vec2 p : local) {
        const float x = p.x * scale.x;
        const float y = p.y * scale.y;
        world.push_back({ origin.x + x * c - y * s, origin.y + x * s + y * c });
    }
    // A mirrored scale turns the winding round; keep it counter-clockwise.
    if (scale.x * scale.y < 0) {
        std::reverse(world.begin(), world.end());
    }
    return world;
}

Rect Collider2D::Bounds() const
{
    const std::vector<Vec2> shape = WorldPolygon();
    if (shape.empty()) {
        return {};
    }
    float minX = shape[0].x;
    float maxX = minX;
    float minY = shape[0].y;
    float maxY = minY;
    for (const Vec2 p : shape) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return { minX, minY, maxX - minX, maxY - minY };
}

bool Collider2D::OverlapPoint(Vec2 world) const
{
    const std::vector<Vec2> shape = WorldPolygon();
    // Fewer than three corners enclose no area, and with no corners at all the loop below would
    // let every point through.
    if (shape.size() < 3) {
        return false;
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const Vec2 p = shape[i];
        const Vec2 q = shape[(i + 1) % shape.size()];
        // A negative cross product puts the point to the right of the edge, outside a
        // counter-clockwise shape. For the edge (0,0) to (1,0), the point (0.5,-1) gives -1 and is
        // rejected; a point on the edge gives 0 and counts as inside.
        if ((q.x - p.x) * (world.y - p.y) - (q.y - p.y) * (world.x - p.x) < 0) {
            return false;
        }
    }
    return true;
}

bool Collider2D::Overlaps(const Collider2D& other) const
{
    const std::vector<Vec2> a = WorldPolygon();
    const std::vector<Vec2> b = other.WorldPolygon();
    if (a.size() < 3 || b.size() < 3) {
        return false;
    }
    // Both calls are needed, since the dividing direction may belong to an edge of either shape.
    return !Separated(a, b) && !Separated(b, a);
}

} // namespace render
