// A 2D shape on a scene object for touches and overlap reports, in world
// units, following the object's Transform. An overlap-reporting collider (a
// dragged checker) hears enter and exit against every other enabled collider;
// both sides' TriggerListener components are told.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/render/Geometry.h"

namespace render {

class Collider2D;

class TriggerListener {
public:
    virtual ~TriggerListener() = default;
    virtual void OnTriggerEnter2D(Collider2D& other) = 0;
    virtual void OnTriggerExit2D(Collider2D& other) = 0;
};

class Collider2D : public engine::Component {
public:
    // The shape's corners in world units, counter-clockwise (convex shapes).
    virtual std::vector<Vec2> WorldPolygon() const = 0;
    // Axis-aligned world box of the shape: x, y the lower-left corner.
    Rect Bounds() const;
    bool OverlapPoint(Vec2 world) const;
    bool Overlaps(const Collider2D& other) const;

    bool ReportsOverlaps() const { return reportsOverlaps; }
    void SetReportsOverlaps(bool reports) { reportsOverlaps = reports; }

    static const std::vector<Collider2D*>& EnabledColliders();

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Local points through the Transform.
    std::vector<Vec2> ToWorld(const std::vector<Vec2>& local) const;

private:
    bool reportsOverlaps = false;
};

} // namespace render
